/*
 * Draws a column of segments from the state in m_model and lets the host change, save and load
 * that state. Segment and colour setters pass their value to the model, then call update(), or
 * layoutControl() where the size can change too. A reading goes from setTensione into the model's
 * push(); with auto-drop on, a positive one also starts the timer, and ThatTime lowers the level
 * until it is below 1. paintEvent only draws what the model holds.
 */
#include "vexalevmon.h"

#include <Clock.h>
#include <Twips.h>

#include <QPainter>
#include <QPainterPath>

using widgets::PropertyEntry;
using Range = LevmonModel::Range;

namespace {

// Each entry pairs a bag key with the value used when the key is absent, so a changed default also
// changes how settings saved earlier load.
const PropertyEntry<qint32> kTempoScarica{"TempoScarica", 10};
const PropertyEntry<qint16> kTensione{"Tensione", 0};
// OLE colours hold red in the low byte, then green, then blue: 255 is full red, 65535 red plus
// green (yellow), 65280 green.
const PropertyEntry<quint32> kColoreAccesoAt{"ColoreAccesoAt", 255u};
const PropertyEntry<quint32> kColoreAccesoMt{"ColoreAccesoMt", 65535u};
const PropertyEntry<quint32> kColoreAccesoBt{"ColoreAccesoBt", 65280u};
const QString kAltezza = QStringLiteral("Altezza"); // no default: always written
const PropertyEntry<quint32> kColoreSpentoAt{"ColoreSpentoAt", 128u};
const PropertyEntry<quint32> kColoreSpentoMt{"ColoreSpentoMt", 32896u};
const PropertyEntry<quint32> kColoreSpentoBt{"ColoreSpentoBt", 16384u};
const PropertyEntry<qint16> kStatiBassi{"StatiBassi", 11};
const PropertyEntry<qint16> kStatiMedi{"StatiMedi", 3};
const PropertyEntry<bool> kEnableAutoDrop{"EnableAutoDrop", false};
const PropertyEntry<qint16> kStati{"Stati", 16};
const PropertyEntry<quint32> kColor{"Color", 16777215u};
const PropertyEntry<qint16> kForma{"Forma", 0};

const QString kFormaMessage = QStringLiteral("La Forma può variare da 0 a 5");

} // namespace

vexalevmon::vexalevmon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vexalevmon"));
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_objTmr, &platform::Timer::timeout, this, &vexalevmon::ThatTime);
    setTimerInterval(-1);
    layoutControl();
}

vexalevmon::~vexalevmon() { setTimerInterval(-1); }

void vexalevmon::setTimerInterval(int ms)
{
    if (ms <= 0) {
        m_objTmr.stop();
        return;
    }
    // A restart would begin the 25 ms wait again, and readings arriving faster than that would
    // keep putting the tick off, so the bar would never fall.
    if (m_objTmr.isActive() && m_objTmr.interval() == ms)
        return;
    m_objTmr.start(ms);
}

void vexalevmon::layoutControl()
{
    // If the size comes out unchanged, Qt sends no resize, so the repaint is asked for separately.
    setFixedSize(twips::toPixels(m_model.controlSize()));
    update();
}

void vexalevmon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The meter's size follows its segments; a host cannot give it another.
    const QSize wanted = twips::toPixels(m_model.controlSize());
    // setFixedSize can bring a further resize event; the comparison ends the loop once the size is
    // right.
    if (size() != wanted)
        setFixedSize(wanted);
}

bool vexalevmon::setAltezza(qint16 tw)
{
    if (tw < 0)
        return false;
    m_model.setAltezza(tw);
    layoutControl();
    return true;
}

void vexalevmon::setColoreSpentoBt(widgets::OleColor c) { m_model.setDarkColour(Range::Low, c); update(); }
void vexalevmon::setColoreSpentoMt(widgets::OleColor c) { m_model.setDarkColour(Range::Middle, c); update(); }
void vexalevmon::setColoreSpentoAt(widgets::OleColor c) { m_model.setDarkColour(Range::High, c); update(); }
void vexalevmon::setColoreAccesoBt(widgets::OleColor c) { m_model.setLitColour(Range::Low, c); update(); }
void vexalevmon::setColoreAccesoMt(widgets::OleColor c) { m_model.setLitColour(Range::Middle, c); update(); }
void vexalevmon::setColoreAccesoAt(widgets::OleColor c) { m_model.setLitColour(Range::High, c); update(); }

void vexalevmon::setColor(widgets::OleColor c)
{
    m_color = c;
    update();
}

bool vexalevmon::setForma(qint16 v)
{
    if (v > 5) {
        emit UserError(kFormaMessage);
        return false;
    }
    if (v < 0)
        return false;
    m_forma = v;
    // The number kept in the settings is cast straight to a Figure, so the order of that enum must
    // not change. A refused value has returned by now, which keeps m_forma and the model in step.
    m_model.setFigure(static_cast<LevmonModel::Figure>(v));
    update();
    return true;
}

bool vexalevmon::setStati(qint16 n)
{
    if (!m_model.setStati(n))
        return false;
    layoutControl();
    return true;
}

void vexalevmon::setStatiBassi(qint16 n)
{
    m_model.setStatiBassi(n);
    update();
}

