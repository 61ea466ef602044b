/*
 * Shows the magnitude or phase response of a list of filters, painted into an image that
 * paintEvent copies to the widget. CalcMagnitude fills the curve arrays: the combined response of
 * the filters other than the current one is kept between calls, so that changing the current
 * filter costs one response, and is built anew after other settings, another rate or another
 * current filter. drawGraph then paints grid, curves and labels from the arrays without computing.
 * Its step has to be the one given to CalcMagnitude or a multiple of it, because the points
 * between hold no valid values.
 */
#include "EqGraph.h"

#include "CommonError.h"
#include "LocaleNumber.h"
#include "UiFonts.h"
#include "rdspdll.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double kTop = 24000.0;       // +24 dB, or +720 degrees
constexpr double kBottom = -24000.0;   // -24 dB, or -720 degrees
constexpr double kPhaseLimit = 720.0;
constexpr double kPhaseToY = 24000.0 / 720.0;
constexpr double kLeftMargin = 200.0;  // room for the dB labels
constexpr double kRightMargin = 30.0;
constexpr double kScaleTop = 27000.0;
constexpr double kScaleBottom = -30000.0; // room for the frequency labels below -24000

const QColor kBackground(222, 222, 234);
const QColor kGridColour(0, 70, 0);
const QColor kFrameColour(0, 80, 0);
const QColor kCurrentColour(255, 0, 0);
const QColor kTotalColour(255, 255, 0);

double FreqToLog(double f)
{
    return 1000.0 * std::log10(f);
}

QPen cosmeticPen(const QColor &colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    // The axis and curves are painted under a transform with different factors for x and y; a
    // cosmetic pen keeps its width in pixels there.
    pen.setCosmetic(true);
    return pen;
}

// Joins the segments of a curve into polylines: a segment that starts where
// the last one ended extends it.
class CurvePainter
{
public:
    explicit CurvePainter(QPainter &p) : m_p(p) {}
    // The last run is drawn here, so a CurvePainter has to end before the pen changes; in
    // paintCurves each one ends with its lambda call.
    ~CurvePainter() { flush(); }

    void line(const QPointF &from, const QPointF &to)
    {
        if (m_run.isEmpty() || m_run.constLast() != from) {
            flush();
            m_run.append(from);
        }
        m_run.append(to);
    }

    void flush()
    {
        if (m_run.size() > 1)
            m_p.drawPolyline(m_run);
        m_run.clear();
    }

private:
    QPainter &m_p;
    QPolygonF m_run;
};

} // namespace

// The picture's coordinate system for the current range and pixel size.
struct EqGraph::Scale
{
    double left, top, width, height; // logical: x from left, y from top downwards (height < 0)
    double pixelWidth, pixelHeight;
    double xMin, xMax;

    Scale(double freqMin, double freqMax, QSizeF pixels)
        : pixelWidth(pixels.width()), pixelHeight(pixels.height()), xMin(FreqToLog(freqMin)), xMax(FreqToLog(freqMax))
    {
        // The picture box keeps its scale in single precision.
        left = static_cast<float>(xMin - kLeftMargin);
        // Measured from the rounded left, so the right margin keeps its 30 units.
        width = xMax - left + kRightMargin;
        top = kScaleTop;
        height = kScaleBottom - kScaleTop;
    }

    QTransform transform() const
    {
        // The same mapping as map(), as a matrix. sy is negative: at 570 pixels high it is -0.01,
        // and y = 24000 becomes -240 + 270 = 30.
        const double sx = pixelWidth / width, sy = pixelHeight / height;
        return QTransform(sx, 0, 0, sy, -left * sx, -top * sy);
    }
    QPointF map(double x, double y) const
    {
        return {(x - left) * pixelWidth / width, (y - top) * pixelHeight / height};
    }
    double logicalWidth(double px) const { return px * width / pixelWidth; }
    QRectF plotArea() const { return QRectF(QPointF(xMin, kTop), QPointF(xMax, kBottom)).normalized(); }
};

EqGraph::EqGraph(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildFrequencyGrid();
    SetFs(m_samplingFreq);
}

