// Every print of the program against the templates it ships: every
// registered window is opened on books that hold documents of every kind,
// pending and reviewed, and on each of its tabs and views each print command
// is pressed. A command must open a preview with at least one page (or send
// pages to the printer) under the report's own name; a template the program
// names and does not ship fails the walk by its name. The walk runs once
// with every right and once for an operator who may see neither costs nor
// sale prices, whose windows print their priceless variants. Each report
// shown is exported as a spreadsheet, which must hold the texts of its pages
// and nothing of the data behind them.

#include "adminforms.h"
#include "accounts.h"
#include "apppaths.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "everyform.h"
#include "formregistry.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/moneydocs.h"
#include "ledgerfixture.h"
#include "masterdata.h"
#include "pagetext.h"
#include "pdfreader.h"
#include "preview.h"
#include "templatenames.h"
#include "templates.h"
#include "previewprint.h"
#include "purchasing.h"
#include "sales.h"
#include "services/labels.h"
#include "services/session.h"
#include "sheet/sheet.h"
#include "smallforms.h"
#include "stock.h"
#include "tf_wxcx.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Prints go to a PDF file; the print dialog is confirmed without showing.
class PdfPrinters : public Report::PrinterService
{
public:
    QString outputPath;
    int printed = 0;

    bool hasPrinter() override { return true; }
    std::unique_ptr<QPrinter> defaultPrinter() override
    {
        ++printed;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputPath);
        return printer;
    }
    bool choose(QPrinter &printer, int, int, QWidget *) override
    {
        ++printed;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputPath);
        return true;
    }
};

// Notices are kept; a question a print asks is answered No.
class RecordedMessages : public Dialogs::MessageService
{
public:
    QStringList texts;

    void information(const QString &text, const QString &) override { texts << text; }
    void plain(const QString &text, const QString &) override { texts << text; }
    Dialogs::Answer question(const QString &text, const QString &) override
    {
        texts << text;
        return Dialogs::Answer::No;
    }
    Dialogs::Answer questionDefaultNo(const QString &text, const QString &) override
    {
        texts << text;
        return Dialogs::Answer::No;
    }
    Dialogs::Answer questionWithCancel(const QString &text, const QString &) override
    {
        texts << text;
        return Dialogs::Answer::Cancel;
    }
};

// What one press showed.
struct Shown
{
    QStringList previews;     // the titles of the previews with pages
    QStringList emptyPreviews;
    QStringList otherWindows; // modal windows that are not a preview
    int printed = 0;
    QStringList messages;
};

QString plainText(const QString &caption)
{
    QString text = caption;
    text.remove(u'&');
    return text;
}

bool isPrintCaption(const QString &caption)
{
    const QString text = plainText(caption);
    return text == u"打印"_s || text == u"查看单据"_s;
}

bool isPrintItem(const QString &caption)
{
    const QString text = plainText(caption);
    return text.startsWith(u"打印"_s) || text.startsWith(u"预览"_s);
}

