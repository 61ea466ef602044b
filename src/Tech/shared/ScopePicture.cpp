/*
 * Keeps a drawing in an off-screen image and builds oscilloscope pictures on it. Cls, Line and
 * Print change the image at once and request a repaint, while paintEvent merely copies it to the
 * screen. The scope functions use those three calls to draw a scale and then a trace over it;
 * drawing the scale clears the picture, so it has to come first. Sample value 128 is the level
 * that both trace formulas leave unshifted.
 */
#include "ScopePicture.h"

#include <LocaleNumber.h>
#include <UiFonts.h>

#include <QPainter>

#include <cmath>

ScopePicture::ScopePicture(QWidget *parent) : QWidget(parent)
{
    // Qt no longer erases the background before painting, so paintEvent must cover the whole
    // widget; syncSurface ensures the image is large enough for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = widgets::designFont(QStringLiteral("MS Serif"), 6);
    m_image = QImage(1, 1, QImage::Format_RGB32);
    m_image.fill(backColour());
}

void ScopePicture::syncSurface()
{
    // A hidden widget gets its resize event only when shown, but the host draws
    // on it before that: the surface follows the size whenever it is used.
    const QSize want = size().expandedTo(QSize(1, 1));
    if (m_image.size() == want)
        return;
    QImage next(want, QImage::Format_RGB32);
    next.fill(backColour());
    // Earlier content stays unscaled at the top left. The temporary painter ends with this
    // statement, before the image is assigned.
    QPainter(&next).drawImage(0, 0, m_image);
    m_image = next;
}

const QImage &ScopePicture::image() const
{
    const_cast<ScopePicture *>(this)->syncSurface();
    return m_image;
}

void ScopePicture::Cls()
{
    syncSurface();
    m_lines = 0;
    m_texts.clear();
    m_image.fill(backColour());
    update();
}

void ScopePicture::Line(const QPointF &from, const QPointF &to, const QColor &colour)
{
    syncSurface();
    QPainter p(&m_image);
    p.setPen(QPen(colour, 1));
    p.drawLine(from, to);
    ++m_lines;
    update();
}

void ScopePicture::Print(const QPointF &at, const QString &text, const QColor &colour, double points)
{
    syncSurface();
    QPainter p(&m_image);
    QFont f = m_font;
    f.setPointSizeF(points);
    p.setFont(f);
    p.setPen(colour);
    // The point is the top left corner of the text, not its baseline. The rectangle reaches past
    // the picture, so a label near the right or bottom edge is cut by the image rather than by its
    // rectangle.
    p.drawText(QRectF(at, QSizeF(m_image.width() + 100, m_image.height() + 100)),
               Qt::AlignLeft | Qt::AlignTop, text);
    m_texts.append(text);
    update();
}

void ScopePicture::paintEvent(QPaintEvent *)
{
    syncSurface();
    QPainter(this).drawImage(0, 0, m_image);
}

namespace scope {
namespace {

const QColor kTick{0, 150, 0};
const QColor kZero{0, 100, 0};
const QColor kVoltLabel{0, 200, 0};
const QColor kCurrentTick{150, 0, 0};
const QColor kCurrentLabel{200, 0, 0};
const QColor kTraceVW{0, 255, 0};
constexpr double LabelPoints = 6;

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Draws a polyline through points 1 to U of the samples (U their upper bound).
// A point that is not a number (a gain of NaN or infinity) breaks the line.
template <typename PointOf>
void polyline(ScopePicture &picture, std::span<const qint16> samples, const QColor &colour, PointOf point)
{
    const qsizetype upper = static_cast<qsizetype>(samples.size()) - 1;
    // Sample 0 is never drawn, and fewer than three samples give no segment, so point is never
    // called with an upper bound of 0 to divide by. One non-finite point drops both segments that
    // touch it.
    for (qsizetype i = 1; i <= upper - 1; ++i) {
        const QPointF a = point(i, upper), b = point(i + 1, upper);
        if (finite(a) && finite(b))
            picture.Line(a, b, colour);
    }
}

} // namespace

int divisionStep(int innerHeight)
{
    // Halves round to the even number: a height of 255 gives 26, 245 gives 24, and 5 gives 0.
    return static_cast<int>(std::nearbyint(innerHeight / 10.0));
}

void drawAxes(ScopePicture &picture, Scale scale)
{
    picture.Cls();
    const int w = picture.innerWidth();
    const int step = divisionStep(picture.innerHeight());
    const int end = picture.innerHeight();
    // A picture too low for one division has no scale to draw.
    if (step <= 0)
        return;

    const int voltsPerDivision = scale == Scale::R ? 50 : 30;
    int n = 4;
    // The step must be positive or this loop would not end. At height 200 the step is 20: the
    // first mark is 4 divisions up (120 V, or 200 V for R), zero lies at y 100 and the last mark
    // is -5 divisions at y 200.
    for (int y = step; y <= end; y += step, --n) {
        if (n == 0)
            picture.Line(QPointF(0, y), QPointF(w, y), kZero);
        picture.Line(QPointF(1, y), QPointF(5, y), kTick);
        const QString volts = platform::localeWhole(n * voltsPerDivision) + QStringLiteral(" V");
        picture.Print(QPointF(7, y - 5), platform::inWrittenOrder(volts), kVoltLabel, LabelPoints);
    }
    if (scale != Scale::R)
        return;
    n = 4;
    for (int y = step; y <= end; y += step, --n) {
        picture.Line(QPointF(w - 5, y), QPointF(w - 1, y), kCurrentTick);
        const QString amperes = platform::localeWhole(n * 25) + QStringLiteral(" A");
        picture.Print(QPointF(w - 30, y - 5), platform::inWrittenOrder(amperes), kCurrentLabel, LabelPoints);
    }
}

bool drawTraceVW(ScopePicture &picture, std::span<const qint16> samples)
{
    drawAxes(picture, Scale::VW);
    if (samples.empty())
        return false;
    const double w = picture.innerWidth(), h = picture.innerHeight();
    polyline(picture, samples, kTraceVW, [&](qsizetype j, qsizetype upper) {
        const float x = static_cast<float>(30.0 + (w - 30.0) * static_cast<double>(j) / upper);
        // Sample 128 gives 136.96 - 8.96 = 128, about mid-height; larger samples lie lower, as y
        // grows downwards.
        const float y = static_cast<float>((samples[j] * 1.07 - 8.96) * h / 255.0);
        return QPointF(x, y);
    });
    return true;
}

bool drawTraceR(ScopePicture &picture, std::span<const qint16> samples, double gain, const QColor &colour,
                bool clear)
{
    // Without clearing, the trace is laid over what is already there, so several can share one
    // scale.
    if (clear)
        drawAxes(picture, Scale::R);
    if (samples.empty())
        return false;
    const double w = picture.innerWidth(), h = picture.innerHeight();
    polyline(picture, samples, colour, [&](qsizetype j, qsizetype upper) {
        // 30 pixels stay free on each side, the right-hand ones for the ampere labels.
        const float x = static_cast<float>(30.0 + (w - 60.0) * static_cast<double>(j) / upper);
        // The gain spreads samples around 128: with gain 2, 128 stays 128 and 138 becomes 148
        // before scaling to the height.
        const float y = static_cast<float>((samples[j] * gain - (gain - 1.0) * 128.0) * h / 255.0);
        return QPointF(x, y);
    });
    return true;
}

} // namespace scope
