#pragma once
// A slider of whole positions for the DSP editor windows, made of the
// program's skinned scroll bar with pictures drawn here in the editors' dark
// look. It reports two things:
//   valueChanged  after an arrow or page step, a key, and at the end of a drag
//                 (also when the thumb came back where it started, so that
//                 a handler always hears that the drag is over);
//   thumbMoving   while the thumb is dragged.
// value() is the position after the move while a handler runs. Setting the
// value, the range or the step from code raises nothing.
#include <QWidget>

class ctlScrollbar;

class DspSlider : public QWidget
{
    Q_OBJECT
public:
    explicit DspSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Held to [minimum, maximum].
    void setValue(int v);
    int minimum() const { return m_min; }
    void setMinimum(int v);
    int maximum() const { return m_max; }
    void setMaximum(int v);
    void setLargeChange(int v);

    // The scroll bar inside, for tests that drive it by the mouse.
    ctlScrollbar *bar() const { return m_bar; }

signals:
    void valueChanged();
    void thumbMoving();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The position the bar's thumb stands for now; the bar itself derives it
    // only at its next redraw, after it has raised its event.
    int positionOfThumb() const;
    void barMoved(bool dragging);
    void applyRange();
    void applySkin();
    // Raises an event; false when a handler took the slider away.
    bool raise(void (DspSlider::*event)());

    ctlScrollbar *m_bar = nullptr;
    Qt::Orientation m_orientation;
    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
    int m_largeChange = 10;
    bool m_dragged = false;
};
