// Whether what a window draws can be read: the contrast ratio of two colours
// as accessibility guidelines measure it, and the ground and the ink of a
// widget as it shows in its window.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Readability {

// Relative luminance (sRGB), 0..1.
inline double luminance(const QColor &c)
{
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// 1 (no difference) .. 21 (black on white).
inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widget as it shows in its window: whatever the window draws under it
// (a tab page, a group box, the panel it floats on) included.
inline QImage onScreen(QWidget *widget)
{
    QWidget *window = widget->window();
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels have: the ground a text or a picture stands on.
inline QColor ground(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return QColor(most);
}

// The pixel that stands out most from the ground: the ink of a text, where
// its strokes are solid.
inline QColor ink(const QImage &image, const QColor &ground)
{
    QColor best = ground;
    double bestRatio = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (const double r = contrast(c, ground); r > bestRatio) {
                bestRatio = r;
                best = c;
            }
        }
    return best;
}

// How many pixels reach `ratio` against the ground: a picture that shows
// has a shape of them, not a stray one.
inline int pixelsStandingOut(const QImage &image, const QColor &ground, double ratio)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (contrast(QColor(image.pixel(x, y)), ground) >= ratio)
                ++n;
    return n;
}

// The meaning a coloured text keeps in every skin.
enum class Hue { Blue, Red, Grey };

inline bool hasHue(const QColor &c, Hue hue)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    switch (hue) {
    case Hue::Blue:
        return b >= r + 40 && b >= g + 30;
    case Hue::Red:
        return r >= g + 40 && r >= b + 40;
    case Hue::Grey:
        return std::max({r, g, b}) - std::min({r, g, b}) <= 16;
    }
    return false;
}

} // namespace Readability
