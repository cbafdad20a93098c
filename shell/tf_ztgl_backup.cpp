/*
 * Implements the two file dialogs of the account-set window on one base. ZtglFileDialog builds the
 * shared layout and wires the browse button, OK and F5 to the pure virtual btnBackClick and
 * btnOKClick that each subclass fills in. setAccountSet has to come before each opening, since
 * formActivate shows the stored name and note and clears the path and progress. The backup copies
 * the set's data file into a chosen folder. The restore prepares a chosen backup file against the
 * set's database under a progress bar, then installs it and reports any failure text.
 */
#include "tf_ztgl_backup.h"

#include "apppaths.h"
#include "backupforms.h"
#include "backupwork.h"
#include "dialogs.h"
#include "errors.h"
#include "services/accountsets.h"
#include "services/backup.h"
#include "services/restore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ZtglFileDialog::ZtglFileDialog(const QString &objectName, const QString &caption,
                               QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(460, 250);

    auto *box = new QGroupBox(u"帐套信息"_s);
    labName = new QLabel;
    labName->setObjectName(u"labName"_s);
    labNote = new QLabel;
    labNote->setObjectName(u"labNote"_s);
    auto *info = new QGridLayout(box);
    info->addWidget(new QLabel(u"帐套名称："_s), 0, 0);
    info->addWidget(labName, 0, 1);
    info->addWidget(new QLabel(u"备        注："_s), 1, 0);
    info->addWidget(labNote, 1, 1);
    info->setColumnStretch(1, 1);

    // The path row is built by BackupForms and made read-only, so the path comes only through the
    // browse button.
    QHBoxLayout *path = BackupForms::makePathRow(&tPath, &btnBack);
    tPath->setReadOnly(true);
    progressBar = new QProgressBar;
    progressBar->setObjectName(u"progressBar"_s);
    // Progress runs from 0 to 100; each run sets it to 0 at the start and to 100 only after
    // success.
    progressBar->setRange(0, 100);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(u"备份位置："_s), 0, 0);
    fields->addLayout(path, 0, 1);
    fields->addWidget(new QLabel(u"备份进度："_s), 1, 0);
    fields->addWidget(progressBar, 1, 1);

    auto *buttons = BackupForms::makeOkExitButtons(&btnOK, &btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnBackClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOKClick(); }); });
    // Exit only closes, with no check or save.
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

void ZtglFileDialog::setAccountSet(const QString &name, const QString &note,
                                   const QString &dbFileName)
{
    m_name = name;
    m_note = note;
    m_dbFileName = dbFileName;
}

void ZtglFileDialog::formActivate()
{
    // Cleared on every activation so that the last run's path and progress do not carry over to
    // the next set.
    tPath->clear();
    progressBar->setValue(0);
    labName->setText(m_name);
    labNote->setText(m_note);
}

bool ZtglFileDialog::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        Errors::guard([&] { btnOKClick(); });
        return true;
    }
    // Any key but F5 goes to the base dialog's handling.
    return FormDialog::formKeyDown(event);
}

// ---- TF_Ztgl_BackUp ----------------------------------------------------------

TF_Ztgl_BackUp::TF_Ztgl_BackUp(QWidget *parent)
    : ZtglFileDialog(u"TF_Ztgl_BackUp"_s, u"帐套数据备份到文件"_s, parent)
{
}

void TF_Ztgl_BackUp::btnBackClick()
{
    BackupForms::chooseFolder(*tPath);
}

void TF_Ztgl_BackUp::btnOKClick()
{
    const QString folder = tPath->text().trimmed();
    // An empty folder stops the backup with a message, and the dialog stays open.
    if (folder.isEmpty()) {
        Dialogs::messages().information(BackupForms::Texts::pathRequired);
        return;
    }
    progressBar->setValue(0);
    // The source is the set's file as AppPaths::dataFile resolves it; the set's name goes along
    // for naming the copy.
    const Backup::Copy copy = BackupWork::copyDatabase(
        this, progressBar, AppPaths::dataFile(dbFileName()), folder, accountSetName());
    if (!copy.ok()) {
        // A failed copy shows the fixed failure text followed by copy.error, and the dialog stays
        // open.
        Dialogs::messages().information(BackupForms::Texts::failed + copy.error);
        return;
    }
    progressBar->setValue(100);
    Dialogs::messages().information(BackupForms::Texts::done);
    accept();
}

// ---- TF_Ztgl_Restore ---------------------------------------------------------

TF_Ztgl_Restore::TF_Ztgl_Restore(QWidget *parent)
    : ZtglFileDialog(u"TF_Ztgl_Restore"_s, u"从备份文件恢复帐套数据"_s, parent)
{
}

void TF_Ztgl_Restore::btnBackClick()
{
    BackupForms::chooseFile(*tPath, windowTitle());
}

void TF_Ztgl_Restore::btnOKClick()
{
    const QString file = tPath->text().trimmed();
    if (file.isEmpty()) {
        Dialogs::messages().information(Restore::Texts::pathRequired);
        return;
    }
    // Defensive: the account-set window never opens this dialog on the set in
    // use, whose restore belongs to the backup window.
    if (AccountSets::isInUse(dbFileName())) {
        Dialogs::messages().information(AccountSets::Texts::restoreInUse);
        return;
    }
    progressBar->setValue(0);
    // The target passed to prepareRestore is the set's database file name as stored in the
    // catalogue.
    const QString target = dbFileName();
    Restore::Prepared prepared =
        LongWork::run(this, {}, progressBar, [&file, &target](const Db::Progress &progress) {
            return Restore::prepareRestore(file, target, progress);
        });
    // installRestore returns an empty string on success; any other text is the failure, turned
    // into the message by Restore::failureText.
    const QString failed = Restore::installRestore(prepared);
    if (!failed.isEmpty()) {
        Dialogs::messages().information(Restore::failureText(failed));
        return;
    }
    progressBar->setValue(100);
    Dialogs::messages().information(Restore::Texts::done);
    accept();
}
