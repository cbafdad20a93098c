#pragma once

#include "basedialog.h"
#include "templatenames.h"

#include <QList>
#include <QString>
#include <functional>

// "报表设计": one button per report template the program prints with, in
// seven groups; a click opens the template designer on that template.
class TF_Bbsj : public FormDialog
{
    Q_OBJECT
public:
    // A row of the window: its group, the button's caption and the template.
    using TemplateButton = Report::TemplateNames::Entry;
    // Every template the windows print with, in the window's order; the
    // barcode label template txm is not among them (the label window opens
    // its own designer).
    static const QList<TemplateButton> &templateButtons();

    explicit TF_Bbsj(QWidget *parent = nullptr);

    // Opens the designer on a template; tests replace it to see the name.
    void setDesigner(std::function<void(const QString &name)> designer) { m_designer = std::move(designer); }

private:
    std::function<void(const QString &name)> m_designer;
};
