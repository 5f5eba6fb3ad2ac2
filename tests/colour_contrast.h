// SPDX-License-Identifier: GPL-3.0-or-later
// How well one colour reads on another, by the relative-luminance contrast
// ratio of the web's accessibility guidelines: 1 for equal colours, 21 for
// black on white; 4.5 is the least for text, 3 for a control's parts.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cmath>
#include <map>

inline double RelativeLuminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

inline double ContrastRatio(QRgb a, QRgb b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of area have: the background behind a text.
inline QRgb MostCommonColour(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb common = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            common = colour;
        }
    return common;
}

// How the strongest ink of area stands out from its background; 1 when the
// area holds one colour only.
inline double InkContrast(const QImage& image, const QRect& area)
{
    const QRgb background = MostCommonColour(image, area);
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, ContrastRatio(image.pixel(x, y), background));
    return best;
}
