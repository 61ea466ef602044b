/*
 * Draws seven-segment digits and rows of them for numeric readouts. A Segmo holds one glyph, and
 * painting turns it into a bit mask through segmentsOf, which picks the lit or the dim colour for
 * each of seven slanted hexagons. DigitRow owns its digits as child widgets, lays them out side by
 * side on resize, and checks a whole text with the same segmentsOf before it changes any digit.
 */
#include "Segmo.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Bits a..g for 0-9.
constexpr quint8 kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
// Bit 6 alone, which is segment g in the bit order of the digit table.
constexpr quint8 kMinus = 0x40;

const QColor kFace{14, 14, 16};

} // namespace

Segmo::Segmo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Segmo"));
    // Qt does not erase the background first, so paintEvent has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int Segmo::Digit() const
{
    return m_glyph.isDigit() ? m_glyph.digitValue() : -1;
}

bool Segmo::setDigit(int digit)
{
    // The range check must come before the addition: -3 would give the character '-' and -16 a
    // space, both of which setGlyph accepts.
    if (digit < 0 || digit > 9)
        return false;
    return setGlyph(QChar(u'0' + digit));
}

bool Segmo::setGlyph(QChar c)
{
    const bool known = (c >= u'0' && c <= u'9') || c == u'-' || c == u' ';
    if (!known)
        return false;
    // An unchanged glyph still counts as accepted, but costs no repaint.
    if (c != m_glyph) {
        m_glyph = c;
        update();
    }
    return true;
}

void Segmo::setLitColour(const QColor &c)
{
    m_lit = c;
    update();
}

// Returns 0 both for a space and for a character that cannot be shown, so a caller that has to
// tell them apart must test for the space itself.
quint8 Segmo::segmentsOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return kDigitSegments[c.unicode() - u'0'];
    return c == u'-' ? kMinus : 0;
}

void Segmo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kFace);
    p.setRenderHint(QPainter::Antialiasing);

    // A slanted digit with hexagonal segments, dim ones drawn so the unlit
    // segments still show faintly, as on a real display.
    const double w = width(), h = height();
    const double t = std::max(2.0, std::min(w, h) * 0.16); // segment thickness
    const double left = w * 0.2, right = w * 0.8;
    const double top = h * 0.1, bottom = h * 0.9, mid = h * 0.5;
    const double slant = w * 0.06;
    // Shears the digit around its middle line: a point at the top moves right by slant, one at mid
    // stays, one at the bottom moves left by slant.
    auto sx = [&](double x, double y) { return x + slant * (mid - y) / (mid - top); };

    // A bar with pointed ends, centred on y. The inset of 0.3 t at both ends leaves a gap to the
    // neighbouring segments.
    auto horizontal = [&](double y) {
        QPainterPath path;
        const double x0 = left + t * 0.3, x1 = right - t * 0.3;
        path.moveTo(sx(x0, y), y);
        path.lineTo(sx(x0 + t / 2, y - t / 2), y - t / 2);
        path.lineTo(sx(x1 - t / 2, y - t / 2), y - t / 2);
        path.lineTo(sx(x1, y), y);
        path.lineTo(sx(x1 - t / 2, y + t / 2), y + t / 2);
        path.lineTo(sx(x0 + t / 2, y + t / 2), y + t / 2);
        path.closeSubpath();
        return path;
    };
    auto vertical = [&](double x, double y0, double y1) {
        QPainterPath path;
        y0 += t * 0.3;
        y1 -= t * 0.3;
        path.moveTo(sx(x, y0), y0);
        path.lineTo(sx(x + t / 2, y0 + t / 2), y0 + t / 2);
        path.lineTo(sx(x + t / 2, y1 - t / 2), y1 - t / 2);
        path.lineTo(sx(x, y1), y1);
        path.lineTo(sx(x - t / 2, y1 - t / 2), y1 - t / 2);
        path.lineTo(sx(x - t / 2, y0 + t / 2), y0 + t / 2);
        path.closeSubpath();
        return path;
    };
    // The order must follow the bits of the mask, since the paint loop uses the array index as the
    // shift.
    const QPainterPath segments[7] = {
        horizontal(top),                // a
        vertical(right, top, mid),      // b
        vertical(right, mid, bottom),   // c
        horizontal(bottom),             // d
        vertical(left, mid, bottom),    // e
        vertical(left, top, mid),       // f
        horizontal(mid),                // g
    };
    const quint8 on = segmentsOf(m_glyph);
    // One seventh of the lit colour on top of the face colour. The default 255, 40, 30 gives 50,
    // 19, 20, and no channel can exceed 52.
    const QColor dim = QColor(m_lit.red() / 7 + 14, m_lit.green() / 7 + 14, m_lit.blue() / 7 + 16);
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        p.setBrush((on >> s) & 1 ? m_lit : dim);
        p.drawPath(segments[s]);
    }
}

DigitRow::DigitRow(int digits, QWidget *parent) : QWidget(parent)
{
    for (int i = 0; i < digits; ++i) {
        auto *d = new Segmo(this);
        d->setProperty("Index", i);
        m_digits.append(d);
    }
}

QString DigitRow::text() const
{
    QString out;
    for (const Segmo *d : m_digits)
        out += d->glyph();
    return out;
}

bool DigitRow::setText(const QString &text)
{
    if (text.size() != m_digits.size())
        return false;
    // The whole text is checked before the first digit changes, so a refused text leaves no
    // half-written row.
    for (QChar c : text)
        if (Segmo::segmentsOf(c) == 0 && c != u' ')
            return false;
    for (int i = 0; i < m_digits.size(); ++i)
        m_digits[i]->setGlyph(text.at(i));
    return true;
}

void DigitRow::setLitColour(const QColor &c)
{
    for (Segmo *d : m_digits)
        d->setLitColour(c);
}

void DigitRow::resizeEvent(QResizeEvent *)
{
    // Equal cells edge to edge inside a one-pixel bezel.
    const int n = static_cast<int>(m_digits.size());
    if (n == 0)
        return;
    const int inner = width() - 2;
    for (int i = 0; i < n; ++i) {
        // Both edges come from the same formula, so rounding leaves no gaps or overlaps. With a
        // width of 102 and three digits, inner is 100 and the edges are 1, 34, 67 and 101, giving
        // cells 33, 33 and 34 wide.
        const int x0 = 1 + inner * i / n, x1 = 1 + inner * (i + 1) / n;
        m_digits[i]->setGeometry(x0, 1, x1 - x0, height() - 2);
    }
}

void DigitRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(90, 94, 102));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
    // reduction.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
