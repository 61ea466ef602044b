/*
 * Computes and paints the response curves of a 32-band equalizer and turns mouse movement over the
 * box into gain changes. drawGraph compares the shared settings with the copy kept from its last
 * call, recomputes the curves that are out of date, paints into the box's picture and then keeps a
 * new copy. Painting and hit testing share one logarithmic scale, converted by toPixels and
 * toScale. A drag only emits GainChanged: whoever receives it has to store the gain and call
 * drawGraph before the dot moves.
 */
#include "Eq32Band.h"

#include "GraphPicture.h"
#include "LocaleNumber.h"
#include "Twips.h"
#include "UiFonts.h"
#include "rdspdll.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr double kFreqLow = 14.0;
constexpr double kFreqHigh = 22360.0;
constexpr double kTop = 24000.0;
constexpr double kBottom = -24000.0;
constexpr qint16 kBands = C32BandEq::kBands;

const QColor kGrid(0, 143, 0);
const QColor kBright(0, 255, 0);
const QColor kDot(255, 0, 0);
const QColor kGainsCurve(255, 255, 0);
const QColor kFitCurve(255, 0, 0);

QString freqLabelText(double f)
{
    if (f < 1000.0)
        return platform::localeWhole(static_cast<qint64>(f));
    return platform::localeNumber(f / 1000.0, 'g', 6) + QLatin1Char('K');
}

} // namespace

Eq32Band::Eq32Band(QObject *parent) : QObject(parent)
{
    BuildFrequencyGrid();
    ApplyScale();
}

double Eq32Band::FreqToLog(double f)
{
    // A decade is 1000 units wide: 100 Hz is at 2000, 1000 Hz at 3000. f has to be above zero.
    return 1000.0 * std::log10(f);
}

void Eq32Band::BuildFrequencyGrid()
{
    // Equal steps of the logarithm: decades is about 3.203, so point 0 is 14 Hz, point 500 about
    // 559.5 Hz and point 1000 is 22360 Hz.
    const double decades = std::log10(kFreqHigh / kFreqLow);
    for (int i = 0; i < kPoints; ++i) {
        m_dblFreq[i] = kFreqLow * std::pow(10.0, decades * i / (kPoints - 1));
        m_dblX[i] = FreqToLog(m_dblFreq[i]);
    }
}

std::shared_ptr<C32BandEq> Eq32Band::Settings()
{
    if (!m_settings)
        m_settings = std::make_shared<C32BandEq>();
    return m_settings;
}

void Eq32Band::setSettings(std::shared_ptr<C32BandEq> settings)
{
    m_settings = std::move(settings);
}

void Eq32Band::setGraph(GraphPicture *box)
{
    if (m_objGraph)
        m_objGraph->removeEventFilter(this);
    m_objGraph = box;
    if (m_objGraph)
        m_objGraph->installEventFilter(this);
    ApplyScale();
}

void Eq32Band::ApplyScale()
{
    // The 140 units left of 14 Hz leave room for the dB labels: left is about 1006, width about
    // 3373.
    m_scaleLeft = FreqToLog(kFreqLow) - 140.0;
    m_scaleWidth = FreqToLog(kFreqHigh) - m_scaleLeft + 30.0;
}

QPointF Eq32Band::toPixels(const QPointF &scale) const
{
    // The scale's height is negative, so a higher level gets a smaller y: in a box 570 pixels high
    // +24000 lands at 30 and -24000 at 510. Without a box the size counts as 1 by 1.
    const double w = m_objGraph ? m_objGraph->width() : 1.0;
    const double h = m_objGraph ? m_objGraph->height() : 1.0;
    return {(scale.x() - m_scaleLeft) * w / m_scaleWidth, (scale.y() - kScaleTop) * h / kScaleHeight};
}

QPointF Eq32Band::toScale(const QPointF &pixel) const
{
    const double w = m_objGraph ? m_objGraph->width() : 1.0;
    const double h = m_objGraph ? m_objGraph->height() : 1.0;
    return {m_scaleLeft + pixel.x() * m_scaleWidth / w, kScaleTop + pixel.y() * kScaleHeight / h};
}

void Eq32Band::response(const std::array<double, 32> &gains, double q4, Grid &magDb)
{
    SetFs(kSamplingFreq);
    GEQ32_FreqResp(1, 0, gains.data(), q4, 32, m_dblFreq.data(), kPoints, 1, magDb.data(), nullptr, 0, 1);
    V_Log10(magDb.data(), kPoints);
    VS_Product(magDb.data(), 20.0, kPoints);
}

