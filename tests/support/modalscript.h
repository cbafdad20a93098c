#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

// Drives the modal windows a command opens: each step runs once, in order,
// when the modal window on top has the step's objectName and has become the
// active window, as a user meets it. Showing a window only asks the platform
// to activate it; the activation arrives later through the event loop, and
// until then no control of the window has the keyboard focus (hasFocus() is
// false, Enter moves nothing). A busy machine can run the script's timer in
// between, so a step that ran on a window merely shown saw it half-opened.
// When the next step's window has not come after 20 s (a wait that costs
// nothing when it comes, and is long for a loaded two-core machine), the
// window on top is closed and the test fails, so that a missing step never
// hangs the run.
class ModalScript
{
public:
    using Step = std::pair<QString, std::function<void(QWidget *)>>;

    explicit ModalScript(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }
    ~ModalScript() { m_timer.stop(); }

    bool done() const { return m_steps.isEmpty(); }
    QString pending() const { return m_steps.isEmpty() ? QString() : m_steps.first().first; }

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (m_steps.isEmpty()) {
            m_timer.stop();
            return;
        }
        if (m_clock.elapsed() > giveUpMs) {
            m_timer.stop();
            ADD_FAILURE() << "no modal window " << m_steps.first().first.toStdString();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->QDialog::done(QDialog::Rejected);
            return;
        }
        if (!modal || modal->objectName() != m_steps.first().first || !modal->isActiveWindow())
            return;
        const Step step = m_steps.takeFirst();
        step.second(modal);
        m_clock.restart();
    }

    static constexpr qint64 giveUpMs = 20000;

    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
