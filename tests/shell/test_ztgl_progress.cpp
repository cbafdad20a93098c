// Backups and restores of a set of some size: the copy runs beside the GUI
// thread, whose events go on (timers fire, the session commits), and the
// progress moves through the values between 0 and 100.
#include "test_ztgl_support.h"

#include "backupwork.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "services/backup.h"
#include "tf_backup.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

using namespace Qt::Literals::StringLiterals;
using namespace ZtglTest;

namespace {

// Stops the work at the `atStep`th passing of a named step (the copy's steps
// by default) until the GUI thread has opened the gate: the work goes on
// only if the event loop runs meanwhile.
class StepGate
{
public:
    explicit StepGate(int atStep, const char *name = "copy-step")
    {
        Db::setFileStepHook([this, atStep, name](const char *step) {
            if (qstrcmp(step, name) != 0 || m_steps.fetch_add(1) != atStep)
                return;
            m_reached.release();
            m_opened = m_open.tryAcquire(1, 20000);
        });
    }
    ~StepGate() { Db::setFileStepHook({}); }

    // True once, on the GUI thread, when the copy waits at the gate.
    bool reached() { return m_reached.tryAcquire(); }
    void open() { m_open.release(); }
    bool opened() const { return m_opened; }
    int steps() const { return m_steps; }

private:
    QSemaphore m_reached;
    QSemaphore m_open;
    std::atomic<int> m_steps{0};
    std::atomic<bool> m_opened{false};
};

class ProgressTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_folder = home() + u"/备份 目录"_s;
        QDir().mkpath(m_folder);
        // About 1.6 MB: some thirty steps of the copy.
        exec(u"create table filler (b blob)"_s);
        exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
             "insert into filler select randomblob(4000) from n"_s);
        writeLog(u"之前"_s);
    }

    static void writeLog(const QString &note)
    {
        Db::Tx tx;
        Session::writeLog(note);
        tx.commit();
    }
    static QStringList logNotesOf(const QString &file)
    {
        Db::Connection copy(u"progress-check"_s);
        copy.open(file);
        QStringList notes;
        for (const Db::Row &r : Db::openQuerySelect(copy, u"select log_note from jxc_log"_s))
            notes << r.text(u"log_note"_s);
        copy.close();
        return notes;
    }
    static QList<int> between(const QList<int> &values)
    {
        QSet<int> inner;
        for (int v : values)
            if (v > 0 && v < 100)
                inner.insert(v);
        QList<int> sorted(inner.cbegin(), inner.cend());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    QString m_folder;
};

TEST_F(ProgressTest, TheBackupWindowsBarMovesWhileItsEventsRunAndTheSessionCommits)
{
    TF_Backup f;
    f.formActivate();
    f.show();
    f.tPath->setText(m_folder);
    QList<int> values;
    QObject::connect(f.progressBar, &QProgressBar::valueChanged, [&values](int v) { values << v; });

    // A timer of the window's thread: while the copy waits at the gate it
    // commits on the session's connection, tries the OK button again, and
    // opens the gate.
    StepGate gate(10);
    int ticksWhileBusy = 0;
    bool committed = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (LongWork::busy())
            ++ticksWhileBusy;
        if (!gate.reached())
            return;
        writeLog(u"复制中"_s);
        committed = true;
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        saveScreenshot(f, u"TF_Backup_progress"_s);
        gate.open();
    });
    tick.start(1);

    f.btnOK->click();
    tick.stop();

    EXPECT_TRUE(committed);
    EXPECT_TRUE(gate.opened());
    EXPECT_GT(gate.steps(), 20);
    EXPECT_GT(ticksWhileBusy, 0);
    EXPECT_FALSE(LongWork::busy());
    // One backup: the click during the copy was held back.
    EXPECT_EQ(m_messages.texts(), QStringList{u"备份完成！"_s});
    const QStringList files = datFiles(m_folder);
    ASSERT_EQ(files, QStringList{u"总店26_12_12_10_00_00.DAT"_s});
    EXPECT_GE(between(values).size(), 3) << values.size();
    EXPECT_EQ(f.progressBar->value(), 100);
    // The set as it was when the copy began.
    const QStringList notes = logNotesOf(m_folder + u'/' + files.first());
    EXPECT_TRUE(notes.contains(u"之前"_s));
    EXPECT_FALSE(notes.contains(u"复制中"_s));
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log where log_note='复制中'"_s), u"1"_s);
}

