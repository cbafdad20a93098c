#include "basedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

// Sees every key press of the application before the control it is meant
// for, and hands those of a form's controls to the form first. One instance
// serves all forms, installed on the application when the first form is
// made.
//
// Qt offers a key press to the focused control and then, when the control
// ignores it, to each parent in turn up to the window; application filters
// see every one of these steps, with the same event. Only the first step is
// previewed: the run remembers the event and its first receiver, so that
// the steps to that receiver's parents pass. A run ends when the form takes
// the key, when the key reaches the form itself, or with the
// ShortcutOverride that Qt sends before every press (also one sent by
// code) and the release after it.
namespace {

struct PreviewRun
{
    const QKeyEvent *event = nullptr;
    QPointer<QWidget> receiver;
};

} // namespace

class KeyPreview : public QObject
{
public:
    static void ensureInstalled()
    {
        if (s_instance || !qApp)
            return;
        s_instance = new KeyPreview(qApp);
        qApp->installEventFilter(s_instance);
    }
    // True when this press is the one being previewed.
    static bool previewed(const QKeyEvent *event)
    {
        return event == s_run.event;
    }
    static void endRun() { s_run = {}; }
    static void makePlain(QPushButton *button)
    {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease:
            endRun();
            return false;
        case QEvent::Polish:
            if (auto *button = qobject_cast<QPushButton *>(watched))
                if (qobject_cast<FormDialog *>(button->window()))
                    makePlain(button);
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        // The window system first hands the key to the QWindow, which passes
        // it on to the focused widget; only widgets are previewed.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (previewed(key) && s_run.receiver && widget != s_run.receiver
            && widget->isAncestorOf(s_run.receiver))
            return false;
        auto *form = qobject_cast<FormDialog *>(widget->window());
        if (!form || !form->keyPreview())
            return false;
        s_run = {key, widget};
        if (!form->handleKey(key, widget))
            return false;
        endRun();
        key->accept();
        return true;
    }

private:
    using QObject::QObject;
    static inline QPointer<KeyPreview> s_instance;
    static inline PreviewRun s_run;
};

