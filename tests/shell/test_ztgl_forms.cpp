/*
 * Drives the account-set window and the backup and restore windows through their own widgets, the
 * way an operator would. Message boxes and file dialogs are answered from the queues `m_messages`
 * and `m_files`, and modal editors are worked by `ModalScript` callbacks keyed by form name.
 * `ZtglWindowTest` opens a `TF_Ztgl` over the session. `BackupWindowTest` sets a `TF_Main` as the
 * startup main window so that its `TimerBackUp` can be checked after settings are saved. The
 * helpers read and replace the `jxc_backup` settings row and age `.DAT` files against the fixed
 * clock, so that pruning can be seen.
 */
#include "test_ztgl_support.h"

#include "adminforms.h"
#include "apppaths.h"
#include "datagrid.h"
#include "formregistry.h"
#include "recordeditor.h"
#include "schema/schema.h"
#include "services/accountsets.h"
#include "services/backup.h"
#include "skins.h"
#include "startup.h"
#include "tf_backup.h"
#include "tf_backup2.h"
#include "tf_main.h"
#include "tf_ztgl.h"
#include "tf_ztgl_backup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ZtglTest;

namespace {

// The exact texts that several tests expect; the comparisons are exact, so even a change of the
// full-width punctuation fails them.
const QString pathRequired = u"备份路径必须填写！"_s;
const QString backupDone = u"备份完成！"_s;
const QString restoreDone = u"恢复完成！"_s;
const QString restorePathRequired = u"恢复路径必须填写！"_s;

// A .DAT file in `folder` last written `daysAgo` days before the fixed clock.
void oldCopy(const QString &folder, const QString &name, int daysAgo)
{
    // The name is joined with '/', so `name` must be a bare file name without folders.
    const QString path = folder + u'/' + name;
    // The file has to exist with some content before its modification time can be set below.
    writeBytes(path, "old copy");
    QFile f(path);
    // `setFileTime` needs an open file, so a file that fails to open stops the helper here.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Counted back from the clock's moment at 10:00. For example, `daysAgo` 72 gives a copy 72
    // days old, which a setting that keeps 10 days prunes and one that keeps 100 keeps.
    f.setFileTime(QDateTime(QDate(2026, 12, 12), QTime(10, 0)).addDays(-daysAgo),
                  QFileDevice::FileModificationTime);
}

// One `jxc_backup` row in column order: `back_auto`, `back_sj` (hours), `back_days`, `back_path`,
// `back_exit`. The defaulted `==` lets `EXPECT_EQ` compare whole rows, including against
// `std::optional`.
struct StoredBackup
{
    int autoBackup;
    int hours;
    int days;
    QString path;
    int onExit;
    bool operator==(const StoredBackup &) const = default;
};

// Prints the row slash-separated in field order, such as 1/3/10/<path>/1, so that a failed
// comparison of rows is readable.
std::ostream &operator<<(std::ostream &os, const StoredBackup &b)
{
    return os << b.autoBackup << '/' << b.hours << '/' << b.days << '/' << b.path.toStdString()
              << '/' << b.onExit;
}

// Returns `nullopt` when no row is stored, which is what the tests expect after a refused save.
// More than one row fails the test, and only the first is read.
std::optional<StoredBackup> storedBackup()
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select back_auto, back_sj, back_days, back_path, back_exit from jxc_backup"_s);
    EXPECT_LE(rows.count(), 1);
    if (rows.isEmpty())
        return std::nullopt;
    const Db::Row r = rows[0];
    // The integer columns are narrowed to `int` to match the struct's fields.
    return StoredBackup{int(r.integer(u"back_auto"_s)), int(r.integer(u"back_sj"_s)),
                        int(r.integer(u"back_days"_s)), r.text(u"back_path"_s),
                        int(r.integer(u"back_exit"_s))};
}

// Deleting first leaves exactly this one row, which keeps the single-row check in `storedBackup`
// true.
void storeBackup(const StoredBackup &b)
{
    exec(u"delete from jxc_backup"_s);
    exec(u"insert into jxc_backup (back_auto, back_sj, back_days, back_path, back_exit) "
         u"values (?, ?, ?, ?, ?)"_s,
         {b.autoBackup, b.hours, b.days, b.path, b.onExit});
}

// ---- The account-set window ---------------------------------------------------

class ZtglWindowTest : public SessionTest
{
protected:
    // Each test gets its own window, activated and shown over the session that the base `SetUp`
    // opened.
    void SetUp() override
    {
        SessionTest::SetUp();
        m_window = std::make_unique<TF_Ztgl>();
        m_window->formActivate();
        m_window->show();
    }
    void TearDown() override
    {
        // The window is destroyed before the base class tears the session down, so it never
        // outlives the databases it reads.
        m_window.reset();
        SessionTest::TearDown();
    }