void EqGraph::buildFrequencyGrid()
{
    m_freq.assign(kPoints, 0.0);
    m_x.assign(kPoints, 0.0);
    const double decades = std::log10(m_freqMax / m_freqMin);
    for (int i = 0; i < kPoints; ++i) {
        m_freq[i] = std::pow(10.0, decades * i / (kPoints - 1)) * m_freqMin;
        m_x[i] = FreqToLog(m_freq[i]);
    }
    // The neutral values differ: the total and current curves are logarithmic, where 0 is 0 dB,
    // while m_magOthers is a plain amplitude, where 1 changes nothing.
    m_magTotal.assign(kPoints, 0.0);
    m_magOthers.assign(kPoints, 1.0);
    m_magCurrent.assign(kPoints, 0.0);
    m_phaseTotal.assign(kPoints, 0.0);
    m_phaseCurrent.assign(kPoints, 0.0);
    m_phaseOthers.assign(kPoints, 0.0);
}

std::shared_ptr<DspSettings> EqGraph::Settings()
{
    if (!m_settings)
        m_settings = std::make_shared<DspSettings>();
    return m_settings;
}

void EqGraph::setSettings(std::shared_ptr<DspSettings> settings)
{
    m_settings = std::move(settings);
    // 0 marks the kept response as out of date, and the next CalcMagnitude rebuilds it.
    m_othersStride = 0;
}

void EqGraph::SetXScale(double lngFreqMin, double lngFreqMax)
{
    m_freqMin = lngFreqMin;
    m_freqMax = lngFreqMax;
}

void EqGraph::setSamplingFreq(float sngVal)
{
    m_samplingFreq = sngVal;
    SetFs(sngVal);
    m_othersStride = 0;
}

void EqGraph::SortCoefs(std::array<float, 5> &coefs)
{
    // The copy is needed because slots already written are read again. {1, 2, 3, 4, 5} becomes {3,
    // 2, 1, -5, -4}, and a second call brings the first order and signs back.
    const std::array<float, 5> c = coefs;
    coefs = {c[2], c[1], c[0], -c[4], -c[3]};
}

double EqGraph::dB2Amp(double v)
{
    return std::pow(10.0, v / 20000.0);
}

double EqGraph::Amp2dB(double &f)
{
    // The caller's own variable is changed: zero, a negative number or not a number becomes 1e-6,
    // which gives -120000, that is -120 dB.
    if (!(f > 0.0))
        f = 1e-6;
    return 20000.0 * std::log10(f);
}

void EqGraph::filterResponse(const DspSetting &filter, int stride, Grid &mag, Grid &phase, bool accumulate)
{
    const double *f = m_freq.data();
    const int acc = accumulate ? 1 : 0;
    if (filter.IsFilter()) {
        // 6 dB of slope make one order: 24 gives 4, 20 gives 3.
        const double order = std::nearbyint(filter.Slope() / 6.0);
        // The negated test refuses a value that is not a number too; the cast below is defined
        // just for values that fit.
        if (!(std::fabs(order) <= 2147483647.0))
            throw CommonError(CommonError::Kind::Overflow);
        FILTER_FakeFreqResp(static_cast<int32_t>(order), toInt(filter.Shape()->ShapeCode()), 0, filter.Frequency(),
                            filter.FilterType() == enFilterType::LOPASS ? 1 : 0, f, kPoints, stride, mag.data(),
                            phase.data(), acc, 1);
        return;
    }
    const auto type = filter.EType();
    if (type->Code() == TypeCode::CUSTOM) {
        const auto sections = filter.Filters();
        const auto section = sections ? sections->Item(1) : nullptr;
        if (!section)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        const QList<float> c = section->GetArray(); // a1, a2, b0, b1, b2
        // The array starts with the a coefficients and the call with the b ones, hence the order
        // 2, 3, 4, 0, 1.
        COEFS_FreqResp(c[2], c[3], c[4], c[0], c[1], f, kPoints, stride, mag.data(), phase.data(), acc, 1);
        return;
    }
    const double q = type->TypeSlope() ? filter.Slope() : filter.QBw();
    EQ_FreqResp(toInt(filter.model()->ModelCode()), filter.Frequency(), filter.Gain(), q, toInt(type->Code()), f,
                kPoints, stride, mag.data(), phase.data(), acc, 1);
}

void EqGraph::rebuildOthers(int stride)
{
    m_othersStride = 0; // stays so when a filter fails
    const auto list = Settings();
    bool first = true;
    // Items count from 1. The first enabled filter overwrites what the arrays held and each later
    // one is combined into them, so nothing of an earlier call is left at the points of this
    // stride.
    for (qint32 i = 1; i <= list->Count(); ++i) {
        if (i == m_indexCurrentFilter)
            continue;
        const auto filter = list->Item(i);
        if (!filter || !filter->Enabled())
            continue;
        filterResponse(*filter, stride, m_magOthers, m_phaseOthers, !first);
        first = false;
    }
    // No other filter is enabled: amplitude 1 and phase 0 leave the current filter's response
    // unchanged.
    if (first) {
        std::fill(m_magOthers.begin(), m_magOthers.end(), 1.0);
        std::fill(m_phaseOthers.begin(), m_phaseOthers.end(), 0.0);
    }
    m_lastIndex = m_indexCurrentFilter;
    m_othersStride = stride;
}

