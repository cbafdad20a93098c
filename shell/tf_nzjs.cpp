/*
 * Builds the period settlement dialog and runs a settlement. Opening sets the date to Settlement's
 * default, writes the deletion hint and fills the grid with the stored summaries, and the hint is
 * rewritten on every date change. The settle button checks the date against earlier settlements,
 * asks for confirmation, makes a safety copy of the account set, and only then runs
 * Settlement::settle through LongWork on the account set's connection. The summaries are reloaded
 * after success, and the button stays disabled from the confirmation to the end of the run.
 */
#include "tf_nzjs.h"

#include "apppaths.h"
#include "datagrid.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "griddisplay.h"
#include "ledger/posting.h"
#include "backupwork.h"
#include "services/backup.h"
#include "services/session.h"
#include "services/settlement.h"
#include "skins.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace Texts {
const QString caption = u"数据结算"_s;
const QString dateLabel = u"结算日期："_s;
const QString hintPrefix = u"将删除： "_s;
const QString hintSuffix = u" 及该日期之前的全部数据！"_s;
const QString stocktakeNote = u"注：库存盘点项的数量为盘点数量，金额为库存数量。"_s;
const QString patienceNote = u"提示：结算时需要较长时间，请耐心等待。"_s;
const QString warning =
    u"数据结算前一定要备份数据库。结算日期(含)及之前的数据将被删除。\n"
    "数据结算将结算年份及之前的所有营业数据合并成一条综合数据，并删除营业数据；结算后不能再查询该年及之前的营业数据。\n"
    "进行数据结算可以提高系统运行速度。所有的应收应付款（不分日期）将被删除，结算日期以单据的审核日期为准。"_s;
const QString settle = u"确定结算"_s;
const QString exportGrid = u"导出"_s;
const QString exit = u"退出"_s;
// The date text goes between the head and the tail, inside the brackets, so the question names the
// exact date to be settled.
const QString questionHead = u"数据结算前将备份数据库。\r\n\r\n结算日期【"_s;
const QString questionTail =
    u"】及之前的所有数据将被删除。\r\n\r\n您确定要进行数据结算吗！"_s;
const QString backupDone = u"备份成功！备份文件保存在："_s;
const QString backupFailed = u"备份失败："_s;
const QString done = u"结算完成！"_s;
const QString recordCount = u"记录数："_s;
} // namespace Texts

} // namespace

TF_Nzjs::TF_Nzjs(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Nzjs"_s);
    setWindowTitle(Texts::caption);
    resize(760, 520);

    auto *dateLabel = new QLabel(Texts::dateLabel);
    dateCg = new DateEdit;
    dateCg->setObjectName(u"dateCg"_s);
    dateCg->setDisplayFormat(u"yyyy-MM-dd"_s);
    ldate = new QLabel;
    ldate->setObjectName(u"ldate"_s);
    Skins::setTone(ldate, Skins::Tone::Warning);
    btn_OK = new QPushButton(Texts::settle);
    btn_OK->setObjectName(u"btn_OK"_s);
    btn_Export = new QPushButton(Texts::exportGrid);
    btn_Export->setObjectName(u"btn_Export"_s);
    btn_Exit = new QPushButton(Texts::exit);
    btn_Exit->setObjectName(u"btn_Exit"_s);

    auto *bar = new QHBoxLayout;
    bar->addWidget(dateLabel);
    bar->addWidget(dateCg);
    bar->addSpacing(12);
    bar->addWidget(ldate);
    bar->addStretch();
    bar->addWidget(btn_OK);
    bar->addWidget(btn_Export);
    bar->addWidget(btn_Exit);

    auto *stocktake = new QLabel(Texts::stocktakeNote);
    auto *patience = new QLabel(Texts::patienceNote);
    auto *warning = new QLabel(Texts::warning);
    warning->setWordWrap(true);
    Skins::setTone(warning, Skins::Tone::Warning);
    auto *notes = new QFrame;
    notes->setFrameShape(QFrame::StyledPanel);
    auto *notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(stocktake);
    notesLayout->addWidget(patience);
    notesLayout->addWidget(warning);

    grid = new DataGrid;
    grid->setObjectName(u"grid"_s);
    // Six columns are bound by field name to the summary rows: the date column's footer counts the
    // rows, and the footers of the document count, quantity and money columns add them up.
    Grid::Column jsrq{u"nj_jsrq"_s, u"结算日期"_s, 100};
    jsrq.format = Grid::Format::Text;
    jsrq.footer = {Grid::Footer::Kind::Count, Texts::recordCount};
    Grid::Column year{u"nj_year"_s, u"年份"_s, 100};
    year.format = Grid::Format::Text;
    Grid::Column xm{u"nj_xm"_s, u"结算项目"_s, 140};
    xm.format = Grid::Format::Text;
    Grid::Column ds{u"nj_ds"_s, u"单据数"_s, 80};
    ds.footer = {Grid::Footer::Kind::Sum, {}};
    Grid::Column sl{u"nj_sl"_s, u"数量"_s, 110};
    sl.format = Grid::Format::Quantity;
    sl.footer = {Grid::Footer::Kind::Sum, {}};
    Grid::Column je{u"nj_je"_s, u"金额"_s, 120};
    je.format = Grid::Format::Money;
    je.footer = {Grid::Footer::Kind::Sum, {}};
    grid->setColumns({jsrq, year, xm, ds, sl, je});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(notes);
    layout->addWidget(grid, 1);

    connect(btn_OK, &QPushButton::clicked, this, [this] { Errors::guard([&] { btn_OKClick(); }); });
    connect(btn_Export, &QPushButton::clicked, this,
            [this] { Errors::guard([&] { btn_ExportClick(); }); });
    connect(btn_Exit, &QPushButton::clicked, this, [this] { btn_ExitClick(); });
    // The warning names the date the settlement deletes up to, so it follows
    // every change of the date, typed, picked or set at opening.
    connect(dateCg, &QDateTimeEdit::dateChanged, this, [this] { showDeletionHint(); });
}