TEST_F(ProgressTest, TheAutomaticBackupShowsItsProgressInADialogThatGoesWhenItEnds)
{
    exec(u"delete from jxc_backup"_s);
    exec(u"insert into jxc_backup (back_auto, back_sj, back_days, back_path, back_exit) "
         "values (1, 1, 7, ?, 1)"_s,
         {m_folder});

    StepGate gate(10);
    QList<int> values;
    QString label;
    bool cancellable = true;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!gate.reached())
            return;
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            label = dialog->labelText();
            cancellable = dialog->findChild<QPushButton *>() != nullptr;
            values << dialog->value();
            if (auto *bar = dialog->findChild<QProgressBar *>())
                QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values << v; });
            saveScreenshot(*dialog, u"backup_progress_dialog"_s);
        }
        gate.open();
    });
    tick.start(1);

    BackupWork::automaticBackup(nullptr);
    tick.stop();

    EXPECT_TRUE(gate.opened());
    EXPECT_EQ(label, BackupWork::Texts::backingUp);
    EXPECT_FALSE(cancellable);
    EXPECT_GE(between(values).size(), 3) << values.size();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(datFiles(m_folder), QStringList{u"总店26_12_12_10_00_00.DAT"_s});
}

TEST_F(ProgressTest, TheRestorePagesBarIsBusyWhileTheFileIsCheckedThenMoves)
{
    const Backup::Copy backup = Backup::copyDatabase(liveFile(), m_folder, u"总店"_s);
    ASSERT_TRUE(backup.ok());
    writeLog(u"备份之后"_s);

    TF_Backup f;
    f.formActivate();
    f.show();
    f.cxPage->setCurrentIndex(1);
    f.tPath1->setText(backup.file);
    QList<int> values;
    QObject::connect(f.progressBar1, &QProgressBar::valueChanged, [&](int v) { values << v; });
    // Held once the file is checked: the bar has been busy since the
    // restore began and has not moved yet.
    StepGate gate(0, "restore-checked");
    bool busyBar = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!gate.reached())
            return;
        busyBar = f.progressBar1->maximum() == 0;
        saveScreenshot(f, u"TF_Backup_restore_checking"_s);
        gate.open();
    });
    tick.start(1);

    f.btnOK->click();
    tick.stop();

    EXPECT_TRUE(gate.opened());
    EXPECT_EQ(m_messages.texts(), QStringList{u"恢复完成！"_s});
    EXPECT_TRUE(busyBar);
    EXPECT_GE(between(values).size(), 3) << values.size();
    EXPECT_EQ(f.progressBar1->maximum(), 100);
    EXPECT_EQ(f.progressBar1->value(), 100);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log where log_note='备份之后'"_s), u"0"_s);
}

// An upgrade or a clearing runs on the worker's own connection to the set;
// the session reads what it committed, and nothing of what failed.
TEST_F(ProgressTest, ACommandOnTheSetsFileRunsOnTheWorkersConnection)
{
    Db::Connection *const session = &Db::accountSet();
    const auto rename = [session](const QString &name, bool fail) {
        return [session, name, fail](Db::Connection &connection) {
            // The worker's own connection, which the routines it calls use too.
            EXPECT_NE(QThread::currentThread(), qApp->thread());
            EXPECT_NE(&connection, session);
            EXPECT_EQ(&Db::accountSet(), &connection);
            Db::Tx tx(connection);
            Db::execSql(connection, u"update jxc_company set c_name=?"_s, {name});
            if (fail)
                throw DbError(DbError::Kind::Open, u"test"_s, u"坏了"_s);
            tx.commit();
        };
    };
    LongWork::runOnAccountSet(nullptr, BackupWork::Texts::clearing, rename(u"工作线程"_s, false));
    EXPECT_EQ(Db::getSqlValue(u"select c_name from jxc_company"_s), u"工作线程"_s);
    EXPECT_THROW(LongWork::runOnAccountSet(nullptr, BackupWork::Texts::clearing,
                                          rename(u"失败"_s, true)),
                 DbError);
    EXPECT_EQ(Db::getSqlValue(u"select c_name from jxc_company"_s), u"工作线程"_s);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgressTest, WhatTheWorkThrowsReachesTheCallerAndTheBarIsLeftUsable)
{
    QProgressBar bar;
    EXPECT_THROW(LongWork::runWork(nullptr, {}, &bar,
                                     [](const Db::Progress &progress) {
                                         progress(0, 0);
                                         throw DbError(DbError::Kind::Open, u"test"_s, u"坏了"_s);
                                     }),
                 DbError);
    EXPECT_FALSE(LongWork::busy());
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
