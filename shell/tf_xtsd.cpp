/*
 * Shows the screen lock and hides the rest of the program behind covers while it is visible. On
 * each show, coverWindows lays a LockCover over every visible top-level window except the lock
 * itself, popups and tooltips. Each cover follows its window's size through an event filter and
 * raises itself over children added later. The covers sit in m_covers as guarded pointers and go
 * on a hide the program makes itself, or when the lock is destroyed. formActivate shows the
 * session's operator and clears the password, and btnOKClick (button, Enter or F5) accepts only
 * when Users::passwordMatches holds for that operator.
 */
#include "tf_xtsd.h"

#include "dialogs.h"
#include "errors.h"
#include "services/session.h"
#include "services/users.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// A blank of one colour over the whole of a window, kept as large as the
// window and above its other children until it is deleted.
class LockCover : public QWidget
{
public:
    // Parented to the covered window, so Qt deletes it with that window; filtering the window's
    // events lets it follow resizes and new children without the window doing anything.
    explicit LockCover(QWidget *window)
        : QWidget(window)
    {
        setObjectName(u"lockCover"_s);
        // The fill covers every pixel, so Qt need not clear the background before painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        // Starts at the window's full client rect; later size changes arrive through eventFilter.
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        // Raised so it lies above every child the window already has.
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), TF_Xtsd::coverColour());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only events of the covered window matter, and every case returns false, so each event
        // still reaches the window unchanged.
        if (watched != parent())
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        // The raise runs on a zero timer tied to this cover, so it comes after the new child's own
        // setup in the current call and is dropped if the cover is deleted first.
        case QEvent::ChildAdded:
            // A child made while the screen is locked goes under.
            QTimer::singleShot(0, this, [this] { raise(); });
            break;
        default:
            break;
        }
        return false;
    }
};

// A padlock on a blue panel.
QPixmap lockPicture(const QSize &size)
{
    // Every shape is scaled from w, 46% of the width, so the padlock keeps its proportions at any
    // size; for the 180 by 270 picture, w is 82.8, h is about 64.6, and the body's top-left is at
    // (48.6, 124.2).
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
    // The lower end of the sky is the same colour coverColour returns.
    sky.setColorAt(1, QColor(0x16, 0x3f, 0x73));
    p.fillRect(picture.rect(), sky);

    const qreal w = size.width() * 0.46;
    const qreal h = w * 0.78;
    const QRectF body((size.width() - w) / 2, size.height() * 0.46, w, h);
    // The shackle's box starts 0.52w above the body and is 0.9w tall, so its centre line lies
    // 0.07w above the body's top, about 5.8 pixels for w = 82.8.
    const QRectF shackle(body.left() + w * 0.18, body.top() - w * 0.52, w * 0.64, w * 0.9);
    p.setPen(QPen(QColor(0xd9, 0xe3, 0xee), w * 0.11, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so this draws only the upper half; the two lines after
    // it carry its ends down to the body.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()),
               QPointF(shackle.left(), body.top()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()),
               QPointF(shackle.right(), body.top()));
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, QColor(0xf6, 0xc9, 0x4a));
    metal.setColorAt(1, QColor(0xd4, 0x93, 0x1c));
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawRoundedRect(body, w * 0.1, w * 0.1);
    p.setBrush(QColor(0x5a, 0x3c, 0x08));
    // The keyhole sits 0.08h above the body's centre: a circle with a slot 0.28h long below it.
    const QPointF hole = body.center() - QPointF(0, h * 0.08);
    p.drawEllipse(hole, w * 0.08, w * 0.08);
    p.drawRect(QRectF(hole.x() - w * 0.035, hole.y(), w * 0.07, h * 0.28));
    return picture;
}

} // namespace