// The template a "no such template" or "unreadable template" notice names.
QString templateOfNotice(const QString &text)
{
    static const QRegularExpression notice(u"报表模板文件[^：]*：.*[/\\\\]([^/\\\\.]+)\\.pvr"_s);
    const QRegularExpressionMatch m = notice.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A text as a sheet and a page are compared: one that reads as a number
// (the page's "1,234.50", "-.50" or "￥-1.00", the sheet's 1234.5) as the
// program's number text, any other trimmed.
QString comparable(const QString &text)
{
    static const QRegularExpression number(u"^(-?)[￥¥]?(-?)([0-9][0-9,]*)?(\\.[0-9]+)?$"_s);
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = number.match(trimmed);
    if (!m.hasMatch() || (m.captured(3).isEmpty() && m.captured(4).isEmpty()))
        return trimmed;
    QString digits = m.captured(3) + m.captured(4);
    digits.remove(u',');
    const double value = digits.toDouble();
    return Db::numberText(m.captured(1).isEmpty() && m.captured(2).isEmpty() ? value : -value);
}

// The human-readable text of a barcode sits right under its bars.
bool underBars(const PageText::Line &line, const QList<QRectF> &bars)
{
    return std::any_of(bars.cbegin(), bars.cend(), [&](const QRectF &bar) {
        return line.left < bar.right() + 1 && line.right > bar.left() - 1 && line.top > bar.bottom() - 0.5
            && line.top < bar.bottom() + 2;
    });
}

// The texts a reader sees on the pages, comparable: the texts of barcodes
// left out, and a page header or footer counted once (the template's page
// headers at the top of every page but the first, its page footers at the
// bottom of every page but the last).
QStringList pageTexts(const Report::Document &document, const Report::Template &report)
{
    double headers = 0;
    double footers = 0;
    for (const Report::Band &band : report.bands) {
        if (band.type == Report::BandType::PageHeader)
            headers += band.heightMm;
        else if (band.type == Report::BandType::PageFooter)
            footers += band.heightMm;
    }
    const double headerBottom = report.page.marginTopMm + headers;
    const double footerTop = document.pageSizeMm.height() - report.page.marginBottomMm - footers;
    QStringList texts;
    for (int page = 0; page < document.pages.size(); ++page) {
        const QList<QRectF> bars = PageText::pageFills(document, page);
        for (const PageText::Line &line : PageText::pageLines(document, page)) {
            if (line.text.trimmed().isEmpty() || underBars(line, bars))
                continue;
            if ((page > 0 && line.baseline < headerBottom)
                || (page < document.pages.size() - 1 && line.baseline > footerTop))
                continue;
            texts << comparable(line.text);
        }
    }
    return texts;
}

// The first worksheet's cells as rows of texts, each row from column 0 to
// its last cell.
QList<QStringList> sheetRows(const QString &path)
{
    QList<QStringList> rows;
    for (const QMap<int, QString> &cells : Sheet::readBook(path).sheets.value(0).cells) {
        QStringList row(cells.isEmpty() ? 0 : cells.lastKey() + 1);
        for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell)
            row[cell.key()] = cell.value();
        rows << row;
    }
    return rows;
}

// What of `wanted` is missing from `got`, and what `got` holds beyond it.
QString difference(QStringList wanted, QStringList got)
{
    QStringList missing;
    for (const QString &text : std::as_const(wanted)) {
        if (!got.removeOne(text))
            missing << text;
    }
    return u"missing ["_s + missing.join(u" | "_s) + u"], more ["_s + got.join(u" | "_s) + u']';
}

// A sheet row as a set of texts: its filled cells, comparable, sorted.
QString rowKey(const QStringList &cells)
{
    QStringList texts;
    for (const QString &cell : cells) {
        if (!cell.trimmed().isEmpty())
            texts << comparable(cell);
    }
    std::sort(texts.begin(), texts.end());
    return texts.join(u'\x1f');
}

// The rows a report's data bands fill, as rowKey gives them: the texts of
// one band instance (a line of labels side by side) at one top.
QSet<QString> dataRowKeys(const Report::Document &document)
{
    QMap<std::tuple<int, qint64, qint64>, QStringList> rows;
    for (const Report::ShownText &shown : document.texts) {
        if (shown.band == Report::BandType::MasterData)
            rows[{shown.page, qRound64(shown.bandTopMm * 10), qRound64(shown.rectMm.top() * 10)}] << shown.text;
    }
    QSet<QString> keys;
    for (const QStringList &row : std::as_const(rows))
        keys.insert(rowKey(row));
    return keys;
}

// The row and first column where `titles` stand in adjacent cells of one row.
std::optional<std::pair<int, int>> titlesAt(const QList<QStringList> &rows, const QStringList &titles)
{
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c + titles.size() <= rows.at(r).size(); ++c) {
            if (rows.at(r).mid(c, titles.size()) == titles)
                return std::pair{r, c};
        }
    }
    return std::nullopt;
}

// The texts of a report's page header as its first page shows them, from
// the left: the column titles.
QStringList columnTitles(const Report::Document &document)
{
    QList<const Report::ShownText *> header;
    for (const Report::ShownText &shown : document.texts) {
        if (shown.page == 0 && shown.band == Report::BandType::PageHeader)
            header << &shown;
    }
    std::stable_sort(header.begin(), header.end(),
                     [](const auto *a, const auto *b) { return a->rectMm.left() < b->rectMm.left(); });
    QStringList titles;
    for (const Report::ShownText *shown : std::as_const(header))
        titles << shown->text;
    return titles;
}

