/*
 * Builds the data clearing dialog as two stacked pages and runs the clearing. Page 1 chooses
 * between working by hand, which moves on to page 2, and opening the guide form in place of this
 * window. Page 2 offers an optional safety copy, then a confirmation, then one of two Schema
 * routines run on the account set's connection through LongWork: clearing the business data, or
 * creating all tables again. Afterwards the Clearing helpers reload the settings, reapply the main
 * window's backup timer and, if the current operator no longer exists, ask for a new login or end
 * the program.
 */
#include "tf_sjql.h"

#include "apppaths.h"
#include "commands.h"
#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "schema/schema.h"
#include "backupwork.h"
#include "services/backup.h"
#include "services/session.h"
#include "services/users.h"
#include "skins.h"
#include "startup.h"
#include "tf_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace Texts {
const QString caption = u"软件数据清理(系统初始化)"_s;
const QString group = u"操作方式选择"_s;
const QString page1Note =
    u"该功能用于对软件现有数据库进行清理维护。用户可以\n根据自己的实际情况，选择上面不同的操作方式。"_s;
const QString byHand = u"我对软件很熟悉，直接进入数据清理界面，手动处理。"_s;
const QString byGuide = u"我对软件不是特别了解，打开使用向导按步骤进行。"_s;
const QString page2Note1 = u"1：系统初始化将删除所有营业数据；"_s;
const QString page2Note2 = u"2：数据删除后将不可恢复；"_s;
const QString keepMasterData = u"保留基本信息"_s;
const QString deleteEverything = u"删除所有数据(admin密码为空)"_s;
const QString ok1 = u"确定(F5)"_s;
const QString ok2 = u"确定(F6)"_s;
const QString exit = u"退出(Esc)"_s;
const QString backupQuestion = u"系统初始化之前建议先备份数据库，现在是否备份数据库？"_s;
const QString backupDone = u"备份成功！备份文件保存在"_s;
const QString backupFailed = u"备份失败："_s;
const QString clearQuestion = u"是否要删除所有营业数据？"_s;
const QString cleared = u"删除完成！"_s;
} // namespace Texts

const QString guideForm = u"TF_Guide"_s;

QRadioButton *radio(const QString &name, const QString &text)
{
    auto *r = new QRadioButton(text);
    r->setObjectName(name);
    return r;
}

QPushButton *button(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setMinimumWidth(96);
    return b;
}

} // namespace

