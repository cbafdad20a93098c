/*
 * Builds a two-tab dialog that shares one OK and one Exit button. The backup tab holds the folder,
 * the automatic interval, the days kept, backup on exit, a progress bar and an explanation panel;
 * the restore tab holds the file and its progress bar. formActivate resets every control, then
 * fills the backup tab from the stored settings, if any. OK or F5 acts on the current tab. A
 * backup stores and applies the settings before it checks the folder, then copies the current
 * database with progress and prunes old copies. A restore prepares the file on a worker, installs
 * it here, then upgrades the set and reloads its backup settings.
 */
#include "tf_backup.h"

#include "apppaths.h"
#include "backupforms.h"
#include "backupwork.h"
#include "db/connection.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "schema/upgrade.h"
#include "services/backup.h"
#include "services/backupsettings.h"
#include "services/restore.h"
#include "services/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The days a backup folder keeps its copies, as the list offers them; a
// stored value not in the list shows the second item.
const QStringList keptDays = {u"5"_s, u"7"_s, u"10"_s, u"15"_s};
// Index 1 of keptDays is "7", so a stored 30 days, not in the list, shows as 7.
constexpr int keptDaysFallback = 1;

} // namespace

TF_Backup::TF_Backup(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Backup"_s);
    setWindowTitle(u"备份/恢复数据库"_s);
    resize(500, 330);

    // ---- Page "备份数据" ----
    QHBoxLayout *path = BackupForms::makePathRow(&tPath, &btnBack);
    chkAuto = new QCheckBox(u"自动备份"_s);
    chkAuto->setObjectName(u"chkAuto"_s);
    tsj = new QSpinBox;
    tsj->setObjectName(u"tsj"_s);
    // The interval runs from 1 to 24 hours.
    tsj->setRange(1, 24);
    tsj->setValue(1);
    comDays = new QComboBox;
    comDays->setObjectName(u"comDays"_s);
    comDays->addItems(keptDays);
    chkExit = new QCheckBox(u"系统退出时自动备份"_s);
    chkExit->setObjectName(u"chkExit"_s);
    progressBar = new QProgressBar;
    progressBar->setObjectName(u"progressBar"_s);
    progressBar->setRange(0, 100);
    Image1 = new QToolButton;
    Image1->setObjectName(u"Image1"_s);
    Image1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    Image1->setAutoRaise(true);
    Image1->setToolTip(BackupForms::Texts::explanationTitle);

    auto *backupPage = new QWidget;
    backupPage->setObjectName(u"TabSheet1"_s);
    auto *grid = new QGridLayout(backupPage);
    grid->addWidget(new QLabel(u"备份路径："_s), 0, 0);
    grid->addLayout(path, 0, 1);
    auto *timing = new QHBoxLayout;
    timing->addWidget(chkAuto);
    timing->addSpacing(12);
    timing->addWidget(new QLabel(u"每隔"_s));
    timing->addWidget(tsj);
    timing->addWidget(new QLabel(u"小时备份一次"_s));
    timing->addStretch();
    timing->addWidget(Image1);
    grid->addLayout(timing, 1, 1);
    auto *keeping = new QHBoxLayout;
    keeping->addWidget(new QLabel(u"保留最近："_s));
    keeping->addWidget(comDays);
    keeping->addWidget(new QLabel(u"天的备份"_s));
    keeping->addStretch();
    grid->addLayout(keeping, 2, 1);
    grid->addWidget(chkExit, 3, 1);
    grid->addWidget(new QLabel(u"备份进度："_s), 4, 0);
    grid->addWidget(progressBar, 4, 1);
    // The stretch under the last row keeps the rows at the top of the page.
    grid->setRowStretch(5, 1);

    // The explanation of the interval, over the page while it shows.
    RzPanel_Msg = BackupForms::makeExplanationPanel(backupPage, &btnClose);

    // ---- Page "恢复数据" ----
    tPath1 = new QLineEdit;
    tPath1->setObjectName(u"tPath1"_s);
    btnRestore = new QPushButton(u"..."_s);
    btnRestore->setObjectName(u"btnRestore"_s);
    BackupForms::fitBrowseButton(btnRestore);
    progressBar1 = new QProgressBar;
    progressBar1->setObjectName(u"progressBar1"_s);
    progressBar1->setRange(0, 100);
    auto *restorePage = new QWidget;
    restorePage->setObjectName(u"TabSheet2"_s);
    auto *grid1 = new QGridLayout(restorePage);
    grid1->addWidget(new QLabel(u"恢复文件："_s), 0, 0);
    auto *path1 = new QHBoxLayout;
    path1->addWidget(tPath1, 1);
    path1->addWidget(btnRestore);
    grid1->addLayout(path1, 0, 1);
    grid1->addWidget(new QLabel(u"恢复进度："_s), 1, 0);
    grid1->addWidget(progressBar1, 1, 1);
    grid1->setRowStretch(2, 1);

    cxPage = new QTabWidget;
    cxPage->setObjectName(u"cxPage"_s);
    cxPage->addTab(backupPage, u"备份数据"_s);
    cxPage->addTab(restorePage, u"恢复数据"_s);

    auto *buttons = BackupForms::makeOkExitButtons(&btnOK, &btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxPage, 1);
    layout->addLayout(buttons);

    // The interval can be set only while automatic backup is ticked.
    connect(chkAuto, &QCheckBox::toggled, tsj, &QWidget::setEnabled);
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) { cxPageChange(i); });
    // The choosers run under Errors::guard, as OK does, so an error raised there is handled by it
    // rather than leaving the slot.
    connect(btnBack, &QPushButton::clicked, this,
            [this] { Errors::guard([&] { BackupForms::chooseFolder(*tPath); }); });
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        Errors::guard([&] { BackupForms::chooseFile(*tPath1, windowTitle()); });
    });
    connect(Image1, &QToolButton::clicked, this, [this] {
        // The panel is placed 8 px inside its parent on every click, so it follows the page's
        // current size.
        RzPanel_Msg->setGeometry(RzPanel_Msg->parentWidget()->rect().adjusted(8, 8, -8, -8));
        RzPanel_Msg->show();
        RzPanel_Msg->raise();
    });
    // The close button only hides the panel; formActivate and Esc hide it too.
    connect(btnClose, &QPushButton::clicked, RzPanel_Msg, &QWidget::hide);
    connect(btnOK, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TF_Backup::formActivate()
{
    // Every control goes back to its default first, so nothing from an earlier showing survives
    // when no settings are stored.
    cxPage->setCurrentIndex(0);
    RzPanel_Msg->hide();
    tPath->clear();
    chkAuto->setChecked(false);
    chkExit->setChecked(false);
    tsj->setValue(1);
    // Set directly, because toggled fires only when the check state changes, and the box may
    // already be clear.
    tsj->setEnabled(false);
    comDays->setCurrentIndex(keptDaysFallback);
    progressBar->setValue(0);
    tPath1->clear();
    progressBar1->setValue(0);
    // Without stored settings the defaults stand: no folder, no automatic or exit backup, 1 hour
    // and 7 days.
    if (const auto stored = BackupSettings::load()) {
        tPath->setText(stored->path);
        chkAuto->setChecked(stored->autoBackup);
        chkExit->setChecked(stored->onExit);
        tsj->setValue(stored->hours);
        const int days = keptDays.indexOf(QString::number(stored->days));
        comDays->setCurrentIndex(days >= 0 ? days : keptDaysFallback);
        // Set again for the same reason, this time from the stored automatic flag.
        tsj->setEnabled(chkAuto->isChecked());
    }
}

bool TF_Backup::formKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    // F5 acts as OK on either tab and is always consumed.
    case Qt::Key_F5:
        Errors::guard([&] { btnOKClick(); });
        return true;
    case Qt::Key_Escape:
        // Esc first closes the explanation; only when it is hidden does the key go to the base
        // dialog.
        if (RzPanel_Msg->isVisible()) {
            RzPanel_Msg->hide();
            return true;
        }
        break;
    default:
        break;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Backup::cxPageChange(int index)
{
    // Entering the restore tab clears its file and progress each time; the backup tab keeps what
    // it shows.
    if (index == 1) {
        tPath1->clear();
        progressBar1->setValue(0);
    }
}

void TF_Backup::btnOKClick()
{
    if (cxPage->currentIndex() == 0)
        backupCurrentSet();
    else
        restoreCurrentSet();
}

void TF_Backup::backupCurrentSet()
{
    const QString folder = tPath->text().trimmed();
    // An empty folder stops here, before anything is stored.
    if (folder.isEmpty()) {
        Dialogs::messages().information(BackupForms::Texts::pathRequired);
        return;
    }
    progressBar->setValue(0);
    BackupSettings::Settings settings;
    settings.autoBackup = chkAuto->isChecked();
    settings.hours = tsj->value();
    // The days come from the list's text, e.g. "10" gives 10.
    settings.days = comDays->currentText().toInt();
    settings.path = folder;
    settings.onExit = chkExit->isChecked();
    {
        // The settings are saved and committed in their own transaction, before they are applied
        // and before the folder is checked.
        Db::Tx tx;
        BackupSettings::save(settings);
        tx.commit();
    }
    BackupForms::applyBackupSettings();

    // The settings stay stored whether or not this copy can be made.
    if (!QFileInfo(folder).isDir()) {
        Dialogs::messages().information(BackupForms::Texts::folderMissing);
        return;
    }
    const Session::State &s = Session::state();
    // The source is the current set's data file; the account set's name goes along with the target
    // folder.
    const Backup::Copy copy = BackupWork::copyDatabase(
        this, progressBar, AppPaths::dataFile(s.curDbFileName), folder, s.curAccountSetName);
    // A failed copy shows its error after the failure text and prunes nothing.
    if (!copy.ok()) {
        Dialogs::messages().information(BackupForms::Texts::failed + copy.error);
        return;
    }
    progressBar->setValue(100);
    Dialogs::messages().information(BackupForms::Texts::done);
    // Pruning follows only a successful copy and uses the days just stored.
    Backup::prune(folder, settings.days);
}

void TF_Backup::restoreCurrentSet()
{
    const QString file = tPath1->text().trimmed();
    if (file.isEmpty()) {
        Dialogs::messages().information(Restore::Texts::pathRequired);
        return;
    }
    progressBar1->setValue(0);
    // The long part on a worker; the swap, which closes and reopens the
    // session's connection, here.
    const QString target = Session::state().curDbFileName;
    Restore::Prepared prepared =
        LongWork::run(this, {}, progressBar1, [&file, &target](const Db::Progress &progress) {
            return Restore::prepareRestore(file, target, progress);
        });
    // An empty result means success; any other text is shown through Restore::failureText, and
    // then nothing is upgraded or reloaded.
    const QString failed = Restore::installRestore(prepared);
    if (!failed.isEmpty()) {
        Dialogs::messages().information(Restore::failureText(failed));
        return;
    }
    // The restored file may come from an earlier release, and holds its own
    // parameters and backup settings: brought up to date and loaded as at a
    // login. A failed upgrade step is shown; the file is restored either way.
    Errors::guard([this] {
        // Each step has its own guard, so a failed upgrade doesn't keep the settings from loading
        // or the done message from showing.
        LongWork::runOnAccountSet(this, BackupWork::Texts::upgrading,
                                 [](Db::Connection &connection) { Upgrade::upgradeDatabase(connection); });
    });
    Errors::guard([] { BackupForms::applyBackupSettings(); });
    // The bar is set full only after both steps, whatever they reported.
    progressBar1->setValue(100);
    Dialogs::messages().information(Restore::Texts::done);
}