// The columns of a report's sheet that split its table: between the first
// and the last column the table fills, those that none of its rows fills.
// The table's rows are its data rows and the row of its column titles, as a
// column whose data are blank in every row still stands under its title.
QList<int> emptyTableColumns(const QList<QStringList> &rows, const Report::Document &document)
{
    const QSet<QString> dataRows = dataRowKeys(document);
    const QStringList titles = columnTitles(document);
    const std::optional<std::pair<int, int>> titleRow =
        titles.isEmpty() ? std::nullopt : titlesAt(rows, titles);
    QSet<int> filled;
    for (int r = 0; r < rows.size(); ++r) {
        if (!dataRows.contains(rowKey(rows.at(r))) && !(titleRow && titleRow->first == r))
            continue;
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).trimmed().isEmpty())
                filled.insert(c);
        }
    }
    QList<int> empty;
    if (filled.isEmpty())
        return empty;
    const auto [first, last] = std::minmax_element(filled.cbegin(), filled.cend());
    for (int c = *first; c <= *last; ++c) {
        if (!filled.contains(c))
            empty << c;
    }
    return empty;
}

// A sheet as a reader that is not ours reads it: openpyxl from Debian's
// python3-openpyxl (scripts/install-deps), run by the system's python, as
// one on PATH may lack it. Rows from the first row and column, numbers as
// Python's shortest text, dates as yyyy-MM-dd; widths by 0-based column.
struct ForeignSheet
{
    QList<QStringList> rows;
    QMap<int, double> widths;
    QString failure;
};

ForeignSheet readWithOpenpyxl(const QString &path)
{
    static const char *script = R"(
import datetime, json, sys
try:
    import openpyxl
except ImportError as e:
    sys.exit("openpyxl is missing (install python3-openpyxl: scripts/install-deps): %s" % e)
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def text(v):
    if v is None:
        return ""
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.strftime("%Y-%m-%d")
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)
widths = {}
for d in sheet.column_dimensions.values():
    for c in range(d.min, d.max + 1):
        widths[c - 1] = d.width
json.dump({"rows": [[text(c.value) for c in row] for row in sheet.iter_rows()], "widths": widths},
          sys.stdout, ensure_ascii=False)
)";
    const QString python = u"/usr/bin/python3"_s;
    ForeignSheet sheet;
    if (!QFileInfo(python).isExecutable()) {
        sheet.failure = python + u" is missing (install python3-openpyxl: scripts/install-deps)"_s;
        return sheet;
    }
    QProcess process;
    process.start(python, {u"-c"_s, QString::fromUtf8(script), path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        sheet.failure = python + u" could not read "_s + path + u": "_s
            + QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return sheet;
    }
    QJsonParseError error;
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        sheet.failure = u"openpyxl's reading of "_s + path + u" is no JSON: "_s + error.errorString();
        return sheet;
    }
    for (const QJsonValue &row : read.value(u"rows"_s).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        sheet.rows << cells;
    }
    const QJsonObject widths = read.value(u"widths"_s).toObject();
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
        sheet.widths.insert(it.key().toInt(), it.value().toDouble());
    return sheet;
}

// Rows as two readers can agree on them: comparable texts, no empty cells
// at the end of a row, no empty rows.
QList<QStringList> comparableRows(const QList<QStringList> &rows)
{
    QList<QStringList> out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells << (cell.trimmed().isEmpty() ? QString() : comparable(cell));
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        if (!cells.isEmpty())
            out << cells;
    }
    return out;
}

// The template of a preview: the shipped one its title names, or the one a
// window draws its list with.
std::optional<Report::Template> templateOfTitle(const QString &title)
{
    for (const QString &name : Report::Templates::names()) {
        if (Report::TemplateNames::caption(name) == title)
            return Report::loadTemplate(Report::templatePath(name));
    }
    const Report::Template payments = TF_Wxcx::printTemplate();
    if (payments.bands.value(0).objects.value(0).text == title)
        return payments;
    return std::nullopt;
}

// The documents' variants for operators who may see neither costs nor sale
// prices, in the order of the shipped templates.
const QStringList pricelessTemplates = {u"cgjh2"_s, u"cgth2"_s, u"spxs4"_s, u"xsth4"_s};

class PrintWalkTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        m_printers.outputPath = home() + u"/printed.pdf"_s;
        Report::setPrinters(&m_printers);
        Dialogs::setMessages(&m_recorded);
        // Every right, as role 100001 holds them.
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        s.saleTemplateFile = u"spxs.fr3"_s;
        s.saleReturnTemplateFile = u"xsth.fr3"_s;
        s.paramReviewOnSave = u"0"_s;
        s.paramNoPrintBeforeSave = u"0"_s;
        registerEveryForm();
    }

    void TearDown() override
    {
        FormRegistry::instance().clear();
        Report::setPrinters(nullptr);
        Dialogs::setMessages(&m_messages);
        LedgerTest::TearDown();
    }

    // Entered, then reviewed as the windows review it.
    QString reviewed(const Document &d)
    {
        const QString number = makeDocument(d);
        const Ledger::Kind &k = Ledger::kind(d.kind);
        const qint64 id =
            value(u"select id from "_s + k.header + u" where gl_djh=?"_s, {number}).toLongLong();
        Ledger::ReviewInput input;
        input.answers = Ledger::Answers::allOf(Ledger::checkReview(d.kind, id));
        const Ledger::Outcome outcome = Ledger::review(d.kind, id, input);
        EXPECT_TRUE(outcome.done()) << number.toStdString() << " " << outcome.refusal.toStdString();
        return number;
    }

    // Books with one reviewed and one pending document of every kind, both
    // dated today: goods with stock, a barcode and a label queued, the
    // money documents of both sides, a reviewed stock taking after the
    // business and a pending one.
    void makeBooks()
    {
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 0);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 200, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 0);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 50, 5);
        {
            Db::Tx tx;
            Db::execSql(u"update jxc_goods set g_kc=200, g_sj=3.5, g_sptm='6901234567892', g_zdkc=500 "
                        "where g_sn='G1'"_s);
            Db::execSql(u"update jxc_goods set g_kc=50, g_sj=8, g_sptm='WJ0002' where g_sn='G2'"_s);
            tx.commit();
        }
        Labels::add(u"G1"_s, 2, false);
        Labels::add(u"G2"_s, 1, false);

        const QString today = u"2026-12-12"_s;
        const QList<Line> lines = {Line{u"G1"_s, 4, 2.5}, Line{u"G2"_s, 1, 6}};
        for (const QString &kind : {u"CJ"_s, u"CT"_s, u"XS"_s, u"XT"_s, u"SC"_s, u"ST"_s})
            reviewed({kind, today, {}, lines});
        // A requisition return takes back lines of a reviewed requisition.
        const QString ly = reviewed({u"LY"_s, today, {}, lines});
        const QList<qint64> lyLines = lineIds(u"LY"_s, ly);
        Line back{u"G1"_s, 1, 2};
        back.sourceLine = lyLines.first();
        back.sourceNumber = ly;
        reviewed({u"LT"_s, today, {}, {back}});
        for (const QString &kind : {u"YS"_s, u"SK"_s, u"YF"_s, u"FK"_s}) {
            const QString number = makeMoneyDocument(kind, today, u"100001"_s, 120);
            EXPECT_TRUE(Ledger::review(kind, MoneyDocs::idOfNumber(number)).done()) << number.toStdString();
            makeMoneyDocument(kind, today, u"100001"_s, 30);
        }
        {
            Db::Tx tx;
            Db::insertRow(u"insert into jxc_wxfk (gl_djh, out_trade_no, auth_code, total_fee, refund_fee, "
                          u"trade_type, transaction_id, wx_flag, wx_time, a_name) values "
                          u"('XS2612120001', 'XS2612120001', '134567890123456789', 12, 0, 'MICROPAY', "
                          u"'4200000001', 'spxs', '2026-12-12 09:30:00', 'admin')"_s);
            tx.commit();
        }
        Line counted{u"G1"_s, 190};
        reviewed({u"PD"_s, today, {}, {counted}});

        for (const QString &kind : {u"CJ"_s, u"CT"_s, u"XS"_s, u"XT"_s, u"SC"_s, u"ST"_s, u"LY"_s})
            makeDocument({kind, today, {}, lines});
        Line backPending{u"G2"_s, 1, 5};
        backPending.sourceLine = lyLines.last();
        backPending.sourceNumber = ly;
        makeDocument({u"LT"_s, today, {}, {backPending}});
        makeDocument({u"PD"_s, today, {}, {Line{u"G2"_s, 48}}});
    }

    // An operator of a role with every right but seeing costs (qtcz 12) and
    // sale prices (qtcz 13).
    void loginWithoutPrices()
    {
        const auto granted = [](std::initializer_list<int> without) {
            QString rights(40, u'1');
            for (int p : without)
                rights[p - 1] = u'0';
            return rights;
        };
        makeRole(u"100002"_s, {granted({}), granted({}), granted({}), granted({}), granted({}),
                               granted({12, 13})});
        makeOperator(u"营业员"_s, u"100002"_s);
        loginAs(u"营业员"_s);
        Session::loadSettings();
        ASSERT_EQ(Session::state().rightShowCost, u"0"_s);
        ASSERT_EQ(Session::state().rightShowSalePrice, u"0"_s);
    }

    // Runs `press` with a watcher that records and closes every modal window
    // it opens.
    Shown watch(QWidget *form, const std::function<void()> &press)
    {
        Shown shown;
        m_recorded.texts.clear();
        const int printedBefore = m_printers.printed;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == form)
                return;
            if (auto *preview = qobject_cast<TF_Preview *>(modal)) {
                (preview->pageCount() > 0 ? shown.previews : shown.emptyPreviews) << preview->windowTitle();
                if (preview->pageCount() > 0 && !m_documents.contains(preview->windowTitle()))
                    m_documents.insert(preview->windowTitle(), preview->document());
                preview->close();
            } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                shown.otherWindows << modal->objectName();
                dialog->reject();
            } else {
                shown.otherWindows << modal->objectName();
                modal->close();
            }
        });
        watcher.start(5);
        press();
        QApplication::processEvents();
        watcher.stop();
        shown.printed = m_printers.printed - printedBefore;
        shown.messages = m_recorded.texts;
        return shown;
    }

    // Judges one press: problems are added to m_problems naming the place.
    void judge(const QString &place, const Shown &shown, bool mustShow)
    {
        for (const QString &text : shown.messages) {
            const QString name = templateOfNotice(text);
            if (!name.isEmpty())
                m_problems << u"template "_s + name + u" is not shipped or unreadable: "_s + place;
        }
        for (const QString &title : shown.previews + shown.emptyPreviews) {
            static const QRegularExpression bareName(u"^[A-Za-z0-9_]+$"_s);
            if (bareName.match(title).hasMatch())
                m_problems << u"preview titled by its file name "_s + title + u": "_s + place;
        }
        if (!shown.emptyPreviews.isEmpty())
            m_problems << u"preview without pages: "_s + place;
        if (!shown.otherWindows.isEmpty())
            m_problems << u"unexpected window "_s + shown.otherWindows.join(u", "_s) + u": "_s + place;
        if (mustShow && shown.previews.isEmpty() && shown.printed == 0 && shown.messages.isEmpty())
            m_problems << u"nothing shown: "_s + place;
        else if (mustShow && shown.previews.isEmpty() && shown.printed == 0)
            m_problems << u"no preview but "_s + shown.messages.join(u" / "_s) + u": "_s + place;
        for (const QString &title : shown.previews)
            m_titles.insert(title);
        m_pressed << place;
    }

    // The enabled print commands shown in `scope`: plain buttons, and the
    // items of a button's own menu.
    void pressCommands(FormDialog *form, QWidget *scope, const QString &where)
    {
        for (QAbstractButton *button : scope->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(form) || !button->isEnabled())
                continue;
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool && tool->menu()) {
                if (plainText(tool->text()) != u"打印"_s)
                    continue;
                for (QAction *item : tool->menu()->actions()) {
                    if (item->isEnabled() && isPrintItem(item->text()))
                        judge(where + u" / "_s + plainText(item->text()),
                              watch(form, [item] { item->trigger(); }), false);
                }
                continue;
            }
            if (!isPrintCaption(button->text()))
                continue;
            // A list's command acts on its current row.
            for (DataGrid *grid : scope->findChildren<DataGrid *>()) {
                if (grid->isVisibleTo(form) && grid->rowCount() > 0 && grid->currentRow() < 0)
                    grid->setCurrentRow(0);
            }
            // 查看单据 may meet a row that is no document (a summary's goods);
            // the documents it shows are counted below by their names.
            judge(where + u" / "_s + plainText(button->text()) + u" ("_s + button->objectName() + u')',
                  watch(form, [button] { button->click(); }), plainText(button->text()) == u"打印"_s);
        }
    }

    bool hasPrintCommand(QWidget *form)
    {
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            auto *tool = qobject_cast<QToolButton *>(button);
            if (isPrintCaption(button->text()) || (tool && tool->menu()))
                return true;
        }
        for (QMenu *menu : form->findChildren<QMenu *>()) {
            for (QAction *item : menu->actions())
                if (isPrintItem(item->text()))
                    return true;
        }
        return false;
    }

    // Every tab, every view of a tab (its radio buttons), every command.
    void walkForm(const QString &key, FormDialog *form)
    {
        form->formActivate();
        form->show();
        QApplication::processEvents();
        QTabWidget *tabs = nullptr;
        for (QTabWidget *t : form->findChildren<QTabWidget *>()) {
            if (t->isVisibleTo(form)) {
                tabs = t;
                break;
            }
        }
        const int tabCount = tabs ? tabs->count() : 1;
        for (int i = 0; i < tabCount; ++i) {
            QWidget *page = form;
            QString where = key;
            if (tabs) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                page = tabs->widget(i);
                where += u" / "_s + tabs->tabText(i);
            }
            QList<QRadioButton *> views;
            for (QRadioButton *r : page->findChildren<QRadioButton *>())
                if (r->isVisibleTo(form) && r->isEnabled())
                    views << r;
            if (views.isEmpty()) {
                pressCommands(form, page, where);
                continue;
            }
            for (QRadioButton *view : views) {
                view->click();
                QApplication::processEvents();
                pressCommands(form, page, where + u" / "_s + view->text());
            }
        }
        // The print items of the popup menus (price tags, the list prints
        // of the grids' menus), once per window.
        for (QMenu *menu : form->findChildren<QMenu *>()) {
            if (qobject_cast<QToolButton *>(menu->parentWidget()))
                continue;
            for (QAction *item : menu->actions()) {
                if (item->isEnabled() && isPrintItem(item->text()))
                    judge(key + u" / "_s + menu->objectName() + u" / "_s + plainText(item->text()),
                          watch(form, [item] { item->trigger(); }), false);
            }
        }
        form->hide();
    }

    void walkEveryWindow()
    {
        FormRegistry &forms = FormRegistry::instance();
        forms.clear();
        for (const QString &key : forms.keys()) {
            FormDialog *form = nullptr;
            try {
                form = forms.form(key);
            } catch (const std::logic_error &) {
                continue; // made for each use only (the review dialogs)
            }
            if (!hasPrintCommand(form))
                continue;
            m_windows << key;
            walkForm(key, form);
        }
    }

    // The shipped templates whose captions no preview showed.
    QStringList unseenTemplates() const
    {
        QStringList unseen;
        for (const QString &name : Report::Templates::names()) {
            if (!m_titles.contains(Report::TemplateNames::caption(name)))
                unseen << name;
        }
        return unseen;
    }

    // Every report shown is written as a spreadsheet, which must hold the
    // texts of its pages, numbers as the numbers shown, and no value of a
    // column of its data that it does not print.
    void expectSheetsAreThePages()
    {
        QDir().mkpath(home() + u"/sheets"_s);
        QStringList problems;
        int index = 0;
        for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it) {
            const QString &title = it.key();
            const Report::Document &document = it.value();
            const std::optional<Report::Template> report = templateOfTitle(title);
            if (!report) {
                problems << u"no template is titled "_s + title;
                continue;
            }
            const QString path = home() + u"/sheets/"_s + QString::number(++index) + u".xlsx"_s;
            try {
                Report::exportXlsx(document, path);
            } catch (const Report::ReportError &e) {
                problems << title + u": "_s + e.text();
                continue;
            }
            m_sheets.insert(title, path);

            // A cell holds a text's lines as the page shows them.
            QStringList cells;
            for (const QStringList &row : sheetRows(path)) {
                for (const QString &cell : row) {
                    for (const QString &line : cell.split(u'\n')) {
                        if (!line.trimmed().isEmpty())
                            cells << comparable(line);
                    }
                }
            }
            QStringList pages = pageTexts(document, *report);
            std::sort(cells.begin(), cells.end());
            std::sort(pages.begin(), pages.end());
            if (cells != pages)
                problems << title + u": "_s + difference(pages, cells);

            // The values of the columns no object prints, and the columns'
            // names, that the pages do not show either.
            QString printed;
            for (const Report::Band &band : report->bands) {
                for (const Report::Object &o : band.objects)
                    printed += o.text.toLower() + u'\n';
            }
            const QSet<QString> shown(pages.cbegin(), pages.cend());
            QSet<QString> hidden;
            for (const Report::Dataset &data : document.dataRows) {
                for (int c = 0; c < data.columns.size(); ++c) {
                    const QString field = data.name.toLower() + u'.' + data.columns.at(c).toLower();
                    if (printed.contains(field + u']') || printed.contains(field + u')'))
                        continue;
                    hidden << data.columns.at(c);
                    for (const QVariantList &row : data.rows)
                        hidden << comparable(Db::valueText(row.value(c)));
                }
            }
            for (const QString &cell : std::as_const(cells)) {
                if (hidden.contains(cell) && !shown.contains(cell))
                    problems << title + u": the sheet holds "_s + cell + u", which the report does not print"_s;
            }

            // The table keeps together: its column titles side by side, and
            // no column inside it that none of its rows fills.
            if (document.dataEdgesMm.isEmpty())
                continue;
            const QList<QStringList> rows = sheetRows(path);
            const QStringList titles = columnTitles(document);
            if (!titles.isEmpty() && !titlesAt(rows, titles))
                problems << title + u": the column titles are not side by side: "_s + titles.join(u" | "_s);
            for (const int column : emptyTableColumns(rows, document))
                problems << title + u": column "_s + QString::number(column + 1) + u" of the table is empty"_s;
        }
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }

    // The sale and the barcode label sheet, exported as PDF, read back
    // through poppler with every text their pages show and every code they
    // print.
    void expectPdfsReadBack()
    {
        QDir().mkpath(home() + u"/pdfs"_s);
        const QList<std::pair<QString, QStringList>> prints = {
            {u"spxs"_s, {u"G1"_s, u"G2"_s}},                // the goods codes
            {u"txm"_s, {u"6901234567892"_s, u"WJ0002"_s}}}; // the barcodes' texts
        for (const auto &[name, codes] : prints) {
            const QString title = Report::TemplateNames::caption(name);
            if (!m_documents.contains(title)) {
                ADD_FAILURE() << "no preview of " << name.toStdString();
                continue;
            }
            const Report::Document document = m_documents.value(title);
            const QString path = home() + u"/pdfs/"_s + name + u".pdf"_s;
            Report::exportPdf(document, path);
            const PdfReader::Reading reading = PdfReader::read(path);
            EXPECT_TRUE(reading.problems.isEmpty()) << name.toStdString() << ": " << reading.problems.toStdString();
            QStringList shown = codes;
            for (const Report::ShownText &text : document.texts)
                shown += text.text.split(u'\n');
            const QStringList missing = PdfReader::missing(reading.text, shown);
            EXPECT_TRUE(missing.isEmpty()) << name.toStdString() << ": [" << missing.join(u" | "_s).toStdString()
                                           << "] not in\n" << reading.text.toStdString();
        }
    }

    // The sheet of the report titled `title`, as openpyxl reads it: it must
    // hold what the program's reader reads, and keep the table together.
    ForeignSheet foreignSheet(const QString &title)
    {
        const QString path = m_sheets.value(title);
        const ForeignSheet sheet = readWithOpenpyxl(path);
        if (!sheet.failure.isEmpty()) {
            ADD_FAILURE() << sheet.failure.toStdString();
            return sheet;
        }
        EXPECT_EQ(comparableRows(sheet.rows), comparableRows(sheetRows(path))) << title.toStdString();
        const Report::Document &document = m_documents[title];
        EXPECT_EQ(emptyTableColumns(sheet.rows, document), QList<int>()) << title.toStdString();
        EXPECT_TRUE(titlesAt(sheet.rows, columnTitles(document)).has_value()) << title.toStdString();
        return sheet;
    }

    PdfPrinters m_printers;
    RecordedMessages m_recorded;
    QMap<QString, Report::Document> m_documents; // the first of each title shown
    QMap<QString, QString> m_sheets;             // title -> its spreadsheet
    QStringList m_problems;
    QStringList m_pressed;
    QStringList m_windows;
    QSet<QString> m_titles; // of every preview shown
};

