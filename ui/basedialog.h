#pragma once

#include <QDialog>

class QKeyEvent;

// The base of every window of the program. It gives each form the manners
// its users expect of it:
//
// - Key preview: with keyPreview() on (the default) the form sees every key
//   pressed in any of its controls before the control does, through
//   formKeyDown(). A form's function keys (F2, F5, Del ...) therefore act on
//   the form even while a search box has the focus. A key the form takes
//   never reaches the control. With key preview off the form sees only keys
//   that no control took.
// - One close routine: Esc, the window's close button, close() and reject()
//   all go through canClose(), which may ask and may keep the form open.
//   accept() is the form's own "done" and does not ask. formClose() runs
//   after the form closed, whichever way.
// - Esc closes the form unless formKeyDown() takes it (a form with a panel
//   open hides the panel there instead).
// - Enter presses the push or tool button that has the focus, and no other:
//   no button is default or autoDefault, so Enter in an edit clicks nothing.
//   With enterMovesFocus() on, Enter in any other control moves the focus to
//   the next control in tab order (multi-line text editors keep their Enter
//   for new lines); with it off, Enter goes to the focused control (a search
//   box runs its search).
// - The opening routine formActivate() is run by whoever opens the form (the
//   FormRegistry) just before it is shown; never on window activation, which
//   Qt also sends when a modal child closes or the user switches programs.
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(QWidget *parent = nullptr);
    ~FormDialog() override;

    // Runs the opening routine, then shows the form modally, kept within
    // the screen's free area (see clientArea()).
    int openModal();

    // Places the form over the middle of its owner's window (the active
    // window when it has no owner), kept inside the owner's screen and, when
    // larger than the screen's free area, shrunk to it as far as the form
    // allows. Openers call it before every showing, because the window
    // system keeps the place of a form shown before, which may be anywhere.
    void centreOnOwner();

    // The part of the form's screen that its client area may take: the
    // screen's free area (without panels and taskbars) less the window
    // frame, the frame the window system drew last or, before the first
    // showing, room for a title bar (frameAllowance()).
    QRect clientArea() const;
    static QMargins frameAllowance();

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    bool enterMovesFocus() const { return m_enterMovesFocus; }
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }

    // Closes through canClose(), as the close button does.
    void reject() override;
    void done(int result) override;
    void setVisible(bool visible) override;

    // An opener's parameter, set before each opening: true when a command of
    // the main window's menu opens the form, false when another window does.
    // A document window then dates its new document today (the setting
    // "last document's date" applies only to the other openings).
    void setOpenedFromMenu(bool on) { m_openedFromMenu = on; }
    bool openedFromMenu() const { return m_openedFromMenu; }

    // The opening routine; runs before every showing.
    virtual void formActivate() {}
    // A key pressed anywhere in the form. True when the form took the key.
    virtual bool formKeyDown(QKeyEvent *event);
    // Asked before the form closes (Esc, close button, close(), reject());
    // false keeps it open. Forms with unsaved entries ask here.
    virtual bool canClose() { return true; }
    // Runs once the form has closed, by accept() or by a close that
    // canClose() allowed.
    virtual void formClose() {}

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class KeyPreview;
    QMargins frameMargins() const;
    // Shrinks the form to clientArea() where it is larger, and moves it in.
    void keepOnScreen();
    // The form's handling of a key before (preview) or after (no preview)
    // its controls: formKeyDown, then Esc and Enter. True when taken.
    bool handleKey(QKeyEvent *event, QWidget *target);

    bool m_keyPreview = true;
    bool m_enterMovesFocus = false;
    bool m_asking = false;
    bool m_openedFromMenu = false;
};