void EqGraph::CalcMagnitude(qint16 intNStep, bool blnChanged)
{
    // Another graph may have set another rate since this one last computed.
    SetFs(m_samplingFreq);
    // A response kept at stride 2 serves stride 4, as 4 % 2 is 0, but not stride 1, as 1 % 2 is 1,
    // which forces a rebuild.
    const int stride = intNStep < 1 ? 1 : intNStep;

    // The kept product holds fresh values only at multiples of its stride.
    if (blnChanged || m_lastIndex != m_indexCurrentFilter || m_othersStride == 0 || stride % m_othersStride != 0)
        rebuildOthers(stride);

    const auto current = Settings()->Item(m_indexCurrentFilter);
    // Thrown before the current and total curves are touched, so they keep the previous result.
    if (!current)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    if (current->Enabled()) {
        filterResponse(*current, stride, m_magCurrent, m_phaseCurrent, false);
    } else {
        std::fill(m_magCurrent.begin(), m_magCurrent.end(), 1.0);
        std::fill(m_phaseCurrent.begin(), m_phaseCurrent.end(), 0.0);
    }

    V_Init(m_magTotal.data(), 1.0, kPoints);
    V_Init(m_phaseTotal.data(), 0.0, kPoints);
    V_Sum(m_phaseTotal.data(), m_phaseOthers.data(), kPoints);
    V_Product(m_magTotal.data(), m_magOthers.data(), kPoints);
    V_Product(m_magTotal.data(), m_magCurrent.data(), kPoints);
    V_Sum(m_phaseTotal.data(), m_phaseCurrent.data(), kPoints);

    // Amplitude to thousandths of a dB, the unit of the picture's y axis: 2 becomes about 6021.
    // m_magOthers is left out, as it has to stay a plain amplitude for the next call's product.
    V_Log10(m_magTotal.data(), kPoints);
    VS_Product(m_magTotal.data(), 20000.0, kPoints);
    V_Log10(m_magCurrent.data(), kPoints);
    VS_Product(m_magCurrent.data(), 20000.0, kPoints);
    // The degrees of the curves are taken with 3.14159 for pi.
    VS_Product(m_phaseCurrent.data(), 180.0 / 3.14159, kPoints);
    VS_Product(m_phaseTotal.data(), 180.0 / 3.14159, kPoints);
}

QList<double> EqGraph::freqLabelValues(double freqMin, double freqMax)
{
    // The ends are listed whether or not they belong to the 1-2-5 series, so an upper end of 20000
    // comes twice and is drawn twice at one place, while 22000 follows 20000 as a label of its
    // own.
    QList<double> values{std::nearbyint(freqMin)};
    for (double decade : {10.0, 100.0, 1000.0, 10000.0}) {
        for (double m : {1.0, 2.0, 5.0}) {
            if (decade * m > freqMax) {
                values.append(std::nearbyint(freqMax));
                return values;
            }
            values.append(decade * m);
        }
    }
    values.append(std::nearbyint(freqMax));
    return values;
}

QString EqGraph::freqLabelText(double f)
{
    if (f > 999.0)
        return platform::localeNumber(f / 1000.0, 'g', 6) + QLatin1String("K");
    return platform::localeWhole(static_cast<qint64>(f));
}

QString EqGraph::dbLabelText(int db)
{
    return db > 0 ? QLocale().positiveSign() + platform::localeWhole(db) : platform::localeWhole(db);
}

QStringList EqGraph::shownTexts() const
{
    QStringList texts;
    // Has to keep the steps of paintLabels, including the missing 0, or the list would not match
    // the picture.
    for (int db = -24; db <= 24; db += 6) {
        if (db != 0)
            texts.append(dbLabelText(db));
    }
    for (double f : freqLabelValues(m_freqMin, m_freqMax))
        texts.append(freqLabelText(f));
    return texts;
}