    DataGrid &grid() { return *m_window->grid(); }
    // Collects a field's texts in grid order; with only the built-in set present, `zt_sn` gives
    // {"100001"}.
    QStringList column(const QString &field)
    {
        QStringList values;
        for (int row = 0; row < grid().rowCount(); ++row)
            values << grid().text(row, field);
        return values;
    }
    // `locate` also moves the current row. A failed `ASSERT` returns only from this helper, and
    // the calling test goes on.
    void select(const QString &sn) { ASSERT_TRUE(grid().locate(u"zt_sn"_s, sn)); }
    QString currentSn() { return grid().text(grid().currentRow(), u"zt_sn"_s); }

    // Adds a set through the add editor.
    void addThroughEditor(const QString &name, const QString &note)
    {
        // Fills in the name and note, then presses F5 in a field, which the tests use to save and
        // close the editor.
        ModalScript script({{u"TF_Ztgl_Add"_s, [&](QWidget *w) {
                                 auto *e = qobject_cast<RecordEditor *>(w);
                                 e->setText(u"tname"_s, name);
                                 e->setText(u"tnote"_s, note);
                                 QTest::keyClick(e->field(u"tnote"_s), Qt::Key_F5);
                             }}});
        // The action opens the editor modally; `done()` proves the callback really ran.
        m_window->runAction(u"btn_Add"_s);
        EXPECT_TRUE(script.done());
    }

    std::unique_ptr<TF_Ztgl> m_window;
};

TEST_F(ZtglWindowTest, AddMakesANewSetWhileTheSessionsSetStaysOpen)
{
    // Opening the window also opens the catalogue, and at first it lists only the built-in set.
    EXPECT_EQ(m_window->windowTitle(), u"帐套管理"_s);
    EXPECT_TRUE(Db::catalogue().isOpen());
    EXPECT_EQ(column(u"zt_sn"_s), QStringList{u"100001"_s});
    const QString openBefore = TestDb::dump(Db::accountSet());

    // An empty name is refused with the editor kept open; then a good one.
    ModalScript script({{u"TF_Ztgl_Add"_s, [&](QWidget *w) {
                             auto *e = qobject_cast<RecordEditor *>(w);
                             EXPECT_EQ(e->windowTitle(), u"建立新帐套"_s);
                             EXPECT_EQ(e->fieldAs<QLineEdit>(u"tname"_s)->maxLength(), 32);
                             EXPECT_EQ(e->fieldAs<QLineEdit>(u"tnote"_s)->maxLength(), 32);
                             e->setText(u"tname"_s, u"   "_s);
                             EXPECT_FALSE(e->saveValue());
                             EXPECT_TRUE(e->isVisible());
                             e->setText(u"tname"_s, u"分店"_s);
                             e->setText(u"tnote"_s, u"新开的店"_s);
                             saveScreenshot(*e, u"TF_Ztgl_Add"_s);
                             QTest::keyClick(e->field(u"tname"_s), Qt::Key_F5);
                         }}});
    m_window->runAction(u"btn_Add"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(m_messages.texts(), QStringList{u"帐套名称必须填写！"_s});

    // The new set takes the next serial, 100002, and becomes the current row; its footer count
    // ends in 2.
    EXPECT_EQ(column(u"zt_sn"_s), (QStringList{u"100001"_s, u"100002"_s}));
    EXPECT_EQ(currentSn(), u"100002"_s);
    EXPECT_EQ(grid().footerText(u"zt_sn"_s), u"合计:"_s);
    EXPECT_TRUE(grid().footerText(u"zt_name"_s).endsWith(u'2'));
    // Each set has its own file in the data folder, while the session stays on `jxc.db`.
    EXPECT_TRUE(QFileInfo::exists(AppPaths::dataFile(u"jxc_100002.db"_s)));
    EXPECT_EQ(QFileInfo(Db::accountSet().path()).fileName(), u"jxc.db"_s);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), openBefore);

    // Closing lets the catalogue go; the session's set stays open.
    m_window->close();
    EXPECT_FALSE(Db::catalogue().isOpen());
    EXPECT_TRUE(Db::accountSet().isOpen());
}

