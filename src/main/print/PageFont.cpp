#include "PageFont.h"

#include "UiFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLocale>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace pagefont {

namespace {

// How far a line of the font reaches above and below its baseline.
struct LineExtent
{
    double ascent = 0;
    double descent = 0;
};

// What a line of the sheet may hold: a capital and the digits and number
// signs of the locale. The locale's digits may come from another font than
// the page's (Myanmar or Devanagari digits beside Latin text), a font that
// can reach further above or below the line than the page's own.
QString lineSample()
{
    const QLocale locale;
    QString sample = QStringLiteral("A");
    for (int digit = 0; digit <= 9; ++digit)
        sample += locale.toString(digit);
    return sample + locale.decimalPoint() + locale.negativeSign();
}

LineExtent measure(const QFont &font, const QString &sample)
{
    const QFontMetricsF own(font);
    LineExtent extent{own.ascent(), own.descent()};
    QTextLayout layout(sample, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return extent;
    // The line as laid out takes the metrics of every font that draws a
    // character of it; each glyph's ink may still reach beyond them.
    extent.ascent = std::max(extent.ascent, line.ascent());
    extent.descent = std::max(extent.descent, line.descent());
    const double baseline = line.y() + line.ascent();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = raw.boundingRect(glyphs.at(i));
            if (ink.isEmpty())
                continue;
            const double y = positions.at(i).y() - baseline;
            extent.ascent = std::max(extent.ascent, -(y + ink.top()));
            extent.descent = std::max(extent.descent, y + ink.bottom());
        }
    }
    return extent;
}

LineExtent lineExtent(const QFont &font)
{
    // The preview draws every text of a page at each paint: the layout is
    // measured once per font, size and sample. The fonts of a sheet are few,
    // a zoom brings new sizes; the table starts again well before it matters.
    static QHash<QString, LineExtent> known;
    const QString sample = lineSample();
    const QString key = font.key() + QLatin1Char('\n') + sample;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= 512)
        known.clear();
    const LineExtent extent = measure(font, sample);
    known.insert(key, extent);
    return extent;
}

} // namespace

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
    const LineExtent extent = lineExtent(font);
    return extent.ascent + extent.descent;
}

double ascent(const QFont &font)
{
    return lineExtent(font).ascent;
}

} // namespace pagefont
