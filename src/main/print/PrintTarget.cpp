/*
 * Turns the font settings a target holds into a font sized in page units, measures text with that
 * font, and maps fill styles to Qt brushes.
 */
#include "PrintTarget.h"
#include "PageFont.h"

#include <QBrush>

QFont PrintTarget::currentFont() const
{
    // A scale of zero or less counts as 1, which keeps the division valid. At scale 0.5 an 8 point
    // font comes out as large as 16 points on the page.
    const double scale = fontScale() > 0 ? fontScale() : 1.0;
    return pagefont::make(m_fontName, m_fontSize * pagefont::UnitsPerPoint / scale, m_bold, m_italic,
                          m_underline);
}

double PrintTarget::textWidth(const QString &text) const
{
    return pagefont::textWidth(currentFont(), text);
}

double PrintTarget::lineHeight() const
{
    return pagefont::textHeight(currentFont());
}

QBrush fillBrush(int fillStyle, widgets::OleColor colour)
{
    static constexpr Qt::BrushStyle kStyles[] = {
        Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,     Qt::VerPattern,
        Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern,   Qt::DiagCrossPattern,
    };
    if (fillStyle < 0 || fillStyle > 7 || fillStyle == 1)
        return QBrush(Qt::NoBrush);
    return QBrush(widgets::toQColor(colour), kStyles[fillStyle]);
}