TEST_F(ZtglWindowTest, ModifyMovesTheDefaultAndFallsBackToTheBuiltInSet)
{
    addThroughEditor(u"分店"_s, u"一"_s);
    addThroughEditor(u"仓库"_s, u"二"_s);
    const struct
    {
        const char *name;
        QString sn;
        bool tick;
        QStringList defaults; // zt_default of 100001, 100002, 100003
    } steps[] = {
        {"ticked", u"100002"_s, true, {u"0"_s, u"1"_s, u"0"_s}},
        {"another ticked", u"100003"_s, true, {u"0"_s, u"0"_s, u"1"_s}},
        {"the only default unticked", u"100003"_s, false, {u"1"_s, u"0"_s, u"0"_s}},
    };
    // The steps share state in order. Ticking one set clears the default of every other, and
    // unticking the only default gives it back to the built-in 100001.
    for (const auto &s : steps) {
        // Names the step in any failure inside the loop.
        SCOPED_TRACE(s.name);
        select(s.sn);
        ModalScript script({{u"TF_Ztgl_Modi"_s, [&](QWidget *w) {
                                 auto *e = qobject_cast<RecordEditor *>(w);
                                 EXPECT_EQ(e->windowTitle(), u"修改帐套"_s);
                                 EXPECT_EQ(e->text(u"tname"_s),
                                           s.sn == u"100002"_s ? u"分店"_s : u"仓库"_s);
                                 e->setChecked(u"chkDefault"_s, s.tick);
                                 if (s.tick)
                                     saveScreenshot(*e, u"TF_Ztgl_Modi"_s);
                                 QTest::keyClick(e->field(u"tname"_s), Qt::Key_F5);
                             }}});
        // The double click on a row modifies, as the button does.
        emit grid().rowDoubleClicked(grid().currentRow());
        EXPECT_TRUE(script.done());
        EXPECT_EQ(column(u"zt_default"_s), s.defaults);
        // The edited row is still current after the grid reloads.
        EXPECT_EQ(currentSn(), s.sn);
    }
    saveScreenshot(*m_window, u"TF_Ztgl"_s);
    // None of the steps raises a message.
    EXPECT_EQ(m_messages.texts(), QStringList());
}

TEST_F(ZtglWindowTest, DeleteShowsEachGuardThenAsksAndRemovesRowAndFile)
{
    addThroughEditor(u"分店"_s, {});
    addThroughEditor(u"仓库"_s, {});
    execCatalogue(u"update jxc_xtzt set zt_default = case when zt_sn='100002' then 1 else 0 end"_s);
    Session::state().curDbFileName = u"jxc_100003.db"_s;
    m_window->reload();

    const struct
    {
        QString sn;
        QString refusal;
    } guards[] = {
        {u"100002"_s, u"默认帐套不能删除！"_s},
        {u"100001"_s, u"系统内置帐套不能删除！"_s},
        {u"100003"_s, u"该帐套为当前正在使用帐套，不能删除！"_s},
    };
    // Each selected row meets a different guard: the default set, the built-in set, then the set
    // in use. All three refuse with their own text and delete nothing.
    for (const auto &g : guards) {
        m_messages.clear();
        select(g.sn);
        m_window->runAction(u"btn_Dele"_s);
        EXPECT_EQ(m_messages.texts(), QStringList{g.refusal}) << g.sn.toStdString();
    }
    EXPECT_EQ(grid().rowCount(), 3);

    // With the session back on `jxc.db`, set 100003 is no longer in use, so only the confirmation
    // stands in the way.
    Session::state().curDbFileName = u"jxc.db"_s;
    const QString file = AppPaths::dataFile(u"jxc_100003.db"_s);
    select(u"100003"_s);
    m_messages.clear();
    // Answering No shows the one confirmation box and keeps both the row and its file.
    m_messages.queue(Dialogs::Answer::No);
    m_window->runAction(u"btn_Dele"_s);
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown()[0].title, u"信息提醒"_s);
    EXPECT_EQ(m_messages.shown()[0].text,
              u"删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？"_s);
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(file));

    // Answering Yes removes the grid row and the set's file, and leaves the session's set open.
    m_messages.queue(Dialogs::Answer::Yes);
    m_window->runAction(u"btn_Dele"_s);
    EXPECT_EQ(column(u"zt_sn"_s), (QStringList{u"100001"_s, u"100002"_s}));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(Db::accountSet().isOpen());
}

TEST_F(ZtglWindowTest, BackupOfASelectedSetGoesIntoTheChosenFolder)
{
    addThroughEditor(u"分店"_s, u"新开的店"_s);
    const QString folder = home() + u"/帐套 备份"_s;
    QDir().mkpath(folder);
    // A copy 300 days old; finding it afterwards shows that this window does not prune.
    oldCopy(folder, u"分店20_01_01_00_00_00.DAT"_s, 300);
    select(u"100002"_s);

    // Two folder answers, used in order: first a folder that does not exist, then the real one.
    m_files.queue(home() + u"/没有的文件夹"_s);
    m_files.queue(folder);
    ModalScript script({{u"TF_Ztgl_BackUp"_s, [&](QWidget *w) {
                             auto *d = qobject_cast<TF_Ztgl_BackUp *>(w);
                             EXPECT_EQ(d->windowTitle(), u"帐套数据备份到文件"_s);
                             EXPECT_EQ(d->labName->text(), u"分店"_s);
                             EXPECT_EQ(d->labNote->text(), u"新开的店"_s);
                             EXPECT_TRUE(d->tPath->isReadOnly());
                             // F5 with no folder chosen gives the path-required message, and the
                             // browse that follows fills in the missing folder, whose backup
                             // fails.
                             QTest::keyClick(d, Qt::Key_F5);  // no folder yet
                             d->btnBack->click();             // a folder that is gone
                             d->btnOK->click();
                             // A failed backup keeps the dialog open for another try.
                             EXPECT_TRUE(d->isVisible());
                             d->btnBack->click();
                             EXPECT_EQ(d->tPath->text(), folder);
                             saveScreenshot(*d, u"TF_Ztgl_BackUp"_s);
                             d->btnOK->click();
                         }}});
    m_window->runAction(u"btnBackUp"_s);
    EXPECT_TRUE(script.done());
    // Each of the two browses asks with the same caption.
    EXPECT_EQ(m_files.captions(), (QStringList{u"选择备份目录"_s, u"选择备份目录"_s}));
    ASSERT_EQ(m_messages.texts().size(), 3);
    EXPECT_EQ(m_messages.texts()[0], pathRequired);
    EXPECT_TRUE(m_messages.texts()[1].startsWith(u"备份失败："_s)) << m_messages.texts()[1].toStdString();
    EXPECT_EQ(m_messages.texts()[2], backupDone);
    // The copy is of the selected set, and nothing old is pruned here.
    EXPECT_EQ(datFiles(folder),
              (QStringList{u"分店20_01_01_00_00_00.DAT"_s, u"分店26_12_12_10_00_00.DAT"_s}));
    // The copy holds the selected set's file, not the session's.
    EXPECT_EQ(dumpFile(folder + u"/分店26_12_12_10_00_00.DAT"_s),
              dumpFile(AppPaths::dataFile(u"jxc_100002.db"_s)));
}

