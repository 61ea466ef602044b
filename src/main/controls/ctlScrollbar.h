#pragma once
// A scroll bar that any window can host: two arrow buttons, a track and a
// thumb, drawn with 3D edges and arrow glyphs or with skin pictures per part
// and state (normal, pointer over it, pressed), vertical or horizontal, over a
// range of doubles.
//
// Its parts are picture boxes that keep what was drawn into them: everything
// is drawn by RedrawScrollbar, which every setter, lifecycle notice, mouse
// handler and timer tick ends with. Scroll comes while the thumb is dragged,
// Change after each arrow or page step; both come after the thumb has moved
// and before the redraw that derives the new value, so a handler still reads
// the previous Value.
#include "ScrollbarModel.h"

#include <OleColor.h>
#include <PropertyBag.h>
#include <Timer.h>

#include <QImage>
#include <QWidget>
#include <array>

class QMouseEvent;

namespace scrollbar_detail {
class PictureBox;
}

class ctlScrollbar : public QWidget
{
    Q_OBJECT
public:
    using Part = ScrollbarModel::Part;
    using Look = ScrollbarModel::Look;

    // A new instance as placed on a form: design size 17 x 81, the defaults.
    explicit ctlScrollbar(QWidget *parent = nullptr);
    ~ctlScrollbar() override;

    // 0 vertical, anything else horizontal.
    qint32 Orientation() const { return m_model.Orientation(); }
    void setOrientation(qint32 v);

    QImage BackgroundPicture() const { return m_model.BackgroundPicture(); }
    void setBackgroundPicture(const QImage &v);

    bool UsePictureUp() const { return m_model.usePicture(Part::First); }
    void setUsePictureUp(bool v);
    bool UsePictureDown() const { return m_model.usePicture(Part::Second); }
    void setUsePictureDown(bool v);
    bool UsePictureThumb() const { return m_model.usePicture(Part::Thumb); }
    void setUsePictureThumb(bool v);

    QImage UpButtonNormal() const { return m_model.picture(Part::First, Look::Normal); }
    void setUpButtonNormal(const QImage &v);
    QImage UpButtonHover() const { return m_model.picture(Part::First, Look::Hover); }
    void setUpButtonHover(const QImage &v);
    QImage UpButtonDown() const { return m_model.picture(Part::First, Look::Pressed); }
    void setUpButtonDown(const QImage &v);
    QImage DownButtonNormal() const { return m_model.picture(Part::Second, Look::Normal); }
    void setDownButtonNormal(const QImage &v);
    QImage DownButtonHover() const { return m_model.picture(Part::Second, Look::Hover); }
    void setDownButtonHover(const QImage &v);
    QImage DownButtonDown() const { return m_model.picture(Part::Second, Look::Pressed); }
    void setDownButtonDown(const QImage &v);
    QImage ThumbButtonNormal() const { return m_model.picture(Part::Thumb, Look::Normal); }
    void setThumbButtonNormal(const QImage &v);
    QImage ThumbButtonHover() const { return m_model.picture(Part::Thumb, Look::Hover); }
    void setThumbButtonHover(const QImage &v);
    QImage ThumbButtonDown() const { return m_model.picture(Part::Thumb, Look::Pressed); }
    void setThumbButtonDown(const QImage &v);

    // Edge styles: 0 raised, 1 sunken, 2 bump, 3 etched, 4 raised outer line,
    // 5 sunken outer line, any other number no edge.
    qint32 StateOver() const { return m_model.StateOver(); }
    void setStateOver(qint32 v);
    qint32 StateNormal() const { return m_model.StateNormal(); }
    void setStateNormal(qint32 v);
    qint32 StateDown() const { return m_model.StateDown(); }
    void setStateDown(qint32 v);

    // The value of the last redraw, or the value last set.
    double Value() const { return m_model.Value(); }
    // Held to [Min, Max], then shown as Min plus a whole number of units.
    // Raises no event.
    void setValue(double v);
    // Neither is checked against the other or against Value: the thumb stays
    // where it is and stands for a new value.
    double Min() const { return m_model.Min(); }
    void setMin(double v);
    double Max() const { return m_model.Max(); }
    void setMax(double v);
    qint16 SmallChange() const { return m_model.SmallChange(); }
    void setSmallChange(qint16 v);
    qint16 LargeChange() const { return m_model.LargeChange(); }
    void setLargeChange(qint16 v);

    widgets::OleColor TrackColor() const { return m_model.TrackColor(); }
    void setTrackColor(widgets::OleColor v);

    // The host's form loads or saves the bar's settings.
    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const ScrollbarModel &model() const { return m_model; }
    // Picture1 (first button), Picture2 (thumb), Picture3 (second button).
    QWidget *part(Part p) const;
    // Picture4, the track that holds the thumb.
    QWidget *track() const;
    // How the last redraw showed a part.
    Look look(Part p) const { return m_looks[static_cast<size_t>(p)]; }
    // Whether a part's tracking timer watches for the pointer leaving it.
    bool tracking(Part p) const;

signals:
    void Scroll();
    void Change();
    // A stored property changed: the host's form needs saving.
    void PropertyChanged(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class scrollbar_detail::PictureBox;
    enum class Arrow { First, Second };

    void RedrawScrollbar();
    bool IsMouseOver(const QWidget *w) const;
    // Stores through apply, tells the host and redraws.
    template <typename Apply>
    void changed(const char *name, Apply apply);
    // Raises an event; false when a handler took the control away.
    bool raise(void (ctlScrollbar::*event)());

    // Mouse notifications of the parts, with the platform's button codes
    // (1 left, 2 right, 4 middle) and the pointer in the part's pixels.
    void partMouse(scrollbar_detail::PictureBox *box, QMouseEvent *event);
    void arrowDown(Arrow a);
    void arrowMove(Arrow a, int buttons);
    void arrowUp(Arrow a, int button);
    void arrowTick(Arrow a);
    void thumbDown(int button, double along);
    void thumbMove(int buttons, double along);
    void thumbUp();
    void trackDown(int button, double c);
    void trackUp(int button, double c);
    void pageTick(bool towardMin);
    void trackingTick(Part p);

    bool &held(Arrow a);
    platform::Timer &repeat(Arrow a) { return a == Arrow::First ? m_tmUp : m_tmDn; }
    void step(Arrow a);

    QImage renderPart(Part p, const ScrollbarModel::PartLook &look) const;
    QImage renderTrack() const;

    ScrollbarModel m_model;
    scrollbar_detail::PictureBox *m_picture1 = nullptr;
    scrollbar_detail::PictureBox *m_picture2 = nullptr;
    scrollbar_detail::PictureBox *m_picture3 = nullptr;
    scrollbar_detail::PictureBox *m_picture4 = nullptr;
    platform::Timer m_tmUp;
    platform::Timer m_tmDn;
    platform::Timer m_tmUp2;
    platform::Timer m_tmDn2;
    std::array<platform::Timer, ScrollbarModel::PartCount> m_tracking; // Tracking1, Tracking2, Tracking3
    std::array<Look, ScrollbarModel::PartCount> m_looks{};
};