void Eq32Band::drawGraph()
{
    const std::shared_ptr<C32BandEq> s = Settings();
    // The first call compares with newly made settings. Where nothing differs from them no curve
    // is computed, and both keep the zeros they were created with, a flat line at 0 dB.
    if (!m_objLastSettings)
        m_objLastSettings = std::make_shared<C32BandEq>();
    std::array<double, 32> gains{}, desired{};
    bool gainsChanged = s->Q() != m_objLastSettings->Q();
    bool desiredChanged = gainsChanged;
    for (qint16 i = 1; i <= kBands; ++i) {
        gains[i - 1] = s->Gain(i);
        desired[i - 1] = s->DesiredGain(i);
        gainsChanged = gainsChanged || gains[i - 1] != m_objLastSettings->Gain(i);
        desiredChanged = desiredChanged || desired[i - 1] != m_objLastSettings->DesiredGain(i);
    }
    // The same factor as in GetGainFromDesired, so the red curve shows the very fit that method
    // would store.
    const double q4 = 4.0 * s->Q();
    if (gainsChanged) {
        response(gains, q4, m_dblMagGains);
        ++m_gainComputations;
    }
    if (desiredChanged) {
        std::array<double, 32> fitted{};
        // Needed here too, because the fit runs before response() sets the rate.
        SetFs(kSamplingFreq);
        GEQ32_Optimize(desired.data(), fitted.data(), q4, -1);
        response(fitted, q4, m_dblMagFit);
        ++m_fitComputations;
    }

    // Without a picture the painting is skipped, but the curves above are up to date and the copy
    // below is still taken.
    if (m_objGraph && !m_objGraph->picture().isNull()) {
        QPainter p(&m_objGraph->picture());
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(m_objGraph->size())), m_objGraph->background());
        DrawAxes(p);
        for (qint16 i = 1; i <= kBands; ++i)
            DrawDesiredPoint(p, s->Freq(i), s->DesiredGain(i));
        DrawCurves(p);
        p.end();
        m_objGraph->update();
    }
    // A copy, because the settings object is shared and changed in place: compared with itself it
    // would never show a change.
    m_objLastSettings = s->Clone();
}

void Eq32Band::GetGainFromDesired()
{
    const std::shared_ptr<C32BandEq> s = Settings();
    std::array<double, 32> desired{}, fitted{};
    for (qint16 i = 1; i <= kBands; ++i)
        desired[i - 1] = s->DesiredGain(i);
    SetFs(kSamplingFreq);
    GEQ32_Optimize(desired.data(), fitted.data(), 4.0 * s->Q(), -1);
    for (qint16 i = 1; i <= kBands; ++i)
        s->setGain(i, fitted[i - 1]);
}

qint16 Eq32Band::FindBandAt(double x, double y)
{
    const std::shared_ptr<C32BandEq> s = Settings();
    // The nearest band by horizontal distance wins, the lower number on a tie.
    double best = 100000.0;
    qint16 band = -1;
    for (qint16 i = 1; i <= kBands; ++i) {
        const double d = std::fabs(x - FreqToLog(s->Freq(i)));
        if (d < best) {
            best = d;
            band = i;
        }
    }
    // 50 units are a factor of 10^0.05, about 12 percent in frequency. If x is not a number no
    // distance compares as smaller, best stays at 100000 and the call ends here, before band -1
    // could reach DesiredGain.
    if (!(best < 50.0))
        return -1;
    // The level is rounded to whole dB first. With a desired gain of 7 a press at 3400 gives |3 -
    // 7| = 4 and hits; one at 2400 gives 5 and misses.
    const double g = std::nearbyint(y / 1000.0);
    return std::fabs(g - s->DesiredGain(band)) < 5.0 ? band : -1;
}

// ---- drawing ---------------------------------------------------------------

void Eq32Band::DrawAxes(QPainter &p) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const double xLow = FreqToLog(kFreqLow), xHigh = FreqToLog(kFreqHigh);
    auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QLineF(toPixels({x1, y1}), toPixels({x2, y2})));
    };
    auto vertical = [&](double f) { line(FreqToLog(f), kBottom, FreqToLog(f), kTop); };

    p.setPen(QPen(kGrid, 1));
    for (double decade : {10.0, 100.0, 1000.0})
        for (int m = 2; m <= 9; ++m)
            vertical(decade * m);
    vertical(20000.0);
    for (double y = kBottom; y <= kTop; y += 6000.0)
        line(xLow, y, xHigh, y);

    p.setPen(QPen(kGrid, 1, Qt::DotLine));
    for (double f : {150.0, 1500.0, 15000.0})
        vertical(f);

    p.setPen(QPen(kBright, 1));
    line(xLow, 0.0, xHigh, 0.0);
    for (double f : {100.0, 1000.0, 10000.0})
        vertical(f);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(toPixels({xLow, kTop}), toPixels({xHigh, kBottom})));
    p.restore();
    DrawLabels(p);
}