TEST_F(ZtglWindowTest, RestoreRefusesTheSetInUseAndRestoresAnother)
{
    addThroughEditor(u"分店"_s, {});
    // The company name is set before the copy, so the copy carries it.
    exec(u"update jxc_company set c_name=?"_s, {u"总店的公司"_s});
    const QString folder = home() + u"/备份"_s;
    QDir().mkpath(folder);
    // The backup is of the live set under the name 总店; it is later restored into set 100002.
    const Backup::Copy good = Backup::copyDatabase(liveFile(), folder, u"总店"_s);
    ASSERT_TRUE(good.ok());
    const QString text = home() + u"/说明.txt"_s;
    // A text file that the restore must reject as not being a database.
    writeBytes(text, "not a database");

    // Set 100001 is the one the session uses, so its restore is refused with a pointer to the
    // system maintenance window, under its own title.
    select(u"100001"_s);
    m_window->runAction(u"btnRestore"_s);
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n"
                          u"打开“备份恢复数据”窗口进行恢复操作！"_s});
    EXPECT_EQ(m_messages.shown()[0].title, u"系统提示"_s);

    m_messages.clear();
    const QString other = AppPaths::dataFile(u"jxc_100002.db"_s);
    // The bytes before the restore prove that the rejected file leaves set 100002 untouched.
    const QByteArray otherBefore = bytes(other);
    select(u"100002"_s);
    // The answers go in order: the text file first, then the good backup.
    m_files.queue(text);
    m_files.queue(good.file);
    ModalScript script({{u"TF_Ztgl_Restore"_s, [&](QWidget *w) {
                             auto *d = qobject_cast<TF_Ztgl_Restore *>(w);
                             EXPECT_EQ(d->windowTitle(), u"从备份文件恢复帐套数据"_s);
                             EXPECT_EQ(d->labName->text(), u"分店"_s);
                             // OK with no file gives the restore path-required message; then the
                             // text file is refused as not a valid database while the dialog stays
                             // open.
                             d->btnOK->click();  // no file yet
                             d->btnBack->click();
                             d->btnOK->click();  // not a database
                             EXPECT_TRUE(d->isVisible());
                             EXPECT_EQ(bytes(other), otherBefore);
                             d->btnBack->click();
                             saveScreenshot(*d, u"TF_Ztgl_Restore"_s);
                             QTest::keyClick(d, Qt::Key_F5);
                         }}});
    m_window->runAction(u"btnRestore"_s);
    EXPECT_TRUE(script.done());
    ASSERT_EQ(m_messages.texts().size(), 3);
    EXPECT_EQ(m_messages.texts()[0], restorePathRequired);
    EXPECT_TRUE(m_messages.texts()[1].startsWith(u"恢复失败：不是有效的数据库文件："_s))
        << m_messages.texts()[1].toStdString();
    EXPECT_EQ(m_messages.texts()[2], restoreDone);
    // The restored file now dumps the same as the backup, and the session is still on `jxc.db`.
    EXPECT_EQ(dumpFile(other), dumpFile(good.file));
    EXPECT_EQ(QFileInfo(Db::accountSet().path()).fileName(), u"jxc.db"_s);
}

// ---- The backup windows of the current set -------------------------------------

class BackupWindowTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The main window gets the registry and is set as the startup main window; the tests then
        // look for its `TimerBackUp` after the forms save their settings.
        m_main = std::make_unique<TF_Main>();
        m_main->setFormRegistry(m_forms);
        Startup::setMainWindow(m_main.get());
        // The folder name holds a space, so every backup path in these tests contains one.
        m_folder = home() + u"/备份 目录"_s;
        QDir().mkpath(m_folder);
    }
    void TearDown() override
    {
        // The pointer is cleared before the window it points to is destroyed.
        Startup::setMainWindow(nullptr);
        m_main.reset();
        m_forms.clear();
        SessionTest::TearDown();
    }
    // Finds the timer by object name, and gives `nullptr` if there is none.
    QTimer *backupTimer() { return m_main->findChild<QTimer *>(u"TimerBackUp"_s); }

    FormRegistry m_forms;
    std::unique_ptr<TF_Main> m_main;
    QString m_folder;
};

TEST_F(BackupWindowTest, BrowseButtonsShowTheirDotsInEverySkin)
{
    // Installs the shipped files so that `Skins::names` has skins to apply.
    AppPaths::installShipped(u":/shipped"_s);
    TF_Backup f;
    f.formActivate();
    f.show();
    for (const QString &skin : Skins::names()) {
        Skins::apply(skin);
        for (QPushButton *browse : {f.btnBack, f.btnRestore}) {
            // Polishing first makes the skin's style sheet apply before the contents rect is
            // measured.
            browse->ensurePolished();
            QStyleOptionButton option;
            option.initFrom(browse);
            option.rect = QRect(QPoint(), browse->size());
            option.text = browse->text();
            // The room left for text inside the button's frame, which must be at least as wide as
            // "..." in the button's own font.
            const QRect room =
                browse->style()->subElementRect(QStyle::SE_PushButtonContents, &option, browse);
            EXPECT_GE(room.width(), browse->fontMetrics().horizontalAdvance(u"..."_s))
                << skin.toStdString() << ' ' << browse->objectName().toStdString();
        }
        if (skin == u"DarkRoom"_s)
            saveScreenshot(f, u"TF_Backup_browse_DarkRoom"_s);
    }
    // Resets the application-wide style sheet and palette so that later tests do not run under the
    // last skin.
    qApp->setStyleSheet(QString());
    qApp->setPalette(qApp->style()->standardPalette());
}

// The restore's file dialogs start where the backups are and offer them
// first: in the backup folder of the settings until the operator has taken
// a backup file from a folder of his own, then in that folder.
TEST_F(BackupWindowTest, TheRestoreDialogsStartInTheBackupFolderWithBackupFilesFirst)
{
    const QString elsewhere = home() + u"/别处"_s;
    QDir().mkpath(elsewhere);
    // Where a dialog starts for a key with nothing remembered; that is the start expected when the
    // settings folder is missing or absent.
    const QString fallback = Dialogs::startPath(u"none yet"_s, {});
    TF_Backup backup;
    backup.formActivate();
    TF_Ztgl_Restore restore;
    // Binds the restore window to set 分店 and its file `jxc_100002.db`.
    restore.setAccountSet(u"分店"_s, {}, u"jxc_100002.db"_s);
    restore.formActivate();
    const struct
    {
        const char *name;
        QPushButton *browse;
        QLineEdit *file;
    } dialogs[] = {
        {"TF_Backup", backup.btnRestore, backup.tPath1},
        {"TF_Ztgl_Restore", restore.btnBack, restore.tPath},
    };
    // Where the dialog starts after the settings' folder was set as given
    // ("" for no settings row), with the remembered folders as they are.
    const auto startWith = [this](QPushButton *browse, const std::optional<QString> &folder) {
        // Stores a settings row with the given folder, or deletes the row, before the browse.
        if (folder)
            storeBackup({0, 1, 7, *folder, 0});
        else
            exec(u"delete from jxc_backup"_s);
        // An empty answer cancels the dialog, so the file field stays empty; the start folder is
        // read from the last request.
        m_files.queue(QString());
        browse->click();
        EXPECT_TRUE(m_files.allAnswered());
        const Dialogs::FileRequest request = m_files.requests().last();
        EXPECT_EQ(request.kind, Dialogs::FileRequest::Kind::Open);
        EXPECT_EQ(request.filter, u"备份文件 (*.DAT);;所有文件 (*)"_s);
        return request.start;
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.name);
        // Removing the remembered folders lets the second window start as fresh as the first.
        QFile::remove(AppPaths::path(u"folders.ini"_s));
        EXPECT_EQ(startWith(d.browse, m_folder), m_folder);
        // No folder to start in: the dialog's own start.
        EXPECT_EQ(startWith(d.browse, home() + u"/不在了"_s), fallback);
        EXPECT_EQ(startWith(d.browse, std::nullopt), fallback);
        EXPECT_EQ(d.file->text(), QString());

        // A backup file taken from a folder of his own is remembered.
        storeBackup({0, 1, 7, m_folder, 0});
        // A file picked outside the settings folder is remembered, so the next start is that
        // folder even though the settings still name `m_folder`.
        m_files.queue(elsewhere + u"/总店.DAT"_s);
        d.browse->click();
        EXPECT_EQ(d.file->text(), elsewhere + u"/总店.DAT"_s);
        d.file->clear();
        EXPECT_EQ(startWith(d.browse, m_folder), elsewhere);
    }
}

