/*
 * Builds and drives the daily tip dialog: a drawn bulb beside a wrapped message label, a
 * show-at-start check box and previous, next and exit buttons. Each activation resets the shown id
 * to 0, reads the show-at-start parameter from the session into the check box and shows the tip of
 * the day. Previous and next ask DailyTip for the neighbour of the id on screen, so m_tipId is the
 * only position the walk keeps. The exit button and a bare Escape both store the check box and
 * then accept the dialog.
 */
#include "tf_mryt.h"

#include "errors.h"
#include "services/session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A light bulb on a soft disc.
QPixmap bulbPicture(int size)
{
    // The transparent fill lets only the bulb, its rays and its base show against the dialog.
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre sits above the middle so there is room for the base below it; for size 72 the
    // centre is (36, 30.24) and the radius 15.84.
    const QPointF centre(size / 2.0, size * 0.42);
    const qreal r = size * 0.22;
    p.setPen(QPen(QColor(0xf0, 0xa8, 0x20), size / 28.0, Qt::SolidLine, Qt::RoundCap));
    // Eight directions 45 degrees apart, starting straight up at -90 degrees; index 4 points
    // straight down at the base, so seven rays are drawn, each from 1.35 to 1.75 radii out.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + i * 45.0);
        if (i == 4)
            continue;
        p.drawLine(centre + QPointF(qCos(a), qSin(a)) * r * 1.35,
                   centre + QPointF(qCos(a), qSin(a)) * r * 1.75);
    }
    // The gradient's focus is shifted up and left by a third of the radius, which puts the
    // highlight on the bulb's upper left.
    QRadialGradient glow(centre - QPointF(r / 3, r / 3), r * 1.2);
    glow.setColorAt(0, QColor(0xff, 0xf6, 0xc8));
    glow.setColorAt(1, QColor(0xf7, 0xc3, 0x3c));
    p.setPen(QPen(QColor(0xc8, 0x8a, 0x10), size / 40.0));
    p.setBrush(glow);
    p.drawEllipse(centre, r, r);
    // The base is one radius wide, centred under the bulb, and starts 0.9 radii below the centre,
    // so it overlaps the bulb's lower edge a little.
    const QRectF base(centre.x() - r * 0.5, centre.y() + r * 0.9, r, r * 0.7);
    p.setBrush(QColor(0x8a, 0x90, 0x9a));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(base, r * 0.15, r * 0.15);
    return picture;
}

} // namespace

TF_Mryt::TF_Mryt(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Mryt"_s);
    setWindowTitle(u"每日一贴"_s);
    resize(442, 158);

    auto *picture = new QLabel;
    picture->setPixmap(bulbPicture(72));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *box = new QGroupBox(u"操作提示"_s);
    lMsg = new QLabel;
    lMsg->setObjectName(u"lMsg"_s);
    lMsg->setWordWrap(true);
    // With a fixed width and word wrap, a long tip makes the label taller instead of pushing the
    // dialog wider.
    lMsg->setFixedWidth(290);
    lMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lMsg->setMinimumHeight(60);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(lMsg);

    chkDisp = new QCheckBox(u"启动时显示"_s);
    chkDisp->setObjectName(u"chkDisp"_s);
    btnPrev = new QPushButton(u"上一贴"_s);
    btnPrev->setObjectName(u"btnPrev"_s);
    btnNext = new QPushButton(u"下一贴"_s);
    btnNext->setObjectName(u"btnNext"_s);
    btnExit = new QPushButton(u"退出"_s);
    btnExit->setObjectName(u"btnExit"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(box, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkDisp);
    bottom->addStretch();
    bottom->addWidget(btnPrev);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(btnPrev, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnPrevClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnNextClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnExitClick(); }); });
}

void TF_Mryt::formActivate()
{
    // Both the id and the text are cleared first, so nothing from an earlier showing remains;
    // showTip then sets both again.
    m_tipId = 0;
    lMsg->clear();
    const QString showAtStart = Session::state().paramShowDailyTip;
    // The parameter is text: only "0" and "False" leave the box unticked, so an empty or any other
    // value ticks it.
    chkDisp->setChecked(showAtStart != u"0" && showAtStart != u"False");
    showTip(DailyTip::tipOfTheDay());
}

void TF_Mryt::showTip(const DailyTip::Tip &tip)
{
    // Keeping the id is what lets next and previous step on from the tip on screen.
    m_tipId = tip.id;
    lMsg->setText(tip.text);
}

void TF_Mryt::btnNextClick()
{
    // With no tips there is nothing to move to.
    if (const DailyTip::Tip tip = DailyTip::next(m_tipId); tip.id != 0)
        showTip(tip);
}

void TF_Mryt::btnPrevClick()
{
    // The same rule as the next button applies: a returned id of 0 leaves the shown tip as it is.
    if (const DailyTip::Tip tip = DailyTip::previous(m_tipId); tip.id != 0)
        showTip(tip);
}

void TF_Mryt::btnExitClick()
{
    // The check box is stored only here, on the button or a bare Escape, before accept closes the
    // dialog.
    DailyTip::setShowAtStart(chkDisp->isChecked());
    accept();
}

bool TF_Mryt::formKeyDown(QKeyEvent *event)
{
    // Only Escape without modifiers is taken and reported as handled; every other key returns
    // false.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Errors::guard([&] { btnExitClick(); });
        return true;
    }
    return false;
}
