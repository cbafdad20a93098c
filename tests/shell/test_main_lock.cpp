// The main window's screen lock, as it shows over the program, and the exit
// question, whose default answer is No.
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "qtdialogs.h"
#include "services/session.h"
#include "services/users.h"
#include "tf_main.h"
#include "tf_xtsd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

class LockAndExitTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        signInAsAdmin();
        m_main = std::make_unique<TF_Main>();
        m_main->setFormRegistry(m_forms);
        m_forms.setOwner(m_main.get());
        m_forms.add<TF_Xtsd>(u"TF_Xtsd"_s);
    }

    // An ASSERT that ends the second test early leaves its local QtMessages installed after it is
    // gone, so m_messages is put back first, before the main window is destroyed while the
    // registry it was given is still filled.
    void TearDown() override
    {
        Dialogs::setMessages(&m_messages);
        m_main.reset();
        m_forms.clear();
        AccountSetTest::TearDown();
    }

    // Presses F2 in the main window and runs `whileLocked` once the lock
    // shows; the lock must be gone when F2 returns.
    void lockAndRun(const std::function<void(TF_Xtsd &)> &whileLocked)
    {
        // Stays false if F2 shows no modal window, because the timer then never fires inside the
        // key press.
        bool ran = false;
        // A zero-delay timer fires in the first event loop that runs, which is the lock's modal
        // loop opened by F2, so the callback finds the lock as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *lock = qobject_cast<TF_Xtsd *>(QApplication::activeModalWidget());
            if (!lock) {
                ADD_FAILURE() << "the lock did not show";
                return;
            }
            ran = true;
            whileLocked(*lock);
            // Accepting ends the modal loop so that the key press below returns instead of hanging
            // the test.
            if (lock->isVisible()) {
                ADD_FAILURE() << "the lock is still up";
                lock->accept();
            }
        });
        // Returns only after the lock's modal loop has ended, so `ran` is final on the next line.
        QTest::keyClick(m_main.get(), Qt::Key_F2);
        EXPECT_TRUE(ran);
    }

    // The colours of a window's picture: one colour when nothing of it can
    // be read.
    static QSet<QRgb> colours(QWidget &window)
    {
        // Every pixel goes into the set, so a 320x120 window painted wholly in the cover colour
        // yields a set of exactly one entry.
        const QImage image = window.grab().toImage();
        QSet<QRgb> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found.insert(image.pixel(x, y));
        return found;
    }

    FormRegistry m_forms;
    std::unique_ptr<TF_Main> m_main;
};

