#pragma once

#include "preview.h"

#include <QMap>
#include <QString>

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

// Rows as a report dataset: every column, values as read.
Report::Dataset rowsDataset(const Db::Rows &rows, const QString &name);

} // namespace DocumentPreview
