#pragma once

#include "preview.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace Db {
class Rows;
}

// A document as its window prints or previews it: its lines (the print
// data of Ledger::getPrintDetail, which also writes the print log) as the
// dataset "frxDBDataset1" and its variables. The print data is gathered only
// when the report is really shown or printed (after the print dialog was
// confirmed), so a cancelled print writes no log.
namespace DocumentPreview {

// A stored document: every line of the number, and the variables of
// Ledger::getPrintVariables for the window's print word (cgjh, cgth, spxs ...).
bool showStored(const QString &templateName, const QString &number, const QString &kind,
                const QString &word, Report::Mode mode, QWidget *parent = nullptr);

// The entry tab's own document, not yet saved: the current operator's lines
// of the number, and the variables the window gives (its party, date, note
// and amounts as shown).
bool showEntry(const QString &templateName, const QString &number, const QString &kind,
               const QMap<QString, QString> &variables, Report::Mode mode,
               QWidget *parent = nullptr);

// How a stored document is previewed from a report list, by the first two
// letters of its number: its template (by the login's price rights), the
// kind whose line query reads it and the print word of its variables. A
// return is read with its pair's lines and print log entry (ST as SC, LT
// as LY), as the production and requisition windows read them.
struct DocumentView
{
    QString prefix;
    QString templateName;
    QString lineKind;
    QString word;
};
// The view of the number's prefix; none for a prefix not listed.
std::optional<DocumentView> documentView(const QString &number);

// Previews the stored document when its prefix is one of `allowedPrefixes`
// (through ReportSeam, so tests receive it): its lines as "frxDBDataset1"
// and its variables, gathered (and the print log written) only when the
// preview shows. Any other number does nothing. True when shown.
bool previewDocument(const QString &number, const QStringList &allowedPrefixes,
                     QWidget *parent = nullptr);

// Rows as a report dataset: every column, values as read.
Report::Dataset rowsDataset(const Db::Rows &rows, const QString &name);

} // namespace DocumentPreview
