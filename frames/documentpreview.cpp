/*
 * Builds reports for document numbers: the lines of Ledger::getPrintDetail become the report's
 * line dataset, and the variables come either from Ledger::getPrintVariables or from the caller.
 * Each entry point hands Report::showReport or ReportSeam::show a lambda that builds the inputs,
 * so nothing is read until that lambda is called. documentView maps a number's first two letters
 * to a template, a line kind and a print word. previewDocument uses documentView to preview stored
 * documents from lists.
 */
#include "documentpreview.h"

#include "db/rows.h"
#include "ledger/printdata.h"
#include "reportseam.h"
#include "services/session.h"
#include "templates.h"

namespace DocumentPreview {

namespace {

// Every report here gets its inputs from this function, so the line dataset is always named
// Report::Templates::lineDataset and the money and quantity decimals always follow the session's
// parameters.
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
    // The lambda captures the arguments by reference, so it may only be called while showReport is
    // still running.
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
            // Entry mode reads the unsaved lines of the number. The variables are the caller's map
            // as given, not read from the ledger.
            return inputsOf(Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Entry),
                            variables);
        },
        mode, parent);
}

std::optional<DocumentView> documentView(const QString &number)
{
    const Session::State &s = Session::state();
    // The CJ and CT rows pick between two fixed templates by the cost right. The XS and XT rows
    // take their template files from the session state.
    const bool cost = Session::isTrue(s.rightShowCost);
    // The prefix is upper-cased, so "cj…" finds the CJ row. A number shorter than two characters
    // matches no row and gives nullopt.
    const QString prefix = number.left(2).toUpper();
    // The ST and LT rows reuse the SC and LY line kinds and words, so a return is read with its
    // pair's lines. The first matching row is returned.
    const DocumentView views[] = {
        {QStringLiteral("CJ"), cost ? QStringLiteral("cgjh") : QStringLiteral("cgjh2"),
         QStringLiteral("CJ"), QStringLiteral("cgjh")},
        {QStringLiteral("CT"), cost ? QStringLiteral("cgth") : QStringLiteral("cgth2"),
         QStringLiteral("CT"), QStringLiteral("cgth")},
        {QStringLiteral("XS"), s.saleTemplateFile, QStringLiteral("XS"), QStringLiteral("spxs")},
        {QStringLiteral("XT"), s.saleReturnTemplateFile, QStringLiteral("XT"),
         QStringLiteral("xsth")},
        {QStringLiteral("SC"), QStringLiteral("scrkd"), QStringLiteral("SC"), QStringLiteral("scrk")},
        {QStringLiteral("ST"), QStringLiteral("sctkd"), QStringLiteral("SC"), QStringLiteral("scrk")},
        {QStringLiteral("LY"), QStringLiteral("bmlyd"), QStringLiteral("LY"), QStringLiteral("bmly")},
        {QStringLiteral("LT"), QStringLiteral("bmthd"), QStringLiteral("LY"), QStringLiteral("bmly")},
        {QStringLiteral("PD"), QStringLiteral("kcpdd"), QStringLiteral("PD"), QStringLiteral("kcpd")},
    };
    for (const DocumentView &v : views)
        if (v.prefix == prefix)
            return v;
    return std::nullopt;
}

bool previewDocument(const QString &number, const QStringList &allowedPrefixes, QWidget *parent)
{
    const std::optional<DocumentView> view = documentView(number);
    // An unknown prefix, or one missing from allowedPrefixes, returns false before anything is
    // read. The list is compared with the upper-cased prefix, so its entries must be upper case.
    if (!view || !allowedPrefixes.contains(view->prefix))
        return false;
    return ReportSeam::show(
        view->templateName,
        [&] {
            // `view` is captured by reference and is still alive here, because the lambda is only
            // used inside the ReportSeam::show call.
            return inputsOf(Ledger::getPrintDetail(number, view->lineKind, Ledger::PrintMode::Stored),
                            Ledger::getPrintVariables(number, view->word));
        },
        parent);
}

// The columns and data are copied as they are, with no formatting or filtering.
Report::Dataset rowsDataset(const Db::Rows &rows, const QString &name)
{
    Report::Dataset dataset;
    dataset.name = name;
    dataset.columns = rows.columns();
    dataset.rows = rows.data();
    return dataset;
}

} // namespace DocumentPreview