void EqGraph::paintAxis(QPainter &p, const Scale &s) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setTransform(s.transform());
    // Grid lines stay inside the plot; the frame is drawn over their ends.
    p.setClipRect(s.plotArea());
    auto vertical = [&](double f) { p.drawLine(QLineF(FreqToLog(f), kBottom, FreqToLog(f), kTop)); };

    p.setPen(cosmeticPen(kGridColour, 1));
    for (double f = 20; f <= 100; f += 10)
        vertical(f);
    for (double f = 100; f <= 1000; f += 100)
        vertical(f);
    for (double f = 1000; f <= 10000; f += 1000)
        vertical(f);
    const double top = std::nearbyint(m_freqMax);
    for (double f = 10000; f <= top; f += 10000)
        vertical(f);
    for (double y = kBottom; y <= kTop; y += 6000)
        p.drawLine(QLineF(s.xMin, y, s.xMax, y));
    // Ticks for each dB at the left edge, 1 Hz long: from a minimum of 10 Hz that is 1000
    // log10(1.1), about 41 units.
    for (double y = kBottom; y <= kTop; y += 1000)
        p.drawLine(QLineF(s.xMin, y, FreqToLog(m_freqMin + 1.0), y));

    p.setPen(cosmeticPen(kGridColour, 1, Qt::DotLine));
    for (double f : {15.0, 150.0, 1500.0, 15000.0})
        vertical(f);

    p.setPen(cosmeticPen(kGridColour, 2));
    p.drawLine(QLineF(FreqToLog(10.0), 0.0, s.xMax, 0.0));
    for (double f : {100.0, 1000.0, 10000.0})
        vertical(f);

    // The frame is 2 pixels wide and centred on the plot's edge; the clip would cut off its outer
    // half.
    p.setClipping(false);
    p.setPen(cosmeticPen(kFrameColour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(s.plotArea());
    p.restore();
}

void EqGraph::paintCurves(QPainter &p, const Scale &s, int stride) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setTransform(s.transform());
    // A phase curve beyond the plotted range would run over the margins.
    p.setClipRect(s.plotArea());

    auto magnitude = [&](const Grid &value, double offset) {
        CurvePainter curve(p);
        QPointF prev(m_x[0], std::clamp(value[0] + offset, kBottom, kTop));
        for (int i = stride; i < kPoints; i += stride) {
            const double x = m_x[i], y = value[i] + offset;
            // A point outside draws nothing but is kept, moved to the edge, as the start of the
            // next segment. If 30000 is followed by 20000 the line enters from 24000; on the way
            // out it ends at the last point inside. x is tested as well, since SetXScale moves the
            // limits without rebuilding the grid.
            if (y >= kBottom && y <= kTop && x >= s.xMin && x <= s.xMax) {
                const QPointF point(x, y);
                curve.line(prev, point);
                prev = point;
            } else {
                // Not a number counts as below the plot.
                prev = QPointF(std::clamp(x, s.xMin, s.xMax), y > kTop ? kTop : (y >= kBottom ? y : kBottom));
            }
        }
    };
    auto phase = [&](const Grid &value, double offset) {
        CurvePainter curve(p);
        auto clamped = [](double v) { return v > kPhaseLimit ? kPhaseLimit : (v >= -kPhaseLimit ? v : -kPhaseLimit); };
        QPointF prev(m_x[0], clamped(value[0] + offset) * kPhaseToY);
        for (int i = stride; i < kPoints; i += stride) {
            const double v = value[i] + offset;
            if (v >= -kPhaseLimit && v <= kPhaseLimit) {
                const QPointF point(m_x[i], v * kPhaseToY);
                curve.line(prev, point);
                prev = point;
            } else {
                prev = QPointF(m_x[i], clamped(v) * kPhaseToY);
            }
        }
    };

    const QPen current = cosmeticPen(kCurrentColour, 1);
    const QPen total = cosmeticPen(kTotalColour, 1);
    if (m_showPhase) {
        p.setPen(current);
        phase(m_phaseCurrent, 0.0);
        p.setPen(total);
        // An inverted channel moves the total by half a turn, 6000 units down.
        phase(m_phaseTotal, m_chInverted ? -180.0 : 0.0);
    } else {
        p.setPen(current);
        magnitude(m_magCurrent, 0.0);
        p.setPen(total);
        magnitude(m_magTotal, m_addChGain ? 1000.0 * m_chGain : 0.0);
    }
    p.restore();
}