void TF_Nzjs::showDeletionHint()
{
    // dateText is the same text btn_OKClick settles by, so the hint always names the date that
    // will be used.
    ldate->setText(Texts::hintPrefix + dateCg->dateText() + Texts::hintSuffix);
}

void TF_Nzjs::formActivate()
{
    const QDate date = Settlement::defaultDate();
    // If the default date equals the one already in the edit, no change signal may come, so the
    // hint is also written directly afterwards.
    dateCg->setValue(date);
    showDeletionHint();
    grid->setDisplay(GridDisplay::ofLogin());
    openSummaries();
}

void TF_Nzjs::formClose()
{
    // Closing drops the rows; formActivate reads them again at the next opening.
    grid->clear();
}

void TF_Nzjs::openSummaries()
{
    grid->setRows(Settlement::summaries());
}

bool TF_Nzjs::backup()
{
    const Session::State &s = Session::state();
    // Unlike the copy in the data clearing window, this copy passes Settlement's infix for its
    // name.
    const Backup::Copy copy =
        BackupWork::copyDatabase(this, nullptr, AppPaths::dataFile(s.curDbFileName), AppPaths::root(),
                                 s.curAccountSetName, Settlement::Texts::backupInfix);
    // On failure the copy's own error text is shown, and false stops the settlement before
    // anything is changed.
    if (!copy.ok()) {
        Dialogs::messages().information(Texts::backupFailed + copy.error);
        return false;
    }
    // The path stands on its own line, so a long one is never wrapped mid-name
    // into the sentence.
    Dialogs::messages().information(Texts::backupDone + u"\n"_s
                                    + QDir::toNativeSeparators(copy.file));
    return true;
}

void TF_Nzjs::btn_OKClick()
{
    const QString date = dateCg->dateText();
    // isSettled and repeatRefusal take the same text, so the refusal names the date as it is shown
    // in the edit.
    if (Settlement::isSettled(date)) {
        Dialogs::messages().information(Settlement::repeatRefusal(date));
        return;
    }
    // Any answer but Yes returns here with the button still enabled, because it is disabled only
    // after this point.
    if (Dialogs::messages().question(Texts::questionHead + date + Texts::questionTail)
        != Dialogs::Answer::Yes)
        return;

    // Disabled while the settlement runs, enabled again however it ends: a
    // failure has rolled everything back, so the operator may try again.
    btn_OK->setEnabled(false);
    // This local guard's destructor re-enables the button on every return below: a failed copy, a
    // refusal, any other exception, or success.
    struct Enable
    {
        QPushButton *button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{btn_OK};

    // Without a safety copy nothing is settled; the guard enables the button again.
    if (!backup())
        return;
    try {
        // The settlement runs on the connection that LongWork hands over for the account set; an
        // exception from it reaches the handlers below.
        LongWork::runOnAccountSet(this, BackupWork::Texts::settling,
                                 [&date](Db::Connection &connection) {
                                     Settlement::settle(date, connection);
                                 });
    } catch (const Ledger::Refusal &refusal) {
        Dialogs::messages().information(refusal.text());
        return;
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    // The grid is reloaded before the done message, so the new summary rows are already on screen
    // behind it.
    openSummaries();
    Dialogs::messages().information(Texts::done);
}

void TF_Nzjs::btn_ExportClick()
{
    grid->exportWithDialog();
}

void TF_Nzjs::btn_ExitClick()
{
    close();
}
