/*
 * Turns mouse and key input into thumb positions and paints them. A press off the thumb, a drag
 * and an arrow key end in SliderModel::placeFromY, which takes the thumb's top edge in twips; a
 * repaint, SliderMove and the arming of the shared one-shot timer follow. m_buttonDown links the
 * handlers: it lets moves drag and keeps setValue from shifting a held thumb.
 */
#include "VexaSlider.h"

#include <Clock.h>
#include <OleColor.h>
#include <Twips.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr quint32 KeyThrottleMs = 100;
constexpr int InitialTimeRepeat = 500;
} // namespace

VexaSlider::VexaSlider(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VexaSlider"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves count while the thumb is held, whatever buttons they report.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedWidth(twips::toPixelsX(SliderModel::ThumbWidth));

    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(InitialTimeRepeat);
    connect(&m_changeTimer, &platform::Timer::timeout, this, &VexaSlider::SliderChange);

    m_model.setValori(15);
    layoutControl();
}

void VexaSlider::setValori(qint16 intVal)
{
    m_model.setValori(intVal);
    layoutControl();
}

bool VexaSlider::setTimeRepeat(qint16 time)
{
    if (time <= 0)
        return false;
    m_changeTimer.setInterval(time);
    return true;
}

void VexaSlider::setValue(qint16 intNewValue)
{
    if (m_buttonDown)
        return;
    m_model.setValue(intNewValue);
    update();
}

void VexaSlider::layoutControl()
{
    m_model.setControlHeight(twips::fromPixelsY(height()));
    m_model.layout();
    // Storing the same value again puts the thumb on the new step grid. While the thumb is held
    // setValue returns early, so update is called separately below.
    setValue(m_model.Value());
    update();
}

void VexaSlider::armChangeTimer()
{
    // Arming an armed timer leaves its countdown running.
    m_changeTimer.setEnabled(true);
}

void VexaSlider::leftPressAt(const QPointF &tw)
{
    if (m_model.insideThumb(tw)) {
        m_buttonDown = true;
        return;
    }
    m_buttonDown = false;
    m_model.placeFromY(tw.y());
    update();
    emit SliderMove();
    armChangeTimer();
}

void VexaSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControl();
}

void VexaSlider::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.recomputeStep();
    m_model.setValue(m_model.Value());
    update();
}

void VexaSlider::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || m_model.inert())
        return;
    leftPressAt(twips::fromPixels(event->position()));
}

void VexaSlider::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_buttonDown || m_model.inert())
        return;
    m_model.placeFromY(twips::fromPixelsY(event->position().y()));
    update();
    armChangeTimer();
    emit SliderMove();
}

void VexaSlider::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A hold ends even when the fader is inert, or setValue would stay blocked. The button is not
    // checked, so a right click's release also raises SliderMove and arms the timer.
    if (m_model.inert()) {
        m_buttonDown = false;
        return;
    }
    m_buttonDown = false;
    armChangeTimer();
    emit SliderMove();
}

void VexaSlider::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (m_model.inert())
        return;
    const quint32 now = platform::GetTickCount();
    // Exactly 100 ms is still too soon. Dropped keys leave m_lastKeyTick alone, so auto-repeat at
    // 30 ms gets through every 120 ms.
    if (platform::tickElapsed(m_lastKeyTick, now) <= KeyThrottleMs)
        return;
    m_lastKeyTick = now;

    // The simulated press sits on the thumb's left edge, which does not count as inside it;
    // otherwise a step down of 100 twips would land within the 135-twip thumb and start a hold.
    const QRectF thumb = m_model.thumbRect();
    if (event->key() == Qt::Key_Up)
        leftPressAt({thumb.left(), thumb.top() - m_model.step()});
    else if (event->key() == Qt::Key_Down)
        leftPressAt({thumb.left(), thumb.top() + m_model.step()});
    armChangeTimer();
}

void VexaSlider::paintEvent(QPaintEvent *)
{
    using widgets::toQColor;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);

    const QRect track = twips::toPixels(m_model.trackRect());
    if (track.height() > 0) {
        p.setPen(toQColor(widgets::SystemColor::WindowFrame));
        p.setBrush(Qt::black);
        // The outline of drawRect reaches one pixel past the given width and height, hence the -1.
        p.drawRect(track.adjusted(0, 0, -1, -1));
        p.setPen(toQColor(widgets::SystemColor::WindowBackground));
        const QPoint a = twips::toPixels(m_model.lineTop());
        const QPoint b = twips::toPixels(m_model.lineBottom());
        p.drawLine(a, QPoint(b.x(), b.y() - 1));
    }

    const QRect thumb = twips::toPixels(m_model.thumbRect());
    p.setPen(toQColor(widgets::SystemColor::InactiveCaption));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(thumb.adjusted(0, 0, -1, -1));
}
