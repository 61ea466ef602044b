#include "PageFont.h"

#include "UiFonts.h"

#include <QFontMetricsF>
#include <cmath>

namespace pagefont {

QFont make(const QString &name, double units, bool bold, bool italic, bool underline)
{
    QFont f = widgets::designFont(name, 8);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(units))));
    // Hinting snaps glyphs to the screen's pixels; the page must measure the
    // same at every zoom and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

double textWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double textHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

double ascent(const QFont &font)
{
    return QFontMetricsF(font).ascent();
}

} // namespace pagefont