TEST_F(BackupWindowTest, SavingTheSettingsSwitchesTheTimerAtOnceAndPrunes)
{
    // Copies 72 and 7 days old. With 10 days kept, the 72-day copy goes and the 7-day one stays,
    // whichever set each belongs to.
    oldCopy(m_folder, u"总店26_10_01_10_00_00.DAT"_s, 72);
    oldCopy(m_folder, u"分店26_12_05_10_00_00.DAT"_s, 7);
    TF_Backup f;
    f.formActivate();
    f.show();
    EXPECT_EQ(f.windowTitle(), u"备份/恢复数据库"_s);
    EXPECT_EQ(f.cxPage->tabText(0), u"备份数据"_s);
    EXPECT_EQ(f.cxPage->tabText(1), u"恢复数据"_s);
    // A fresh form: empty path, automatic backup off with the hours disabled, 7 days kept, and the
    // timer stopped.
    EXPECT_EQ(f.tPath->text(), QString());
    EXPECT_FALSE(f.chkAuto->isChecked());
    EXPECT_FALSE(f.tsj->isEnabled());
    EXPECT_EQ(f.comDays->currentText(), u"7"_s);
    EXPECT_FALSE(backupTimer()->isActive());

    f.tPath->setText(u"  "_s + m_folder + u" "_s);
    f.chkAuto->click();
    EXPECT_TRUE(f.tsj->isEnabled());
    f.tsj->setValue(3);
    f.comDays->setCurrentText(u"10"_s);
    f.chkExit->click();
    saveScreenshot(f, u"TF_Backup"_s);
    // F5 saves the settings, backs up and prunes in one go.
    QTest::keyClick(f.tPath, Qt::Key_F5);

    EXPECT_EQ(m_messages.texts(), QStringList{backupDone});
    EXPECT_EQ(storedBackup(), (StoredBackup{1, 3, 10, m_folder, 1}));
    EXPECT_EQ(Session::state().backupAuto, u"1"_s);
    EXPECT_EQ(Session::state().backupIntervalHours, 3);
    EXPECT_EQ(Session::state().backupOnExit, u"1"_s);
    EXPECT_TRUE(backupTimer()->isActive());
    // Three hours: 3 × 3,600,000 ms = 10,800,000 ms.
    EXPECT_EQ(backupTimer()->interval(), 3 * 3'600'000);
    // Copies older than the days kept go, whichever set they are of.
    EXPECT_EQ(datFiles(m_folder),
              (QStringList{u"分店26_12_05_10_00_00.DAT"_s, u"总店26_12_12_10_00_00.DAT"_s}));
    // The bar ends at 100 and the window stays open.
    EXPECT_EQ(f.progressBar->value(), 100);
    EXPECT_TRUE(f.isVisible());

    // Automatic backup switched off stops the timer at once.
    m_messages.clear();
    f.chkAuto->click();
    EXPECT_FALSE(f.tsj->isEnabled());
    // Saving again with automatic backup off stops the timer at once.
    f.btnOK->click();
    EXPECT_EQ(m_messages.texts(), QStringList{backupDone});
    EXPECT_EQ(Session::state().backupAuto, u"0"_s);
    EXPECT_FALSE(backupTimer()->isActive());

    // The next opening shows what is stored.
    f.close();
    f.formActivate();
    EXPECT_EQ(f.tPath->text(), m_folder);
    EXPECT_FALSE(f.chkAuto->isChecked());
    EXPECT_TRUE(f.chkExit->isChecked());
    EXPECT_EQ(f.tsj->value(), 3);
    EXPECT_EQ(f.comDays->currentText(), u"10"_s);
    EXPECT_EQ(f.progressBar->value(), 0);
}

