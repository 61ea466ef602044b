/*
 * Connects a QWidget to a layout model that works in twips: the widget supplies height, font
 * measures and property values, and paints the finished drawing in pixels. Setters and resizes go
 * through layoutScale(), which rebuilds the drawing and schedules a repaint. paintEvent() computes
 * no layout of its own, so it shows whatever the last layout left in the model.
 */
#include "GraduedVScale.h"

#include <Twips.h>
#include <UiFonts.h>

#include <QFontMetricsF>
#include <QPainter>

using widgets::PropertyEntry;

namespace {
const PropertyEntry<qint32> kMaxValue{"MaxValue", 10};
const PropertyEntry<qint32> kMinValue{"MinValue", 0};
const PropertyEntry<qint16> kLabelStep{"LabelStep", 5};
const PropertyEntry<qint16> kDivStep{"DivStep", 1};
const PropertyEntry<bool> kLeftLabel{"LeftLabel", true};
// A bag without this entry turns ShowZero on, while a newly built model has it off. The two
// defaults differ on purpose of the tests, so a fresh scale writes this entry.
const PropertyEntry<bool> kShowZero{"ShowZero", true};
} // namespace

GraduedVScale::GraduedVScale(QWidget *parent)
    : QWidget(parent), m_font(widgets::designFont(QStringLiteral("Arial"), 6))
{
    setObjectName(QStringLiteral("GraduedVScale"));
    // Qt no longer clears the background with this attribute, so paintEvent() has to fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedWidth(twips::toPixelsX(ScaleModel::Width));
    layoutScale();
}

ScaleModel::TextMetrics GraduedVScale::textMetrics() const
{
    const QFontMetricsF fm(m_font);
    const double perPixel = twips::perPixelX();
    ScaleModel::TextMetrics m;
    // The metrics and the factor are captured by value, so the function stays usable after this
    // method has returned.
    m.width = [fm, perPixel](const QString &text) { return fm.horizontalAdvance(text) * perPixel; };
    m.height = twips::fromPixelsY(fm.height());
    return m;
}

QStringList GraduedVScale::shownTexts() const
{
    QStringList texts;
    for (const ScaleModel::Text &t : m_model.drawing().texts)
        texts.append(t.text);
    return texts;
}

void GraduedVScale::layoutScale()
{
    // The height goes in first because layout() derives the span, and from it each y, from the
    // stored height.
    m_model.setControlHeight(twips::fromPixelsY(height()));
    m_model.layout(textMetrics());
    update();
}

void GraduedVScale::setMaxValue(qint32 v) { m_model.MaxValue = v; layoutScale(); }
void GraduedVScale::setMinValue(qint32 v) { m_model.MinValue = v; layoutScale(); }
void GraduedVScale::setLabelStep(qint16 v) { m_model.LabelStep = v; layoutScale(); }
void GraduedVScale::setDivStep(qint16 v) { m_model.DivStep = v; layoutScale(); }
void GraduedVScale::setLeftLabel(bool v) { m_model.LeftLabel = v; layoutScale(); }
void GraduedVScale::setShowZero(bool v) { m_model.ShowZero = v; layoutScale(); }

void GraduedVScale::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutScale();
}

void GraduedVScale::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::white);
    p.setFont(m_font);
    const ScaleModel::Drawing &d = m_model.drawing();
    for (const ScaleModel::Mark &m : d.marks) {
        const int y = twips::toPixelsY(m.y);
        p.drawLine(twips::toPixelsX(m.x1), y, twips::toPixelsX(m.x2), y);
    }
    // drawText() takes the baseline, while the model gives the top of the text, so the ascent is
    // added.
    const double ascent = QFontMetricsF(m_font).ascent();
    for (const ScaleModel::Text &t : d.texts)
        p.drawText(QPointF(twips::toPixelsX(t.left), twips::toPixelsY(t.top) + ascent), t.text);
    if (d.hasFrame) {
        p.setBrush(Qt::NoBrush);
        const QRect r = twips::toPixels(d.frame);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
        // subtraction; the maximum keeps an empty frame from going negative.
        p.drawRect(QRect(r.left(), r.top(), std::max(r.width() - 1, 0), std::max(r.height() - 1, 0)));
    }
}

void GraduedVScale::ReadProperties(const widgets::PropertyBag &bag)
{
    // The tests compare this order of reads with the one the bag records, so keep it when adding a
    // property.
    m_model.DivStep = kDivStep.read(bag);
    m_model.LabelStep = kLabelStep.read(bag);
    m_model.MaxValue = kMaxValue.read(bag);
    m_model.MinValue = kMinValue.read(bag);
    m_model.LeftLabel = kLeftLabel.read(bag);
    m_model.ShowZero = kShowZero.read(bag);
}

void GraduedVScale::WriteProperties(widgets::PropertyBag &bag) const
{
    // A value equal to its entry's default leaves nothing in the bag.
    kMaxValue.write(bag, m_model.MaxValue);
    kMinValue.write(bag, m_model.MinValue);
    kLabelStep.write(bag, m_model.LabelStep);
    kDivStep.write(bag, m_model.DivStep);
    kLeftLabel.write(bag, m_model.LeftLabel);
    kShowZero.write(bag, m_model.ShowZero);
}
