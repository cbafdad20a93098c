#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

// Closes every window that comes up modally, the way Esc does, and past the
// form's own close rules when those keep it open, noting the class of each.
// As a person would, it closes a window once the window system has made it
// the active one: a window hidden before its activation arrives is activated
// afterwards, hidden, and the caret of its first edit blinks on unseen.
class ModalCloser
{
public:
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }

    // Runs on each window before it is closed.
    void inspect(std::function<void(QDialog *)> f) { m_inspect = std::move(f); }

    QStringList closed;

private:
    void tick()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (dialog != m_shown) {
            m_shown = dialog;
            m_ticks = 0;
        }
        // Defensive: a window the platform never activates closes all the same.
        if (!dialog->isActiveWindow() && ++m_ticks < 200)
            return;
        m_shown = nullptr;
        if (m_inspect)
            m_inspect(dialog);
        closed << QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
        if (dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
    }

    QTimer m_timer;
    QPointer<QDialog> m_shown;
    int m_ticks = 0;
    std::function<void(QDialog *)> m_inspect;
};
