#pragma once
// The vertical fader: a thumb that moves in whole steps along a track, taken by
// mouse and arrow keys. SliderMove tells the host of every movement at once;
// SliderChange comes from a one-shot timer that re-arming does not restart, so
// a host that sends a command per change sends at most one per TimeRepeat while
// the operator drags, and one more shortly after the release.
#include "SliderModel.h"

#include <Timer.h>
#include <QWidget>

class VexaSlider : public QWidget
{
    Q_OBJECT
public:
    explicit VexaSlider(QWidget *parent = nullptr);

    // True from a left press on the thumb until any button is released.
    bool ButtonDown() const { return m_buttonDown; }

    qint16 Valori() const { return m_model.Valori(); }
    // Number of steps above the bottom; Value is not clamped to the new range.
    void setValori(qint16 intVal);

    // Interval of the change timer in milliseconds. A value of 0 or less is
    // refused (the interval stays) and false returned.
    bool setTimeRepeat(qint16 time);

    qint16 Value() const { return m_model.Value(); }
    // Ignored while the operator holds the thumb; otherwise stored unchecked and
    // the thumb moved. Raises no event.
    void setValue(qint16 intNewValue);

    // The control's own enabled state (QWidget::setEnabled sets it).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

    const SliderModel &model() const { return m_model; }

signals:
    void SliderChange();
    void SliderMove();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutControl();
    // A left press at a point in twips (also what an arrow key does).
    void leftPressAt(const QPointF &tw);
    void armChangeTimer();

    SliderModel m_model;
    bool m_buttonDown = false;
    platform::Timer m_changeTimer; // Timer1
    quint32 m_lastKeyTick = 0;
};
