#include "documentpreview.h"

#include "db/rows.h"
#include "ledger/printdata.h"
#include "services/session.h"
#include "templates.h"

namespace DocumentPreview {

namespace {

Report::Inputs inputsOf(const Db::Rows &lines, const QMap<QString, QString> &variables)
{
    const Session::State &s = Session::state();
    Report::Inputs inputs;
    inputs.variables = variables;
    inputs.datasets << rowsDataset(lines, Report::Templates::lineDataset);
    inputs.moneyDecimals = s.paramMoneyDecimals;
    inputs.qtyDecimals = s.paramQtyDecimals;
    return inputs;
}

} // namespace

bool showStored(const QString &templateName, const QString &number, const QString &kind,
                const QString &word, Report::Mode mode, QWidget *parent)
{
    return Report::showReport(
        templateName,
        [&] {
            return inputsOf(Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Stored),
                            Ledger::getPrintVariables(number, word));
        },
        mode, parent);
}

bool showEntry(const QString &templateName, const QString &number, const QString &kind,
               const QMap<QString, QString> &variables, Report::Mode mode, QWidget *parent)
{
    return Report::showReport(
        templateName,
        [&] {
            return inputsOf(Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Entry),
                            variables);
        },
        mode, parent);
}

Report::Dataset rowsDataset(const Db::Rows &rows, const QString &name)
{
    Report::Dataset dataset;
    dataset.name = name;
    dataset.columns = rows.columns();
    dataset.rows = rows.data();
    return dataset;
}

} // namespace DocumentPreview