TF_Sjql::TF_Sjql(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Sjql"_s);
    setWindowTitle(Texts::caption);
    resize(520, 300);

    // Page 1: by hand or by the guide.
    auto *page1 = new QWidget;
    page1->setObjectName(u"page1"_s);
    rSele11 = radio(u"rSele11"_s, Texts::byHand);
    rSele12 = radio(u"rSele12"_s, Texts::byGuide);
    auto *group1 = new QGroupBox(Texts::group);
    auto *group1Layout = new QVBoxLayout(group1);
    group1Layout->addWidget(rSele11);
    group1Layout->addWidget(rSele12);
    auto *note1 = new QLabel(Texts::page1Note);
    Skins::setTone(note1, Skins::Tone::Note);
    btnOk = button(u"btnOk"_s, Texts::ok1);
    btnExit = button(u"btnExit"_s, Texts::exit);
    auto *buttons1 = new QHBoxLayout;
    buttons1->addStretch();
    buttons1->addWidget(btnOk);
    buttons1->addWidget(btnExit);
    auto *page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(group1);
    page1Layout->addWidget(note1);
    page1Layout->addStretch();
    page1Layout->addLayout(buttons1);

    // Page 2: what to clear.
    auto *page2 = new QWidget;
    page2->setObjectName(u"page2"_s);
    rSele21 = radio(u"rSele21"_s, Texts::keepMasterData);
    rSele23 = radio(u"rSele23"_s, Texts::deleteEverything);
    auto *group2 = new QGroupBox(Texts::group);
    auto *group2Layout = new QVBoxLayout(group2);
    group2Layout->addWidget(rSele21);
    group2Layout->addWidget(rSele23);
    auto *note21 = new QLabel(Texts::page2Note1);
    auto *note22 = new QLabel(Texts::page2Note2);
    for (QLabel *note : {note21, note22})
        Skins::setTone(note, Skins::Tone::Warning);
    btnOK2 = button(u"btnOK2"_s, Texts::ok2);
    btnExit2 = button(u"btnExit2"_s, Texts::exit);
    auto *buttons2 = new QHBoxLayout;
    buttons2->addStretch();
    buttons2->addWidget(btnOK2);
    buttons2->addWidget(btnExit2);
    auto *page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(group2);
    page2Layout->addWidget(note21);
    page2Layout->addWidget(note22);
    page2Layout->addStretch();
    page2Layout->addLayout(buttons2);

    pages = new QStackedWidget;
    pages->setObjectName(u"pages"_s);
    pages->addWidget(page1);
    pages->addWidget(page2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    connect(btnOk, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOkClick(); }); });
    connect(btnOK2, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOK2Click(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    connect(btnExit2, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

void TF_Sjql::formActivate()
{
    // Each opening starts on page 1 with the guide and keep-master-data options chosen.
    pages->setCurrentIndex(0);
    rSele12->setChecked(true);
    rSele21->setChecked(true);
}

int TF_Sjql::currentPage() const
{
    return pages->currentIndex();
}

bool TF_Sjql::formKeyDown(QKeyEvent *event)
{
    // Keys with any modifier are left alone, so only bare F5 and F6 act.
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_F5:
        // F5 runs page 1's button whichever page is shown; on page 2 the by-hand choice is still
        // ticked, so it just keeps page 2.
        Errors::guard([this] { btnOkClick(); });
        return true;
    case Qt::Key_F6:
        // On either page: the clearing chosen on page 2 (as it was left).
        Errors::guard([this] { btnOK2Click(); });
        return true;
    default:
        return false;
    }
}

void TF_Sjql::btnOkClick()
{
    // Working by hand only moves to page 2; nothing is cleared yet.
    if (rSele11->isChecked()) {
        pages->setCurrentIndex(1);
        return;
    }
    FormRegistry &forms = FormRegistry::instance();
    if (!forms.contains(guideForm)) { // defensive: the guide is registered with this window
        Dialogs::messages().information(Commands::Texts::notYet);
        return;
    }
    // The guide takes the place of this window, which closes after it; a
    // new set made in the guide may have taken the operator with it.
    hide();
    Errors::guard([&forms] { forms.open(guideForm); });
    close();
    // The check comes after close, so this window is no longer on screen when a new login is asked
    // for.
    Clearing::loginAgainIfOperatorGone();
}

bool TF_Sjql::backup()
{
    const Session::State &s = Session::state();
    // Unlike the settlement copy, no name infix is passed here.
    const Backup::Copy copy =
        BackupWork::copyDatabase(this, nullptr, AppPaths::dataFile(s.curDbFileName), AppPaths::root(),
                                 s.curAccountSetName);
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

void TF_Sjql::btnOK2Click()
{
    Dialogs::MessageService &messages = Dialogs::messages();
    // The copy is optional: No skips it, but a Yes whose copy fails stops before the clearing
    // question is asked.
    if (messages.question(Texts::backupQuestion) == Dialogs::Answer::Yes && !backup())
        return; // no copy, no clearing: the operator may try again or go on without one
    // Declining the clearing closes the window without touching any data.
    if (messages.question(Texts::clearQuestion) != Dialogs::Answer::Yes) {
        close();
        return;
    }
    // Each routine is one transaction of its own.
    const bool keepMasterData = rSele21->isChecked();
    const bool cleared = Errors::guard([this, keepMasterData] {
        LongWork::runOnAccountSet(this, BackupWork::Texts::clearing,
                                 [keepMasterData](Db::Connection &connection) {
                                     if (keepMasterData)
                                         Schema::clearBusinessData(connection);
                                     else
                                         Schema::createAllTables(connection);
                                 });
    });
    // A false result from the guard ends here, with the window still open and neither the settings
    // nor the login touched.
    if (!cleared)
        return;
    // Settings and the backup timer are refreshed from the cleared set before the done message is
    // shown.
    Clearing::afterClearing();
    messages.information(Texts::cleared);
    close();
    Clearing::loginAgainIfOperatorGone();
}

void TF_Sjql::btnExitClick()
{
    close();
}

namespace Clearing {

void afterClearing()
{
    Session::loadSettings();
    // If there is no main window, or it is not a TF_Main, the cast yields null and the timer is
    // left as it was.
    if (auto *main = dynamic_cast<TF_Main *>(Startup::mainWindow()))
        main->applyBackupTimer();
}

void loginAgainIfOperatorGone()
{
    // An operator who still exists keeps the session as it is; only a missing one forces a new
    // login.
    if (Users::operatorExists(Session::state().curOperatorName))
        return;
    if (!Startup::startupLogin()) {
        // As at start-up: without an operator the program ends.
        QCoreApplication::exit(0);
        return;
    }
    // After a successful login the main window runs its activation, as it does after a change of
    // operator.
    if (Startup::MainWindow *main = Startup::mainWindow())
        main->activate();
}

} // namespace Clearing