TEST_F(PrintWalkTest, EveryPrintOfEveryWindowPreviewsItsShippedTemplate)
{
    makeBooks();
    walkEveryWindow();
    EXPECT_TRUE(m_problems.isEmpty()) << m_problems.join(u'\n').toStdString();
    // The walk reached every shipped template but the variants without
    // prices, each under its own name.
    EXPECT_EQ(unseenTemplates(), pricelessTemplates) << m_pressed.join(u'\n').toStdString();
    expectSheetsAreThePages();
    expectPdfsReadBack();

    // The goods list's sheet, as a reader that is not ours reads it, has the
    // preview's ten column titles side by side from column A, and under them
    // one row per goods, each value under its title. Column A is as wide as
    // its numbers and title, not as the footer that starts there.
    const QString goodsList = Report::TemplateNames::caption(u"spxx"_s);
    ASSERT_TRUE(m_sheets.contains(goodsList));
    const ForeignSheet goods = foreignSheet(goodsList);
    ASSERT_TRUE(goods.failure.isEmpty());
    const QStringList titles = {u"序号"_s,     u"商品编号"_s, u"商品名称"_s, u"商品类别"_s, u"单位"_s,
                                u"产品规格"_s, u"当前库存"_s, u"预设售价"_s, u"商品条码"_s, u"备注"_s};
    const auto header = titlesAt(goods.rows, titles);
    ASSERT_TRUE(header.has_value());
    const auto [titleRow, firstColumn] = *header;
    EXPECT_EQ(firstColumn, 0);
    const auto columnOf = [&](const QString &title) { return firstColumn + int(titles.indexOf(title)); };
    QStringList codes;
    for (int r = titleRow + 1; r < goods.rows.size() && !goods.rows.at(r).value(columnOf(u"商品编号"_s)).isEmpty();
         ++r)
        codes << goods.rows.at(r).value(columnOf(u"商品编号"_s));
    EXPECT_EQ(codes, (QStringList{u"G1"_s, u"G2"_s}));
    const QStringList first = goods.rows.value(titleRow + 1);
    const QMap<QString, QString> under = {{u"序号"_s, u"1"_s},   {u"商品编号"_s, u"G1"_s},
                                          {u"商品名称"_s, u"螺丝"_s}, {u"单位"_s, u"个"_s},
                                          {u"预设售价"_s, u"3.5"_s}, {u"商品条码"_s, u"6901234567892"_s}};
    for (auto it = under.cbegin(); it != under.cend(); ++it)
        EXPECT_EQ(comparable(first.value(columnOf(it.key()))), it.value()) << it.key().toStdString();
    EXPECT_GE(goods.widths.value(0), 8);
    EXPECT_LE(goods.widths.value(0), 10);
    EXPECT_GE(goods.widths.value(2), 10); // the goods names and their title

    // A report: the payables' ledger, its titles and table together.
    foreignSheet(Report::TemplateNames::caption(u"yfkmxb"_s));
}