TEST_F(BackupWindowTest, TheBackupPageStoresTheSettingsBeforeCheckingTheFolder)
{
    // A folder of more than 128 characters, that exists.
    QString longFolder = home();
    // Each segment adds eight characters. From a home of 40 characters, eleven segments reach
    // exactly 128 and a twelfth gives 136.
    while (longFolder.size() <= 128)
        longFolder += u"/很长的备份路径"_s;
    ASSERT_TRUE(QDir().mkpath(longFolder));
    ASSERT_GT(longFolder.size(), 128);
    const QString gone = home() + u"/不存在"_s;

    // The settings are stored before the folder is checked. A missing folder keeps its path in the
    // row but copies nothing; a path too long is stored empty, yet the copy is still made there.
    const struct
    {
        const char *name;
        QString path;
        QString message;
        std::optional<StoredBackup> stored;
        bool copied;
    } cases[] = {
        {"no path", u"  "_s, pathRequired, std::nullopt, false},
        {"a folder that does not exist", gone, u"备份失败，文件夹不存在！"_s,
         StoredBackup{1, 2, 5, gone, 0}, false},
        {"a folder too long to store", longFolder, backupDone, StoredBackup{1, 2, 5, {}, 0},
         true},
    };
    // One form serves every case, and `formActivate` reloads it each time.
    TF_Backup f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no settings row, so `nullopt` means nothing was stored.
        exec(u"delete from jxc_backup"_s);
        m_messages.clear();
        f.formActivate();
        f.tPath->setText(c.path);
        f.chkAuto->setChecked(true);
        f.tsj->setValue(2);
        f.comDays->setCurrentText(u"5"_s);
        f.btnOKClick();
        EXPECT_EQ(m_messages.texts(), QStringList{c.message});
        EXPECT_EQ(storedBackup(), c.stored);
        // The timer is checked only when a row was stored, since each case ticks automatic backup.
        if (c.stored) {
            EXPECT_TRUE(backupTimer()->isActive());
        }
        EXPECT_EQ(datFiles(c.path.trimmed()).size(), c.copied ? 1 : 0);
    }

    // A stored number of days the list does not offer shows (and saves) 7.
    storeBackup({0, 0, 0, m_folder, 1});
    f.formActivate();
    EXPECT_EQ(f.comDays->currentText(), u"7"_s);
    EXPECT_EQ(f.tsj->value(), 1);
    f.btnOKClick();
    EXPECT_EQ(storedBackup(), (StoredBackup{0, 1, 7, m_folder, 1}));
}

TEST_F(BackupWindowTest, TheRestorePageReplacesTheSetInUseAndLoadsItsSettings)
{
    // The backup holds a company name and automatic backup every 2 hours.
    exec(u"update jxc_company set c_name=?"_s, {u"备份时的公司"_s});
    // The backup is taken with automatic backup every 2 hours and the first company name; then the
    // live set changes both.
    storeBackup({1, 2, 7, m_folder, 0});
    const Backup::Copy good = Backup::copyDatabase(liveFile(), m_folder, u"总店"_s);
    ASSERT_TRUE(good.ok());
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});
    storeBackup({0, 1, 7, m_folder, 0});
    // Loads the changed settings into the session and the timer, so the restore's effect on them
    // can be seen.
    Session::loadSettings();
    m_main->applyBackupTimer();
    ASSERT_FALSE(backupTimer()->isActive());
    // The bad file ends in `.DAT`, like a real backup.
    const QString text = home() + u"/说明.DAT"_s;
    writeBytes(text, "not a database");

    TF_Backup f;
    f.formActivate();
    f.show();
    f.cxPage->setCurrentIndex(1);
    // OK on the restore page with no file gives the restore path-required message.
    f.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList{restorePathRequired});

    m_messages.clear();
    const QString liveBefore = TestDb::dump(Db::accountSet());
    m_files.queue(text);
    f.btnRestore->click();
    EXPECT_EQ(f.tPath1->text(), text);
    f.btnOKClick();
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts()[0].startsWith(u"恢复失败："_s));
    // The failed restore leaves the live set exactly as it was.
    EXPECT_EQ(TestDb::dump(Db::accountSet()), liveBefore);

    // Turning to the page again starts it afresh.
    f.cxPage->setCurrentIndex(0);
    f.cxPage->setCurrentIndex(1);
    EXPECT_EQ(f.tPath1->text(), QString());

    m_messages.clear();
    f.tPath1->setText(good.file);
    saveScreenshot(f, u"TF_Backup_restore"_s);
    QTest::keyClick(f.tPath1, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{restoreDone});
    EXPECT_EQ(f.progressBar1->value(), 100);
    EXPECT_EQ(Db::getSqlValue(u"select c_name from jxc_company"_s), u"备份时的公司"_s);
    // After the restore the version field holds the latest schema version.
    EXPECT_EQ(Db::getSqlValue(u"select cs_employdate from jxc_xtcs"_s), Schema::latestVersion);
    // The restored file's settings take over: automatic backup is on and the timer runs every 2 ×
    // 3,600,000 ms.
    EXPECT_EQ(Session::state().backupAuto, u"1"_s);
    EXPECT_TRUE(backupTimer()->isActive());
    EXPECT_EQ(backupTimer()->interval(), 2 * 3'600'000);
    // The session goes on in the restored file.
    exec(u"update jxc_company set c_name=?"_s, {u"恢复后"_s});
    EXPECT_EQ(Db::getSqlValue(u"select c_name from jxc_company"_s), u"恢复后"_s);
}