namespace {

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEscape(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

// Multi-line text editors need Enter for a new line.
bool keepsEnter(const QWidget *widget)
{
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->isReadOnly();
    return false;
}

// The push or tool button that Enter presses when it has the focus.
QAbstractButton *pressableButton(QWidget *widget)
{
    if (!qobject_cast<QPushButton *>(widget) && !qobject_cast<QToolButton *>(widget))
        return nullptr;
    auto *button = static_cast<QAbstractButton *>(widget);
    return button->isEnabled() && button->isVisible() ? button : nullptr;
}

// Raises a flag for the time of a call and lowers it after, also when the
// call throws.
class Raise
{
public:
    explicit Raise(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Raise() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

FormDialog::FormDialog(QWidget *parent)
    : QDialog(parent)
{
    KeyPreview::ensureInstalled();
}

FormDialog::~FormDialog() = default;

int FormDialog::openModal()
{
    formActivate();
    keepOnScreen();
    return exec();
}

// Room for the frame a window system draws around a form not shown yet: a
// title bar and thin borders.
QMargins FormDialog::frameAllowance()
{
    return {4, 32, 4, 4};
}

QMargins FormDialog::frameMargins() const
{
    if (windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (frame == client)
        return frameAllowance();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect FormDialog::clientArea() const
{
    QWidget *owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (owner == this)
        owner = nullptr;
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return {};
    return screen->availableGeometry().marginsRemoved(frameMargins());
}

namespace {

// The frame rectangle moved inside the free area, the title bar first.
QRect inside(QRect frame, const QRect &free)
{
    frame.moveRight(qMin(frame.right(), free.right()));
    frame.moveBottom(qMin(frame.bottom(), free.bottom()));
    frame.moveLeft(qMax(frame.left(), free.left()));
    frame.moveTop(qMax(frame.top(), free.top()));
    return frame;
}

} // namespace

void FormDialog::centreOnOwner()
{
    QWidget *owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (owner == this)
        owner = nullptr;
    const QRect client = clientArea();
    if (client.isValid() && testAttribute(Qt::WA_Resized)
        && (width() > client.width() || height() > client.height()))
        resize(qMax(minimumWidth(), qMin(width(), client.width())),
               qMax(minimumHeight(), qMin(height(), client.height())));
    // A form that sizes itself is as large as Qt will show it. The place is
    // that of the frame, which move() positions.
    const QMargins margins = frameMargins();
    QRect frame(QPoint(), (testAttribute(Qt::WA_Resized) ? size() : sizeHint().expandedTo(minimumSize()))
                              .grownBy(margins));
    const QRect free = client.marginsAdded(margins);
    frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : free.center());
    if (client.isValid())
        frame = inside(frame, free);
    move(frame.topLeft());
}

void FormDialog::keepOnScreen()
{
    const QRect client = clientArea();
    if (!client.isValid())
        return;
    // What the opening routine showed or hid may have made the form taller
    // than when it was placed; one that sizes itself is shrunk the same way.
    const QSize now = testAttribute(Qt::WA_Resized) ? size() : sizeHint().expandedTo(minimumSize());
    if (now.width() > client.width() || now.height() > client.height())
        resize(qMax(minimumWidth(), qMin(now.width(), client.width())),
               qMax(minimumHeight(), qMin(now.height(), client.height())));
    if (!testAttribute(Qt::WA_Moved))
        return;
    const QMargins margins = frameMargins();
    const QRect frame(pos(), (testAttribute(Qt::WA_Resized) ? size() : now).grownBy(margins));
    const QRect placed = inside(frame, client.marginsAdded(margins));
    if (placed.topLeft() != pos())
        move(placed.topLeft());
}

bool FormDialog::formKeyDown(QKeyEvent *)
{
    return false;
}

void FormDialog::reject()
{
    // The close question is already on screen: a second close request
    // (from code, since the question is modal) waits for its answer.
    if (m_asking)
        return;
    {
        Raise asking(m_asking);
        if (!canClose())
            return;
    }
    QDialog::reject();
}

void FormDialog::done(int result)
{
    const bool wasOpen = isVisible();
    QDialog::done(result);
    if (wasOpen)
        formClose();
}

void FormDialog::setVisible(bool visible)
{
    // QDialog makes the first autoDefault button the default one while it
    // shows; none may be, so that Enter in an edit clicks nothing.
    // Buttons of a message box or form opened over this one keep theirs.
    if (visible)
        for (QPushButton *button : findChildren<QPushButton *>())
            if (button->window() == this)
                KeyPreview::makePlain(button);
    QDialog::setVisible(visible);
}

bool FormDialog::handleKey(QKeyEvent *event, QWidget *target)
{
    if (formKeyDown(event))
        return true;
    if (isEscape(event)) {
        reject();
        return true;
    }
    if (isEnter(event)) {
        // Enter presses the button that has the focus, as Space does.
        if (auto *button = pressableButton(target)) {
            button->click();
            return true;
        }
        if (m_enterMovesFocus && target && !keepsEnter(target)) {
            focusNextPrevChild(true);
            return true;
        }
        // A check box or radio button takes no Enter.
        return qobject_cast<QAbstractButton *>(target) != nullptr;
    }
    return false;
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    // Here arrive the keys that no control took. Without key preview the
    // form sees them now; with it, it saw them already (unless the key was
    // sent to the form past the application, which only code does).
    const bool seen = m_keyPreview && KeyPreview::previewed(event);
    KeyPreview::endRun();
    if (!seen && handleKey(event, focusWidget() ? focusWidget() : this)) {
        event->accept();
        return;
    }
    // QDialog would click the default button on Enter and reject on Esc;
    // Enter clicks no default button, and Esc was handled above.
    if (isEnter(event)) {
        event->accept();
        return;
    }
    event->ignore();
}