TF_Xtsd::TF_Xtsd(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Xtsd"_s);
    // Borderless, and a dialog of its owner, so that the window manager
    // keeps it above the main window whatever window is switched to. The
    // title only names it where a desktop lists windows; the program's name
    // would otherwise stand there.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(u"屏幕已锁定"_s);
    // The height 294 is the picture's 270 plus the frame's 10-pixel top and bottom margins and its
    // 2-pixel panel line on each side.
    setFixedSize(504, 294);

    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    auto *picture = new QLabel;
    picture->setPixmap(lockPicture(QSize(180, 270)));
    picture->setFixedSize(180, 270);

    auto *title = new QLabel(u"屏幕已锁定"_s);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);

    lAdmin = new QLabel;
    lAdmin->setObjectName(u"lAdmin"_s);
    QFont bold = lAdmin->font();
    bold.setBold(true);
    lAdmin->setFont(bold);
    tpwd = new QLineEdit;
    tpwd->setObjectName(u"tpwd"_s);
    tpwd->setEchoMode(QLineEdit::Password);
    tpwd->setMinimumWidth(180);
    btnOK = new QPushButton(u"解    锁(F5)"_s);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setMinimumWidth(120);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(14);
    fields->addWidget(new QLabel(u"操作员："_s), 0, 0, Qt::AlignRight);
    fields->addWidget(lAdmin, 0, 1);
    fields->addWidget(new QLabel(u"密    码："_s), 1, 0, Qt::AlignRight);
    fields->addWidget(tpwd, 1, 1);

    auto *button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(btnOK);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(18, 24, 24, 24);
    right->addWidget(title);
    right->addSpacing(20);
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(button);

    auto *inner = new QHBoxLayout(frame);
    inner->setContentsMargins(10, 10, 0, 10);
    inner->addWidget(picture);
    inner->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // The button, Enter and F5 all reach the same btnOKClick.
    connect(btnOK, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOKClick(); }); });
    // Enter in the password box unlocks as well.
    connect(tpwd, &QLineEdit::returnPressed, this, [this] { Errors::guard([&] { btnOKClick(); }); });
}

// The covers belong to the covered windows, so a lock destroyed while shown has to remove them
// itself.
TF_Xtsd::~TF_Xtsd()
{
    uncoverWindows();
}

QColor TF_Xtsd::coverColour()
{
    return QColor(0x16, 0x3f, 0x73);
}

void TF_Xtsd::showEvent(QShowEvent *event)
{
    // Each showing builds the covers anew, so a window opened since the last lock is covered too.
    coverWindows();
    FormDialog::showEvent(event);
}

void TF_Xtsd::hideEvent(QHideEvent *event)
{
    // The window system hiding the lock (minimised with its owner, say)
    // unlocks nothing: the covers go only when the lock itself closes.
    if (!event->spontaneous())
        uncoverWindows();
    FormDialog::hideEvent(event);
}

void TF_Xtsd::coverWindows()
{
    // Clearing first keeps two shows without a hide between them from stacking two covers on one
    // window.
    uncoverWindows();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible())
            continue;
        // Menus and tips are not the books; they close by themselves.
        const Qt::WindowType type = window->windowType();
        // Popups and tooltips get no cover.
        if (type == Qt::Popup || type == Qt::ToolTip)
            continue;
        m_covers << new LockCover(window);
    }
}

void TF_Xtsd::uncoverWindows()
{
    // A cover deleted along with its window has left a null QPointer, and deleting null does
    // nothing, so such entries just drop out at the clear.
    for (const QPointer<QWidget> &cover : std::as_const(m_covers))
        delete cover.data();
    m_covers.clear();
}

void TF_Xtsd::formActivate()
{
    // The name comes from the session on every activation, the same operator btnOKClick checks.
    lAdmin->setText(Session::state().curOperatorName);
    // The field is emptied so that no earlier attempt is left in it.
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Xtsd::btnOKClick()
{
    // Success clears the password before accept, so none stays in the hidden window.
    if (Users::passwordMatches(Session::state().curOperatorName, tpwd->text())) {
        tpwd->clear();
        accept();
        return;
    }
    Dialogs::messages().information(Users::Texts::wrongUnlockPassword);
    // A wrong password leaves the lock showing, with the field empty and focused for another try.
    tpwd->clear();
    tpwd->setFocus();
}

bool TF_Xtsd::formKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        Errors::guard([&] { btnOKClick(); });
        return true;
    // Esc is taken as handled and does nothing, so it cannot close the lock; any other key is
    // passed back as unhandled.
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}
