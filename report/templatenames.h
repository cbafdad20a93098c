#pragma once

#include <QList>
#include <QString>

// The reports' own names: the one table of template name → Chinese name.
// The template window (报表设计) lists its buttons from it, and the preview
// takes its caption and the exported files their names from it, so that a
// user sees "商品销售单" where the program knows "spxs".
namespace Report::TemplateNames {

// A template as the template window offers it: its group, the Chinese name
// on its button and the template's name.
struct Entry
{
    QString group;
    QString caption;
    QString templateName;
};

// Every template the windows print with, in the template window's groups and
// order; the barcode label template txm is not among them (the label window
// opens its own designer).
const QList<Entry> &designerEntries();

// The Chinese name of a template ("spxs", "spxs.fr3" or "report\spxs" give
// "商品销售单"), the labels' included; empty for a name the program does not
// know.
QString caption(const QString &templateName);

// What a preview of the template is called: its Chinese name, or the bare
// template name (without folder and extension) when it has none.
QString reportTitle(const QString &templateName);

} // namespace Report::TemplateNames
