/*
 * Shows the start-up splash window and steps it through three status texts. The constructor only
 * builds the frameless, always-on-top window, its picture label, its message label and an idle
 * timer. formActivate does the real setup: it loads product info, draws the picture with the
 * maker's brand, centres the window, starts the timer and sets step 1. Each tick of the timer then
 * calls Timer1Timer, which moves one step. Before formActivate the step is 0, so a stray tick
 * changes nothing.
 */
#include "tf_splash.h"

#include "services/session.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window is fixed at this size and the picture is drawn at the same size, so the scaled label
// shows it without stretching.
constexpr int splashWidth = 700;
constexpr int splashHeight = 323;

// The splash picture, drawn rather than shipped: a calm blue field with
// the product name, so that the window looks finished at any scale.
QPixmap splashPicture(const QString &brand)
{
    // A new pixmap's pixels are undefined; the gradient fill below covers every one of them before
    // anything else is drawn.
    QPixmap picture(splashWidth, splashHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, splashWidth, splashHeight);
    sky.setColorAt(0.0, QColor(0x1f, 0x5f, 0xa8));
    sky.setColorAt(1.0, QColor(0x0c, 0x2d, 0x5c));
    p.fillRect(picture.rect(), sky);

    // Soft stacked boxes at the right: goods on a shelf.
    p.setPen(Qt::NoPen);
    const QColor box(255, 255, 255, 28);
    // Rows shrink from three boxes to one. Row 0 has boxes at x 522, 574 and 626 with y 196; row 1
    // has x 548 and 600 with y 144; row 2 has x 574 with y 92. Each row moves half a step right,
    // so the boxes stack into a pyramid whose right edge, 674, stays inside the 700 width.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3 - row; ++col) {
            const QRectF r(522 + row * 26 + col * 52, 196 - row * 52, 48, 48);
            QPainterPath path;
            path.addRoundedRect(r, 6, 6);
            p.fillPath(path, box);
        }

    p.setPen(Qt::white);
    QFont title(u"微软雅黑"_s);
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    // The same brand-plus-name text becomes the window title in formActivate.
    p.drawText(QRect(48, 70, 560, 56), Qt::AlignLeft | Qt::AlignVCenter,
               brand + u"Palvex管理系统"_s);

    QFont subtitle(u"微软雅黑"_s);
    subtitle.setPixelSize(20);
    p.setFont(subtitle);
    p.setPen(QColor(0xd6, 0xe6, 0xf8));
    p.drawText(QRect(50, 130, 560, 32), Qt::AlignLeft | Qt::AlignVCenter,
               u"进销存  ·  采购 销售 库存 往来"_s);

    p.setPen(QColor(255, 255, 255, 80));
    p.drawLine(50, 176, 330, 176);
    return picture;
}

} // namespace

TF_Loading::TF_Loading(int tickMs, QWidget *parent)
    : FormDialog(parent)
    , m_tickMs(tickMs)
{
    setObjectName(u"TF_Loading"_s);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(splashWidth, splashHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setScaledContents(true);
    Image1->setGeometry(rect());

    lMsg = new QLabel(this);
    lMsg->setObjectName(u"lMsg"_s);
    QFont font(u"微软雅黑"_s);
    font.setPixelSize(19);
    font.setBold(true);
    lMsg->setFont(font);
    lMsg->setStyleSheet(u"color: white; background: transparent;"_s);
    lMsg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned in a box from x 340 to 670 and y 263 to 295, so the text ends 30 px from the
    // right edge whatever its length.
    lMsg->setGeometry(splashWidth - 360, splashHeight - 60, 330, 32);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    connect(Timer1, &QTimer::timeout, this, &TF_Loading::Timer1Timer);
}

void TF_Loading::formActivate()
{
    // Must come before productTexts is read, since that is where the brand is loaded.
    Session::initProductInfo();
    const QString brand = Session::productTexts().makerBrand;
    Image1->setPixmap(splashPicture(brand));
    setWindowTitle(brand + u"Palvex管理系统"_s);
    // The window is moved so its centre meets the centre of the available area; with no screen it
    // stays where it was placed.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    Timer1->setInterval(m_tickMs);
    Timer1->start();
    lMsg->setText(u"正在装载系统......"_s);
    m_step = 1;
}

// With the default 1000 ms tick, the second text appears at 1 s, the third at 2 s, and the window
// accepts at 3 s.
void TF_Loading::Timer1Timer()
{
    // Tested from the last step back, so one tick moves one step.
    if (m_step == 3) {
        Timer1->stop();
        accept();
    } else if (m_step == 2) {
        lMsg->setText(u"系统即将启动......"_s);
        m_step = 3;
    } else if (m_step == 1) {
        lMsg->setText(u"正在设置环境参数......"_s);
        m_step = 2;
    }
}
