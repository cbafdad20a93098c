#pragma once

#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Message boxes that take the keyboard as real ones do, answered and
// recorded by a scripted service: each box is a modal window over the
// active one, closed as soon as it is active, after which the window under
// it is active again. The control that had the focus thus loses it to the
// box and gets it back by window activation, as around a real box, which a
// scripted service alone never shows.
class WindowedMessages : public Dialogs::MessageService
{
public:
    explicit WindowedMessages(Dialogs::ScriptedMessages &script) : m_script(script) {}

    void information(const QString &text, const QString &title) override
    {
        m_script.information(text, title);
        showBox();
    }
    void plain(const QString &text, const QString &title) override
    {
        m_script.plain(text, title);
        showBox();
    }
    Dialogs::Answer question(const QString &text, const QString &title) override
    {
        const Dialogs::Answer answer = m_script.question(text, title);
        showBox();
        return answer;
    }
    Dialogs::Answer questionDefaultNo(const QString &text, const QString &title) override
    {
        const Dialogs::Answer answer = m_script.questionDefaultNo(text, title);
        showBox();
        return answer;
    }
    Dialogs::Answer questionWithCancel(const QString &text, const QString &title) override
    {
        const Dialogs::Answer answer = m_script.questionWithCancel(text, title);
        showBox();
        return answer;
    }

private:
    static void showBox()
    {
        QWidget *under = QApplication::activeWindow();
        QDialog box(under);
        box.setWindowTitle(Dialogs::noticeTitle);
        box.resize(240, 100);
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (box.isActiveWindow()) {
                box.accept();
            } else if (clock.elapsed() > 20000) {
                ADD_FAILURE() << "the message box never became active";
                box.reject();
            }
        });
        poll.start(5);
        box.exec();
        // The window system gives the keyboard back to the window under the
        // box; the platform of the tests may leave that to the program.
        if (under && !under->isActiveWindow()) {
            under->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(under));
        }
    }

    Dialogs::ScriptedMessages &m_script;
};