void EqGraph::paintLabels(QPainter &p, const Scale &s) const
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Text is placed in pixels, because the transform of the axis would turn it upside down and
    // stretch it.
    p.resetTransform();
    const QFont font = widgets::designFont(QStringLiteral("Arial"), 8);
    p.setPen(Qt::black);
    const double plotTop = s.map(0, kTop).y(), plotBottom = s.map(0, kBottom).y();

    // The left margin fits the dB labels in the design's font; a wider
    // substitute is made smaller until they fit, or "+24" would lose its sign
    // off the picture's edge.
    QFont dbFont = font;
    {
        double widest = 0;
        for (int db : {24, -24, 18, -18, 12, -12})
            widest = std::max(widest, QFontMetricsF(font, &m_picture).horizontalAdvance(dbLabelText(db)));
        // Labels end 20 units left of the plot, so 180 of the margin's 200 units are room. Where
        // that is 32 pixels and the widest label takes 40, the font shrinks to 0.8 of its size.
        const double room = s.map(s.xMin - 20.0, 0).x();
        if (widest > room && room > 0)
            dbFont.setPointSizeF(font.pointSizeF() * room / widest);
    }
    p.setFont(dbFont);
    const QFontMetricsF dbMetrics(dbFont, &m_picture);
    for (int v = -24000; v <= 24000; v += 6000) {
        if (v == 0)
            continue;
        const QString text = dbLabelText(v / 1000);
        const double textWidth = dbMetrics.horizontalAdvance(text);
        const double textHeight = dbMetrics.height();
        const QPointF at = s.map(s.xMin - (s.logicalWidth(textWidth) + 20.0), v);
        // Keeps the outer labels beside the plot: with the plot from 30 to 510 and text 14 high,
        // +24 would start at 23 and moves to 30, -24 at 503 and moves to 496.
        const double top = std::max(plotTop, std::min(at.y() - textHeight / 2.0, plotBottom - textHeight));
        p.drawText(QRectF(at.x(), top, textWidth + 1.0, textHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    p.setFont(font);
    const QFontMetricsF fm(font, &m_picture);
    const double textHeight = fm.height();
    const double top = s.map(0, -23990.0).y();
    for (double f : freqLabelValues(m_freqMin, m_freqMax)) {
        const QString text = freqLabelText(f);
        const double textWidth = s.logicalWidth(fm.horizontalAdvance(text));
        // Centred as the whole number would be, so 1K sits where 1000 would.
        double x = FreqToLog(f) - s.logicalWidth(fm.horizontalAdvance(QString::number(static_cast<qlonglong>(f)))) / 2.0;
        x = std::max(x, s.xMin);
        if (x + textWidth > s.xMax)
            x = s.xMax - textWidth;
        const QPointF at = s.map(x, 0);
        p.drawText(QRectF(at.x(), top, fm.horizontalAdvance(text) + 1.0, textHeight), Qt::AlignLeft | Qt::AlignTop,
                   text);
    }
    p.restore();
}

bool EqGraph::preparePicture()
{
    if (width() <= 0 || height() <= 0)
        return false;
    const qreal dpr = devicePixelRatioF();
    // The image has device pixels: 400 by 200 at a ratio of 1.5 makes 600 by 300. With the ratio
    // set, painters go on using the widget's own coordinates.
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (m_picture.size() != device) {
        m_picture = QImage(device, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, and drawAxis paints without clearing first.
        m_picture.fill(kBackground);
    }
    return true;
}

bool EqGraph::render(int stride)
{
    if (!preparePicture())
        return false;
    const Scale s(m_freqMin, m_freqMax, QSizeF(size()));
    QPainter p(&m_picture);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), kBackground);
    p.fillRect(QRectF(s.map(s.xMin, kTop), s.map(s.xMax, kBottom)), Qt::black);
    paintAxis(p, s);
    paintCurves(p, s, stride);
    paintLabels(p, s);
    return true;
}

void EqGraph::drawAxis()
{
    if (!preparePicture())
        return;
    QPainter p(&m_picture);
    paintAxis(p, Scale(m_freqMin, m_freqMax, QSizeF(size())));
    update();
}

void EqGraph::drawGraph(qint16 intStep)
{
    const int stride = intStep < 1 ? 1 : intStep;
    try {
        // Kept just after a drawing that worked, so a resize repeats that step and not a failed
        // one.
        if (render(stride))
            m_lastDrawStride = stride;
    } catch (const std::exception &) {
        // A graph that cannot be drawn keeps what it showed; the editor goes on.
    }
    update();
}

void EqGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), kBackground);
    else
        p.drawImage(QPointF(0, 0), m_picture);
}

void EqGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Painted again from the kept arrays, with nothing recomputed; a step of 0 means there is no
    // drawing to repeat.
    if (m_lastDrawStride > 0)
        render(m_lastDrawStride);
}
