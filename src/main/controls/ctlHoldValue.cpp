/*
 * Shows a held reading in a right-aligned label that fills the widget. A reading goes through
 * setValue to the model, which accepts or rejects it; only an accepted one rewrites the text. The
 * text is built from the model's shown value, so changed decimals, a resize or a show can rebuild
 * it without a new reading. Both colours live in this widget and are pushed into two palettes by
 * applyColours.
 */
#include "ctlHoldValue.h"

#include <Clock.h>
#include <UiFonts.h>

#include <QLabel>

using widgets::PropertyEntry;

namespace {

constexpr double DefaultFontPoints = 8.25;

const PropertyEntry<quint32> kBackColor{"BackColor", 0u};
const PropertyEntry<quint32> kForeColor{"ForeColor", widgets::oleRgb(255, 255, 255)};
const PropertyEntry<float> kValue{"Value", 0.0f};
const PropertyEntry<qint32> kHoldTime{"HoldTime", HoldValueModel::DefaultHoldTime};
const PropertyEntry<qint16> kNumDecimalPlaces{"NumDecimalPlaces", HoldValueModel::DefaultDecimals};
const QString kFont = QStringLiteral("Font");

} // namespace

QFont ctlHoldValue::defaultFont() { return widgets::designFont(QStringLiteral("Arial"), DefaultFontPoints); }

ctlHoldValue::ctlHoldValue(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlHoldValue"));
    setAutoFillBackground(true);
    m_lblText = new QLabel(this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblText->setAutoFillBackground(true);
    m_lblText->setFont(defaultFont());
    applyColours();
    resize(81, 19);
    // A widget not yet visible gets its resize event only when it is shown, so the label is sized
    // by hand here.
    m_lblText->setGeometry(rect());
    RefreshHoldText();
}

void ctlHoldValue::setNumDecimalPlaces(qint16 n)
{
    m_model.setNumDecimalPlaces(n);
    RefreshHoldText();
}

void ctlHoldValue::setValue(float v)
{
    // A rejected reading costs a tick read and two comparisons, nothing more.
    if (!m_model.accepts(v, platform::GetTickCount()))
        return;
    // The tick count is read again here, so it can be slightly later than the one the check used.
    m_model.accept(v, platform::GetTickCount());
    RefreshHoldText();
}

QFont ctlHoldValue::Font() const { return m_lblText->font(); }

void ctlHoldValue::setFont(const QFont &f) { m_lblText->setFont(f); }

void ctlHoldValue::setBackColor(widgets::OleColor c)
{
    m_backColor = c;
    applyColours();
}

void ctlHoldValue::setForeColor(widgets::OleColor c)
{
    m_foreColor = c;
    applyColours();
}

void ctlHoldValue::applyColours()
{
    QPalette own = palette();
    own.setColor(QPalette::Window, widgets::toQColor(m_backColor));
    setPalette(own);
    QPalette label = m_lblText->palette();
    // The label fills its own background and covers the whole widget, so it needs the back colour
    // as well.
    label.setColor(QPalette::Window, widgets::toQColor(m_backColor));
    label.setColor(QPalette::WindowText, widgets::toQColor(m_foreColor));
    m_lblText->setPalette(label);
}

void ctlHoldValue::RefreshHoldText() { m_lblText->setText(m_model.format(m_model.shown())); }

void ctlHoldValue::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_lblText->setGeometry(rect());
    RefreshHoldText();
}

void ctlHoldValue::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RefreshHoldText();
}

void ctlHoldValue::ReadProperties(const widgets::PropertyBag &bag)
{
    // Each through its property: the value passes the hold logic, the
    // decimals redraw the text.
    setValue(kValue.read(bag));
    // Read after Value, so the loaded value was judged with the hold time in force before loading.
    setHoldTime(kHoldTime.read(bag));
    setNumDecimalPlaces(kNumDecimalPlaces.read(bag));
    setFont(bag.ReadProperty(kFont, defaultFont()).value<QFont>());
    setBackColor(kBackColor.read(bag));
    setForeColor(kForeColor.read(bag));
}

void ctlHoldValue::WriteProperties(widgets::PropertyBag &bag) const
{
    bag.WriteProperty(kFont, Font(), defaultFont());
    kBackColor.write(bag, m_backColor);
    kForeColor.write(bag, m_foreColor);
    // This is the shown value; a rejected reading is not stored.
    kValue.write(bag, Value());
    kHoldTime.write(bag, HoldTime());
    kNumDecimalPlaces.write(bag, NumDecimalPlaces());
}