TEST_F(LockAndExitTest, TheLockCoversEveryWindowUntilTheOperatorsPasswordOpensIt)
{
    {
        // Stores a known password for admin and commits it before the main window starts, so the
        // lock's password check in this test has something to match.
        Db::Tx tx;
        Db::execSql(u"update jxc_admin set a_pwd=? where a_name='admin'"_s,
                    {Users::storedPassword(u"锁.1"_s)});
        tx.commit();
    }
    m_main->activate();
    m_main->refreshLoginPanes();
    m_main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    // Another window of the program that is open beside the main window.
    QDialog other;
    other.setWindowTitle(u"应收款管理"_s);
    // The layout passes the label to the dialog, which then owns it; its figures are what the
    // cover must hide.
    auto *figures = new QLabel(u"客户 学校 欠款 1,234.50"_s);
    (new QVBoxLayout(&other))->addWidget(figures);
    other.resize(320, 120);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Kept so the window can be compared pixel for pixel once the lock is gone.
    const QImage otherBefore = other.grab().toImage();
    // Without varied colours before locking, the one-colour checks below would prove nothing.
    ASSERT_GT(colours(*m_main).size(), 1);

    const QRgb cover = TF_Xtsd::coverColour().rgb();
    lockAndRun([&](TF_Xtsd &lock) {
        EXPECT_EQ(lock.size(), QSize(504, 294));
        EXPECT_TRUE(lock.windowFlags().testFlag(Qt::FramelessWindowHint));
        ASSERT_NE(lock.windowHandle(), nullptr);
        EXPECT_TRUE(lock.windowHandle()->flags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(lock.lAdmin->text(), u"admin"_s);

        // Nothing of the books shows: each window is one colour.
        EXPECT_EQ(colours(*m_main), QSet<QRgb>{cover});
        EXPECT_EQ(colours(other), QSet<QRgb>{cover});
        {
            // The lock is drawn at its frame position relative to the main window; a lock at
            // (400,300) over a main window at (100,100) lands at (300,200) in the picture.
            QImage picture = m_main->grab().toImage();
            QPainter p(&picture);
            p.drawPixmap(lock.frameGeometry().topLeft() - m_main->geometry().topLeft(),
                         lock.grab());
            p.end();
            QLabel shown;
            shown.setPixmap(QPixmap::fromImage(picture));
            shown.resize(picture.size());
            saveScreenshot(shown, u"lock_over_main"_s);
        }

        // Esc, the close command (Alt+F4) and a wrong password leave it up,
        // and the windows covered.
        QTest::keyClick(lock.tpwd, Qt::Key_Escape);
        EXPECT_TRUE(lock.isVisible());
        // A bare close event stands for the window manager's close command; the lock must ignore
        // it.
        QCloseEvent altF4;
        QApplication::sendEvent(&lock, &altF4);
        EXPECT_TRUE(lock.isVisible());
        // close() returns false when the widget refuses the close.
        EXPECT_FALSE(lock.close());
        // A near miss: the stored password with its last character removed.
        lock.tpwd->setText(u"锁."_s);
        lock.btnOK->click();
        EXPECT_TRUE(lock.isVisible());
        // Exactly one message, the wrong-password text, is expected in the recorder.
        EXPECT_EQ(m_messages.texts(), QStringList{u"用户密码错误，请重新输入！"_s});
        EXPECT_EQ(colours(*m_main), QSet<QRgb>{cover});
        EXPECT_EQ(colours(other), QSet<QRgb>{cover});

        // The test expects the leading space to be ignored and F5 to confirm the entry like the OK
        // button.
        lock.tpwd->setText(u" 锁.1"_s);
        QTest::keyClick(lock.tpwd, Qt::Key_F5);
        EXPECT_FALSE(lock.isVisible());
    });

    // As they were.
    EXPECT_EQ(m_main->findChildren<QWidget *>(u"lockCover"_s), QList<QWidget *>());
    EXPECT_EQ(other.findChildren<QWidget *>(u"lockCover"_s), QList<QWidget *>());
    // The other window must look exactly as before locking, with no trace of the cover.
    EXPECT_EQ(other.grab().toImage(), otherBefore);
    EXPECT_GT(colours(*m_main).size(), 1);
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_TRUE(other.isVisible());

    // A window resized while locked stays covered; the next lock covers
    // anew.
    lockAndRun([&](TF_Xtsd &lock) {
        other.resize(400, 200);
        // Lets the resize be handled before the window is grabbed.
        QApplication::processEvents();
        EXPECT_EQ(colours(other), QSet<QRgb>{cover});
        lock.tpwd->setText(u"锁.1"_s);
        lock.btnOK->click();
    });
    // The second unlock removes the cover again, so the resized window shows its content.
    EXPECT_GT(colours(other).size(), 1);
}

TEST_F(LockAndExitTest, TheExitQuestionDefaultsToNo)
{
    // What the main window asks.
    m_messages.queue(Dialogs::Answer::No);
    // Answering No refuses the close, so close() returns false and nothing is torn down.
    EXPECT_FALSE(m_main->close());
    ASSERT_EQ(m_messages.shown().size(), 1);
    const Dialogs::Shown &asked = m_messages.shown().at(0);
    EXPECT_EQ(asked.text, u"是否要退出系统？"_s);
    EXPECT_EQ(asked.title, u"信息提醒"_s);
    EXPECT_EQ(asked.kind, Dialogs::Shown::Kind::Question);
    EXPECT_EQ(asked.defaultAnswer, Dialogs::Answer::No);

    // The desktop box: 是 and 否, 否 focused and default; Enter and Esc
    // both answer it, and the program goes on.
    QtMessages desktop;
    // Real message boxes are shown from here on, so the keys below reach an actual QMessageBox.
    Dialogs::setMessages(&desktop);
    m_main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    // Enter presses the focused default button, No, and Esc must also answer No; both leave the
    // program running.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Esc");
        bool seen = false;
        QTimer::singleShot(0, [&seen, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no question shown";
                return;
            }
            seen = true;
            EXPECT_EQ(box->text(), u"是否要退出系统？"_s);
            EXPECT_EQ(box->windowTitle(), u"信息提醒"_s);
            QAbstractButton *no = box->button(QMessageBox::No);
            ASSERT_NE(no, nullptr);
            EXPECT_EQ(no->text(), u"否"_s);
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), u"是"_s);
            EXPECT_EQ(box->defaultButton(), no);
            EXPECT_EQ(box->focusWidget(), no);
            QTest::keyClick(box->focusWidget(), key);
            if (box->isVisible()) {
                ADD_FAILURE() << "the key did not answer";
                // Rejecting ends the box's modal loop so close() can return.
                box->reject();
            }
        });
        // The box opens in a modal loop inside close(), where the timer above fires.
        EXPECT_FALSE(m_main->close());
        EXPECT_TRUE(seen);
        EXPECT_TRUE(m_main->isVisible());
    }
    Dialogs::setMessages(&m_messages);
    // No exit entry is logged since every exit was refused; the count comes back as the text "0".
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log where log_note='退出系统'"_s), u"0"_s);
}

} // namespace
