/*
 * Paints the about box's picture in code and shows it above the maker's web address as a link. The
 * constructor lays out a raised panel holding the picture label and a rich-text address label.
 * formActivate fills in the address through showAddress, which also recolours it while the pointer
 * is over the link. Releasing the mouse on the picture accepts the dialog through the event
 * filter, and activating the link opens the address.
 */
#include "tf_about.h"

#include "services/productinfo.h"
#include "smallforms.h"
#include "skins.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using ProductInfo::text;

namespace {

// The product's banner: its name and version on a blue ground.
QPixmap banner(const QSize &size)
{
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    ground.setColorAt(1, QColor(0x0f, 0x36, 0x66));
    p.fillRect(picture.rect(), ground);
    // Three rising bars: stock coming in and going out.
    const qreal unit = size.height() / 10.0;
    const QColor bars[] = {QColor(0x6f, 0xc3, 0xf0), QColor(0x9b, 0xe0, 0x8c),
                           QColor(0xf7, 0xc3, 0x3c)};
    for (int i = 0; i < 3; ++i) {
        // Each bar moves 1.2 units right and up and grows 1.2 units taller, so all three end 7.6
        // units down: the first is 24×62.4 at (28.8, 120), the third 24×120 at (86.4, 62.4).
        const QRectF bar(unit * (1.2 + i * 1.2), unit * (5.0 - i * 1.2), unit,
                         unit * (2.6 + i * 1.2));
        p.setPen(Qt::NoPen);
        p.setBrush(bars[i]);
        p.drawRoundedRect(bar, unit * 0.15, unit * 0.15);
    }
    // Text starts at 5.2 units, past the last bar's right edge at 4.6 units, and leaves 0.6 units
    // free on the right: 124.8 px in and 290.8 px wide at 430×240.
    const qreal left = unit * 5.2;
    const qreal width = size.width() - left - unit * 0.6;
    auto line = [&](const QString &text, qreal top, qreal height, bool bold, const QColor &colour) {
        QFont font = p.font();
        font.setBold(bold);
        // The type starts at four fifths of the line's height, e.g. 32 px for the 1.7-unit title
        // line of 40.8 px, and stops shrinking at 8 px even if the text is still too wide.
        font.setPixelSize(int(height * 0.8));
        // Shrunk until it fits beside the bars.
        while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(text) > width)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(left, top, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    const QColor soft(0xdc, 0xe8, 0xf5);
    line(text(ProductInfo::Text::MakerBrand), unit * 1.4, unit * 1.1, false, soft);
    line(u"Palvex管理系统"_s, unit * 2.5, unit * 1.7, true, Qt::white);
    line(u"进销存 · 版本 "_s + text(ProductInfo::Text::VersionText), unit * 4.6, unit * 1.0, false,
         soft);
    line(text(ProductInfo::Text::MakerCompanyName) + u"  电话 "_s
             + text(ProductInfo::Text::MakerTelephone),
         unit * 5.7, unit * 1.0, false, soft);
    return picture;
}

} // namespace

TF_About::TF_About(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_About"_s);
    setWindowTitle(u"关于软件"_s);
    // Without a window frame, the panel's raised 2-pixel border is the dialog's only edge.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(454, 303);

    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);

    Image1 = new QLabel;
    Image1->setObjectName(u"Image1"_s);
    Image1->setPixmap(banner(QSize(430, 240)));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    homeUrl = new QLabel;
    homeUrl->setObjectName(u"homeUrl"_s);
    homeUrl->setAlignment(Qt::AlignCenter);
    homeUrl->setTextFormat(Qt::RichText);
    homeUrl->setCursor(Qt::PointingHandCursor);

    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addWidget(Image1, 1);
    inner->addWidget(homeUrl);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    connect(homeUrl, &QLabel::linkActivated, this, [](const QString &link) { Shell::openUrl(QUrl(link)); });
    // showAddress gets true for a non-empty link and false for an empty one.
    connect(homeUrl, &QLabel::linkHovered, this,
            [this](const QString &link) { showAddress(!link.isEmpty()); });
}

void TF_About::formActivate()
{
    // The picture fills its place whatever the skin's margins.
    Image1->setScaledContents(true);
    // The address is written here rather than in the constructor, so its colour is worked out
    // against the label's palette at each showing.
    showAddress(false);
}

void TF_About::showAddress(bool hovered)
{
    const QString address = text(ProductInfo::Text::MakerWebAddress);
    const QColor ground = homeUrl->palette().color(QPalette::Window);
    // The tone is chosen against the label's window colour, so the link's colour follows the
    // skin's ground.
    const QColor colour = Skins::toneColour(hovered ? Skins::Tone::Warning : Skins::Tone::Link, ground);
    // The escaped address is both the link target and its visible text; the colour goes in as a
    // #rrggbb name.
    homeUrl->setText(u"<a href=\"%1\" style=\"color:%2;\">%1</a>"_s.arg(address.toHtmlEscaped(),
                                                                       colour.name()));
}

bool TF_About::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release on the picture is consumed; every other event goes to the base filter.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}