TEST_F(PrintWalkTest, WithoutPriceRightsEveryPrintPreviewsItsShippedTemplate)
{
    makeBooks();
    loginWithoutPrices();
    walkEveryWindow();
    EXPECT_TRUE(m_problems.isEmpty()) << m_problems.join(u'\n').toStdString();
    // The documents print their variants without prices, never the priced ones.
    for (const QString &name : pricelessTemplates)
        EXPECT_TRUE(m_titles.contains(Report::TemplateNames::caption(name))) << name.toStdString();
    for (const QString &name : {u"cgjh"_s, u"cgth"_s, u"spxs"_s, u"xsth"_s})
        EXPECT_FALSE(m_titles.contains(Report::TemplateNames::caption(name))) << name.toStdString();
    expectSheetsAreThePages();

    // A document's sheet, as a reader that is not ours reads it: the sale
    // without prices has its eight line titles side by side, and its number,
    // page and signatures, which stand between the lines' columns on the
    // page, within the table's columns.
    const ForeignSheet sale = foreignSheet(Report::TemplateNames::caption(u"spxs4"_s));
    ASSERT_TRUE(sale.failure.isEmpty());
    const QStringList titles = {u"序号"_s, u"商品编号"_s, u"商品名称"_s, u"规格型号"_s,
                                u"颜色"_s, u"单位"_s,     u"数量"_s,     u"备注"_s};
    const auto header = titlesAt(sale.rows, titles);
    ASSERT_TRUE(header.has_value());
    const int first = header->second;
    const int last = first + int(titles.size()) - 1;
    for (const QString &text : {u"单号："_s, u"第 1 页"_s, u"审核人："_s}) {
        int found = 0;
        for (const QStringList &row : sale.rows) {
            for (int c = 0; c < row.size(); ++c) {
                if (!row.at(c).contains(text))
                    continue;
                ++found;
                EXPECT_TRUE(c >= first && c <= last) << text.toStdString() << " in column " << c + 1;
            }
        }
        EXPECT_GT(found, 0) << text.toStdString();
    }
}

// The walk itself: with no template in the program folder, every press
// fails, naming the template it wanted; so does each one alone.
TEST_F(PrintWalkTest, AMissingTemplateFailsTheWalkByName)
{
    makeBooks();
    const QDir reports(AppPaths::path(u"report"_s));
    for (const QString &file : reports.entryList({u"*.pvr"_s}, QDir::Files))
        ASSERT_TRUE(QFile::remove(reports.filePath(file)));
    walkEveryWindow();
    const QString problems = m_problems.join(u'\n');
    for (const QString &name : Report::Templates::names()) {
        if (!pricelessTemplates.contains(name)) {
            EXPECT_TRUE(problems.contains(u"template "_s + name + u" is not shipped"_s)) << name.toStdString();
        }
    }
    // What still opens is drawn by its window, from no file.
    EXPECT_EQ(unseenTemplates(), Report::Templates::names());
}

} // namespace