void vexalevmon::setStatiMedi(qint16 n)
{
    m_model.setStatiMedi(n);
    update();
}

void vexalevmon::setTensione(qint16 t)
{
    // The decay starts with any positive push, even one out of range.
    if (t > 0 && m_enableAutoDrop)
        setTimerInterval(TickMs);
    using Push = LevmonModel::Push;
    const qint16 before = m_model.level();
    const Push pushed = m_model.push(t, m_enableAutoDrop, platform::GetTickCount());
    if (pushed == Push::OutOfRange) {
        emit VOutofRange();
        return;
    }
    // A level held, left to the decay or set again lights no other segment;
    // the meters of every open window get a reading several times a second.
    if (pushed == Push::Held || pushed == Push::Ignored || (pushed == Push::Set && m_model.level() == before))
        return;
    update();
}

void vexalevmon::setEnableAutoDrop(bool v)
{
    m_enableAutoDrop = v;
    // This starts the timer even for an empty bar; the first tick then finds the level below 1 and
    // stops it.
    setTimerInterval(v ? TickMs : -1);
}

void vexalevmon::ThatTime()
{
    if (m_enableAutoDrop && m_model.dropStep(platform::GetTickCount()))
        update();
    // Tested after the drop, so the tick that takes the level to 0 also stops the timer.
    if (!m_enableAutoDrop || m_model.level() < 1)
        setTimerInterval(-1);
}

void vexalevmon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), widgets::toQColor(m_color));
    p.setRenderHint(QPainter::Antialiasing, m_model.figure() != LevmonModel::Figure::Rectangle &&
                                                m_model.figure() != LevmonModel::Figure::Square);
    p.setPen(QPen(Qt::black, 1));
    // Segments count from 1 and Stati is one more than the last: 16 draws segments 1 to 15.
    for (int i = 1; i < m_model.Stati() && i <= LevmonModel::StatiMax; ++i) {
        const LevmonModel::Segment *s = m_model.segment(i);
        if (!s || !s->visible)
            continue;
        p.setBrush(widgets::toQColor(s->lit ? s->litColour : s->dark));
        // Half a pixel in on each side centres the 1-pixel outline on the pixels: a box 10 wide is
        // stroked from 0.5 to 9.5, so its ink stays within 0 to 10.
        const QRectF r = QRectF(twips::toPixels(m_model.figureRect(i))).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (m_model.figure()) {
        case LevmonModel::Figure::Rectangle:
        case LevmonModel::Figure::Square:
            p.drawRect(r);
            break;
        case LevmonModel::Figure::Oval:
        case LevmonModel::Figure::Circle:
            p.drawEllipse(r);
            break;
        case LevmonModel::Figure::RoundedRectangle:
        case LevmonModel::Figure::RoundedSquare: {
            // A quarter of the shorter side: a 12 by 8 box gets a radius of 2.
            const double radius = std::min(r.width(), r.height()) / 4.0;
            p.drawRoundedRect(r, radius, radius);
            break;
        }
        }
    }
}

void vexalevmon::ReadProperties(const widgets::PropertyBag &bag)
{
    setTempoScarica(kTempoScarica.read(bag));
    // On a new meter auto-drop is still off here, so the stored level does not start the timer;
    // setEnableAutoDrop, called last, does that.
    setTensione(kTensione.read(bag));
    setColoreAccesoAt(kColoreAccesoAt.read(bag));
    setColoreAccesoMt(kColoreAccesoMt.read(bag));
    setColoreAccesoBt(kColoreAccesoBt.read(bag));
    setColor(kColor.read(bag));
    setColoreSpentoAt(kColoreSpentoAt.read(bag));
    setColoreSpentoMt(kColoreSpentoMt.read(bag));
    setColoreSpentoBt(kColoreSpentoBt.read(bag));
    setStatiBassi(kStatiBassi.read(bag));
    setStatiMedi(kStatiMedi.read(bag));
    setStati(kStati.read(bag));
    setForma(kForma.read(bag));
    m_model.computeStatiAlti();
    const QVariant altezza = bag.ReadProperty(kAltezza);
    if (altezza.isValid())
        setAltezza(altezza.value<qint16>());
    setEnableAutoDrop(kEnableAutoDrop.read(bag));
}

void vexalevmon::WriteProperties(widgets::PropertyBag &bag) const
{
    kTempoScarica.write(bag, m_tempoScarica);
    // With auto-drop on, this is the level at the moment of saving, which may have fallen since
    // the last reading.
    kTensione.write(bag, Tensione());
    kColoreAccesoAt.write(bag, ColoreAccesoAt());
    kColoreAccesoMt.write(bag, ColoreAccesoMt());
    kColoreAccesoBt.write(bag, ColoreAccesoBt());
    bag.WriteProperty(kAltezza, Altezza());
    kColoreSpentoAt.write(bag, ColoreSpentoAt());
    kColoreSpentoMt.write(bag, ColoreSpentoMt());
    kColoreSpentoBt.write(bag, ColoreSpentoBt());
    kStatiBassi.write(bag, StatiBassi());
    kStatiMedi.write(bag, StatiMedi());
    kEnableAutoDrop.write(bag, m_enableAutoDrop);
    kStati.write(bag, Stati());
    kColor.write(bag, m_color);
    kForma.write(bag, m_forma);
}
