#pragma once
// The look both monitor controls share: a dark instrument panel with framed
// groups, lamps and picture buttons drawn in code, light captions and
// read-outs in a display style. Everything is placed in twips through the
// shared conversion, so a layout reads like the designs it comes from.
#include <PicToggle.h>

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class QCheckBox;

namespace monitor {

namespace Colour {
inline const QColor Panel{43, 46, 52};
inline const QColor FrameFill{34, 37, 42};
inline const QColor FrameBorder{78, 84, 94};
inline const QColor Caption{196, 202, 210};
inline const QColor FrameCaption{150, 190, 225};
inline const QColor ReadoutBack{12, 14, 16};
inline const QColor ReadoutText{120, 235, 140};
} // namespace Colour

// The lamp colours of the panels.
enum class LampColour { Green, Amber, Red };

// Palette, style sheet and font of a monitor control; call once on the control.
void applyPanelLook(QWidget *control);

// Gives every element of a built control the control's font. Elements the
// platform gives a font of its own (lists, list headers) and elements moved
// into a tab strip after they were made would otherwise keep another one;
// the style sheet's rules (titles, read-outs) still apply on top.
void settleFonts(QWidget *control);

// Element arrays keep one name and tell their members apart by an "Index"
// property, as the designs' control arrays do.
void setIndex(QObject *o, int index);
int indexOf(const QObject *o);

// The child of root with this name and index (-1: a single element, no index).
template <typename T = QWidget>
T *findIndexed(const QWidget *root, const QString &name, int index = -1)
{
    const auto found = root->findChildren<T *>(name);
    for (T *w : found)
        if (indexOf(w) == index)
            return w;
    return nullptr;
}

// Geometry in twips.
void place(QWidget *w, const QRectF &tw);
void moveTo(QWidget *w, double x, double y);
void moveX(QWidget *w, double x);
void setWidthTw(QWidget *w, double width);

// A caption, left-aligned unless told otherwise.
QLabel *caption(QWidget *parent, const QString &name, const QString &text, const QRectF &tw,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int index = -1);
// A read-out: light digits on a dark display field.
QLabel *readout(QWidget *parent, const QString &name, const QRectF &tw, int index = -1);
// A two-state check box of the platform.
QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text, const QRectF &tw, int index = -1);

// A lamp: a picture toggle that the code lights; the round lamp sits on the
// panel without a box around it.
PicToggle *lamp(QWidget *parent, const QString &name, LampColour colour, const QPointF &tw, int index = -1);
constexpr double LampSize = 195.0;

// Picture buttons drawn in code.
enum class ButtonFace { Power, Solo, Safe };
PicToggle *faceButton(QWidget *parent, const QString &name, ButtonFace face, const QRectF &tw, bool checkBoxMode);

// The refusal of "Power" and "Solo" while the amplifier is in safe mode.
void showSafeModeMessage();

// Runs emitIt and tells whether the control is still there afterwards: a
// host's handler may close the window the control sits in, and then nothing
// of the control may be touched.
template <typename Emit>
bool survives(QObject *self, Emit &&emitIt)
{
    QPointer<QObject> guard(self);
    emitIt();
    return !guard.isNull();
}

// A framed group with its caption on the top edge. It takes no input.
class PanelFrame : public QWidget
{
    Q_OBJECT
public:
    PanelFrame(QWidget *parent, const QString &name, const QString &text, const QRectF &tw);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace monitor
