/*
 * Lets the operator choose a backup folder and the backup-on-exit option, stores both, and copies
 * the current account set's data file into that folder while a progress bar runs. The constructor
 * builds the group box and an explanation panel that the Image1 button lays over it. formActivate
 * resets the controls and reloads the stored settings each time the window is shown. btnOKClick,
 * reached from the OK button or F5, commits the settings before the copy starts, so a failed copy
 * still leaves the new folder stored.
 */
#include "tf_backup2.h"

#include "apppaths.h"
#include "backupforms.h"
#include "backupwork.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "services/backup.h"
#include "services/backupsettings.h"
#include "services/session.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TF_Backup2::TF_Backup2(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Backup2"_s);
    setWindowTitle(u"备份当前数据库"_s);
    resize(480, 240);

    QHBoxLayout *path = BackupForms::makePathRow(&tPath, &btnBack);
    chkExit = new QCheckBox(u"系统退出时自动备份"_s);
    chkExit->setObjectName(u"chkExit"_s);
    progressBar = new QProgressBar;
    progressBar->setObjectName(u"progressBar"_s);
    // The bar counts percent; btnOKClick sets it to 100 itself, and only after a copy that
    // succeeded.
    progressBar->setRange(0, 100);
    Image1 = new QToolButton;
    Image1->setObjectName(u"Image1"_s);
    Image1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    Image1->setAutoRaise(true);
    Image1->setToolTip(BackupForms::Texts::explanationTitle);

    auto *page = new QGroupBox(u"备份数据"_s);
    page->setObjectName(u"TabSheet1"_s);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"备份路径："_s), 0, 0);
    grid->addLayout(path, 0, 1);
    auto *exitRow = new QHBoxLayout;
    exitRow->addWidget(chkExit);
    exitRow->addStretch();
    exitRow->addWidget(Image1);
    grid->addLayout(exitRow, 1, 1);
    grid->addWidget(new QLabel(u"备份进度："_s), 2, 0);
    grid->addWidget(progressBar, 2, 1);
    grid->setRowStretch(3, 1);

    // The panel is built on the group box and stays hidden until Image1 is clicked; btnClose and
    // Esc hide it again.
    RzPanel_Msg = BackupForms::makeExplanationPanel(page, &btnClose);

    auto *buttons = BackupForms::makeOkExitButtons(&btnOK, &btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(page, 1);
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this,
            [this] { Errors::guard([&] { BackupForms::chooseFolder(*tPath); }); });
    connect(Image1, &QToolButton::clicked, this, [this] {
        // The panel covers its parent widget less a 6-pixel margin on each side, and raise keeps
        // it above the grid's controls.
        RzPanel_Msg->setGeometry(RzPanel_Msg->parentWidget()->rect().adjusted(6, 6, -6, -6));
        RzPanel_Msg->show();
        RzPanel_Msg->raise();
    });
    connect(btnClose, &QPushButton::clicked, RzPanel_Msg, &QWidget::hide);
    connect(btnOK, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TF_Backup2::formActivate()
{
    // Everything is reset before loading, so with nothing stored the window shows an empty path,
    // an unchecked box and no progress, not the values left from the last visit.
    RzPanel_Msg->hide();
    tPath->clear();
    chkExit->setChecked(false);
    progressBar->setValue(0);
    if (const auto stored = BackupSettings::load()) {
        tPath->setText(stored->path);
        chkExit->setChecked(stored->onExit);
    }
}

bool TF_Backup2::formKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        // F5 takes the same path as the OK button and the key is consumed here.
        Errors::guard([&] { btnOKClick(); });
        return true;
    case Qt::Key_Escape:
        // Esc first closes an open explanation panel; only when the panel is hidden does the key
        // go on to the base dialog.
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

void TF_Backup2::btnOKClick()
{
    // Trimmed, so a path of blanks counts as empty and nothing is saved or copied.
    const QString folder = tPath->text().trimmed();
    if (folder.isEmpty()) {
        Dialogs::messages().information(BackupForms::Texts::pathRequired);
        return;
    }
    progressBar->setValue(0);
    {
        // The settings are committed before the copy and handed on right after, so they hold even
        // when the copy then fails.
        Db::Tx tx;
        BackupSettings::saveFolderAndExit(folder, chkExit->isChecked());
        tx.commit();
    }
    BackupForms::applyBackupSettings();

    const Session::State &s = Session::state();
    // The source is the data file named by the session's current set; the set's name goes along
    // with it.
    const Backup::Copy copy = BackupWork::copyDatabase(
        this, progressBar, AppPaths::dataFile(s.curDbFileName), folder, s.curAccountSetName);
    if (!copy.ok()) {
        Dialogs::messages().information(BackupForms::Texts::failed + copy.error);
        return;
    }
    progressBar->setValue(100);
    Dialogs::messages().information(BackupForms::Texts::done);
}