void Eq32Band::DrawLabels(QPainter &p) const
{
    p.save();
    const QFont font = widgets::designFont(QStringLiteral("Arial"), 8);
    p.setFont(font);
    p.setPen(kBright);
    const QFontMetricsF fm(font, p.device());
    const double h = fm.height();
    // The numbers are in the user's digits, as the window's other numbers;
    // the picture names them for the tests that read what a window shows.
    QStringList shown;
    auto print = [&](const QPointF &topLeft, const QString &text) {
        p.drawText(QRectF(topLeft, QSizeF(fm.horizontalAdvance(text) + 2.0, h)), Qt::AlignLeft | Qt::AlignTop,
                   text);
        shown.append(text);
    };

    for (double f : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
        const QString text = freqLabelText(f);
        const QPointF at = toPixels({FreqToLog(f), -25000.0});
        print({at.x() - fm.horizontalAdvance(text) / 2.0, at.y()}, text);
    }
    print(toPixels({(FreqToLog(kFreqLow) + FreqToLog(kFreqHigh)) / 2.0, -27200.0}), QStringLiteral("Hz"));

    const double xLow = toPixels({FreqToLog(kFreqLow), 0.0}).x();
    for (int v = -24; v <= 24; v += 6) {
        const QString digits = platform::localeWhole(std::abs(v));
        const QString text = (v < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
        const double y = toPixels({0.0, 1000.0 * v}).y();
        // The width of an "a" makes room for the sign, which is narrower in Arial, so the digits
        // end just short of the plot's edge.
        print({xLow - fm.horizontalAdvance(QStringLiteral("a") + digits), y - h / 2.0}, text);
    }
    print({0.0, toPixels({0.0, 0.0}).y() - h / 2.0}, QStringLiteral("dB"));
    p.restore();
    if (m_objGraph)
        m_objGraph->setProperty("shownTexts", shown);
}

void Eq32Band::DrawDesiredPoint(QPainter &p, double freq, double gain) const
{
    const double g = std::clamp(gain, -24.0, 24.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kDot);
    // The centre is mapped to pixels first, so the dot stays 5 pixels across in a box of whatever
    // size.
    p.drawEllipse(toPixels({FreqToLog(freq), g * 1000.0}), 2.5, 2.5);
    p.restore();
}

void Eq32Band::DrawCurves(QPainter &p) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    auto curve = [&](const Grid &mag) {
        // Segments with both ends strictly inside the plot, joined into runs.
        QPolygonF run;
        auto flush = [&] {
            if (run.size() > 1)
                p.drawPolyline(run);
            run.clear();
        };
        for (int i = 0; i < kPoints - 1; ++i) {
            const double y1 = 1000.0 * mag[i], y2 = 1000.0 * mag[i + 1];
            // The limits themselves count as outside, and so does a value that is not a number:
            // levels of 23, 24 and 23 dB leave out both segments.
            if (y1 > kBottom && y1 < kTop && y2 > kBottom && y2 < kTop) {
                if (run.isEmpty())
                    run.append(toPixels({m_dblX[i], y1}));
                run.append(toPixels({m_dblX[i + 1], y2}));
            } else {
                flush();
            }
        }
        flush();
    };
    p.setPen(QPen(kGainsCurve, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    curve(m_dblMagGains);
    // Thinner and drawn last, so the yellow curve shows on both sides where the two coincide.
    p.setPen(QPen(kFitCurve, 1));
    curve(m_dblMagFit);
    p.restore();
}

// ---- mouse -----------------------------------------------------------------

bool Eq32Band::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_objGraph)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPointF at = toScale(static_cast<QMouseEvent *>(event)->position());
        // A press away from the dots gives -1, which keeps the moves that follow from emitting
        // anything.
        m_intSelBand = FindBandAt(at.x(), at.y());
        break;
    }
    case QEvent::MouseMove: {
        const auto *m = static_cast<QMouseEvent *>(event);
        // An exact match, not a bit test: while a second button is held the drag pauses.
        if (m->buttons() == Qt::LeftButton && m_intSelBand >= 0) {
            const QPointF at = toScale(m->position());
            // Twips as lengths of the scale: the scale's origin is not taken off.
            const double xTw = at.x() * twips::fromPixelsX(m_objGraph->width()) / m_scaleWidth;
            // kScaleHeight is negative, so a level above 0 dB gives a negative length.
            const double yTw = at.y() * twips::fromPixelsY(m_objGraph->height()) / kScaleHeight;
            emit GainChanged(m_intSelBand, at.y() / 1000.0, xTw, yTw);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_intSelBand = -1;
        break;
    case QEvent::Resize:
        // The picture takes the new size at the next drawing.
        if (m_objLastSettings)
            drawGraph();
        break;
    default:
        break;
    }
    // The events are only watched; the box still receives them.
    return QObject::eventFilter(watched, event);
}
