#include "ScaleModel.h"

#include <LocaleNumber.h>

#include <limits>

QString ScaleModel::valueText(qint32 v)
{
    // A blank stands in place of the sign of a non-negative number. The
    // numbers are in the user's digits, as every other number beside them.
    return v < 0 ? platform::localeWhole(v) : QLatin1Char(' ') + platform::localeWhole(v);
}

double ScaleModel::y(qint32 v) const
{
    return SpanTop + m_spanHeight - (static_cast<double>(v) - MinValue) * m_step;
}

void ScaleModel::addLabel(qint32 v, const TextMetrics &metrics)
{
    const double at = y(v);
    m_drawing.marks.push_back({Mark::Label, v, Width * 3.0 / 4.0, Width, at});
    const QString text = valueText(v);
    const double trimmedWidth = metrics.width ? metrics.width(text.trimmed()) : 0.0;
    m_drawing.texts.push_back({v, text, Width * 0.6 - trimmedWidth, at - metrics.height / 2.0});
}

void ScaleModel::layout(const TextMetrics &metrics)
{
    m_spanHeight = m_controlHeight - SpanMargin;
    // With no range the step keeps its last value.
    const qint64 range = static_cast<qint64>(MaxValue) - MinValue;
    if (range != 0)
        m_step = m_spanHeight / static_cast<double>(range);

    m_drawing = Drawing{};
    if (MaxValue == MinValue)
        return;

    // Values are counted in 16 bits: a range beyond that draws no ticks.
    const bool countable = MinValue >= std::numeric_limits<qint16>::min() &&
                           MaxValue <= std::numeric_limits<qint16>::max();
    if (countable) {
        for (qint32 v = MinValue; v <= MaxValue; ++v) {
            if (DivStep > 0 && v % DivStep == 0)
                m_drawing.marks.push_back({Mark::Division, v, Width * 7.0 / 8.0, Width, y(v)});
            if (LabelStep > 0 && v % LabelStep == 0)
                addLabel(v, metrics);
        }
    }

    if (ShowZero) {
        if (MinValue < 1 && MaxValue >= 0)
            addLabel(0, metrics);
        addLabel(MaxValue, metrics);
        addLabel(MinValue, metrics);
    }

    m_drawing.hasFrame = true;
    m_drawing.frame = QRectF(Width - 10.0, SpanTop, 10.0, m_spanHeight);
}