TEST_F(BackupWindowTest, ARestoreOfTheSetInUseElsewhereIsRefusedInItsOwnWords)
{
    const Backup::Copy good = Backup::copyDatabase(liveFile(), m_folder, u"总店"_s);
    ASSERT_TRUE(good.ok());
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});
    // Another copy of the program on this machine has the set open.
    Db::Connection other(u"other program"_s);
    other.open(liveFile());
    Db::getSqlValue(other, u"select count(*) from jxc_log"_s);
    const QString liveBefore = TestDb::dump(Db::accountSet());

    TF_Backup f;
    f.formActivate();
    f.show();
    f.cxPage->setCurrentIndex(1);
    f.tPath1->setText(good.file);
    f.btnOKClick();
    // The restore is refused with its own message, and the live set keeps both its data and its
    // company name.
    EXPECT_EQ(m_messages.texts(), QStringList{u"该帐套正在被其他程序使用，不能恢复！"_s});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), liveBefore);
    EXPECT_EQ(Db::getSqlValue(u"select c_name from jxc_company"_s), u"现在的公司"_s);
}

TEST_F(BackupWindowTest, TheExplanationPanelClosesBeforeTheWindow)
{
    TF_Backup f;
    f.formActivate();
    f.show();
    EXPECT_FALSE(f.RzPanel_Msg->isVisible());
    // Clicking the image shows the explanation panel.
    f.Image1->click();
    EXPECT_TRUE(f.RzPanel_Msg->isVisible());
    const QLabel *text = f.RzPanel_Msg->findChild<QLabel *>(u"labMsg"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(u"          自动进行备份的“时间间隔”"_s));
    saveScreenshot(f, u"TF_Backup_explanation"_s);
    // The first Escape closes only the panel; the second closes the window.
    QTest::keyClick(f.tPath, Qt::Key_Escape);
    EXPECT_FALSE(f.RzPanel_Msg->isVisible());
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.tPath, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(BackupWindowTest, TheGuidesBackupKeepsTheAutomaticSettings)
{
    const QString newFolder = home() + u"/新的 备份"_s;
    QDir().mkpath(newFolder);
    // A copy 300 days old, which this guide's backup leaves in place.
    oldCopy(newFolder, u"总店20_01_01_00_00_00.DAT"_s, 300);
    // The guide sets only the folder and backup-on-exit. Automatic settings that are already
    // stored are kept along with the timer; with no row, the defaults 0, 1 and 7 are stored and
    // the timer stays off.
    const struct
    {
        const char *name;
        std::optional<StoredBackup> before;
        StoredBackup after;
        bool timer;
    } cases[] = {
        {"automatic backup set", StoredBackup{1, 5, 10, m_folder, 0},
         StoredBackup{1, 5, 10, newFolder, 1}, true},
        {"no settings yet", std::nullopt, StoredBackup{0, 1, 7, newFolder, 1}, false},
    };
    TF_Backup2 f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"delete from jxc_backup"_s);
        if (c.before)
            storeBackup(*c.before);
        // Brings the session and the timer in line with each case's row before the form opens.
        Session::loadSettings();
        m_main->applyBackupTimer();
        m_messages.clear();

        f.formActivate();
        f.show();
        EXPECT_EQ(f.tPath->text(), c.before ? c.before->path : QString());
        EXPECT_FALSE(f.chkExit->isChecked());
        m_files.queue(newFolder);
        f.btnBack->click();
        f.chkExit->click();
        if (c.before)
            saveScreenshot(f, u"TF_Backup2"_s);
        QTest::keyClick(f.tPath, Qt::Key_F5);

        EXPECT_EQ(m_messages.texts(), QStringList{backupDone});
        EXPECT_EQ(storedBackup(), c.after);
        EXPECT_EQ(Session::state().backupOnExit, u"1"_s);
        EXPECT_EQ(backupTimer()->isActive(), c.timer);
        EXPECT_TRUE(f.isVisible());
        f.close();
    }
    // One copy (the same second twice), and the old one is not pruned.
    EXPECT_EQ(datFiles(newFolder),
              (QStringList{u"总店20_01_01_00_00_00.DAT"_s, u"总店26_12_12_10_00_00.DAT"_s}));

    // A folder that is gone is reported as a failed backup.
    m_messages.clear();
    // A folder that does not exist gives a failure message, and an empty path gives the
    // path-required message.
    f.formActivate();
    f.tPath->setText(home() + u"/不存在"_s);
    f.btnOKClick();
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts()[0].startsWith(u"备份失败："_s));
    f.tPath->clear();
    f.btnOKClick();
    EXPECT_EQ(m_messages.texts().last(), pathRequired);
}

TEST_F(BackupWindowTest, TheWindowsAreRegisteredUnderTheirCommandKeys)
{
    // Registers the admin forms in the global registry and finds each under its key; clearing
    // afterwards keeps them out of other tests.
    Shell::registerAdminForms();
    FormRegistry &forms = FormRegistry::instance();
    EXPECT_NE(forms.form<TF_Ztgl>(u"TF_Ztgl"_s), nullptr);
    EXPECT_NE(forms.form<TF_Backup>(u"TF_Backup"_s), nullptr);
    EXPECT_NE(forms.form<TF_Backup2>(u"TF_Backup2"_s), nullptr);
    forms.clear();
}

} // namespace
