#pragma once
// The skinned scroll bar without a window: its properties, the boxes of its
// four parts, the thumb position and the value derived from it, and the steps
// the mouse takes. The bar is designed in pixels (17 pixels across, parts 17
// pixels long), so unlike the panels' models this one keeps pixels.
//
// The thumb's pixel position is the primary state; every redraw derives the
// value from it. Setting Value places the thumb with the pixels per unit of
// the last redraw.
#include <OleColor.h>

#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class ScrollbarModel
{
public:
    // Length of an edge-drawn button or thumb along the bar, and the least
    // room the track keeps beyond the three parts.
    static constexpr int PartLength = 17;
    static constexpr int LengthSlack = 10;
    static constexpr QSize DesignSize{17, 81};

    // The three parts drawn by state (the track has no state of its own).
    enum class Part { First = 0, Thumb = 1, Second = 2 };
    static constexpr int PartCount = 3;
    enum class Look { Normal = 0, Hover = 1, Pressed = 2 };
    static constexpr int LookCount = 3;

    // Edge-style numbers of StateNormal / StateOver / StateDown.
    enum EdgeStyle : qint32 { Raised = 0, Sunken = 1, Bump = 2, Etched = 3, RaisedOuter = 4, SunkenOuter = 5 };
    // Edge flags: outer and inner border, raised or sunken.
    enum EdgeFlag : int { RaisedOuterFlag = 1, SunkenOuterFlag = 2, RaisedInnerFlag = 4, SunkenInnerFlag = 8 };
    // The flags of an edge style; an unknown style draws no edge (0).
    static int edgeFlags(qint32 style);

    // HIMETRIC (1/100 mm) to pixels, at 291/11 units a pixel, halves upward;
    // nothing when the result does not fit 16 bits.
    static std::optional<qint16> HimetricToPixels(qint32 himetric);
    // A picture's extent in HIMETRIC: its pixels at 96 dots per inch.
    static QSize pictureHimetric(const QImage &picture);

    // --- properties ----------------------------------------------------------
    qint32 Orientation() const { return m_orientation; }
    void setOrientation(qint32 v) { m_orientation = v; }
    bool vertical() const { return m_orientation == 0; }

    double Min() const { return m_min; }
    void setMin(double v) { m_min = v; }
    double Max() const { return m_max; }
    void setMax(double v) { m_max = v; }
    double Value() const { return m_value; }
    // Holds the value to [Min, Max] (Min first, then Max), stores it and places
    // the thumb with the pixels per unit of the last redraw.
    void setValue(double v);
    // Stores the value unchecked, as loading does before it places the thumb.
    void setStoredValue(double v) { m_value = v; }

    // The steps are kept as doubles; their properties read them rounded half
    // to even to 16 bits (saturated, for a stored entry beyond that range).
    qint16 SmallChange() const { return toInt16(m_smallChange); }
    qint16 LargeChange() const { return toInt16(m_largeChange); }
    double smallChangeStored() const { return m_smallChange; }
    double largeChangeStored() const { return m_largeChange; }
    void setSmallChange(double v) { m_smallChange = v; }
    void setLargeChange(double v) { m_largeChange = v; }

    qint32 StateNormal() const { return m_stateNormal; }
    void setStateNormal(qint32 v) { m_stateNormal = v; }
    qint32 StateOver() const { return m_stateOver; }
    void setStateOver(qint32 v) { m_stateOver = v; }
    qint32 StateDown() const { return m_stateDown; }
    void setStateDown(qint32 v) { m_stateDown = v; }

    bool usePicture(Part p) const { return m_usePicture[idx(p)]; }
    void setUsePicture(Part p, bool v) { m_usePicture[idx(p)] = v; }
    // A null image is no picture.
    const QImage &picture(Part p, Look l) const { return m_pictures[idx(p)][static_cast<size_t>(l)]; }
    void setPicture(Part p, Look l, const QImage &img) { m_pictures[idx(p)][static_cast<size_t>(l)] = img; }
    const QImage &BackgroundPicture() const { return m_background; }
    void setBackgroundPicture(const QImage &img) { m_background = img; }

    widgets::OleColor TrackColor() const { return m_trackColor; }
    void setTrackColor(widgets::OleColor c) { m_trackColor = c; }

    // Every property back to the default of a new instance; the thumb to the
    // track's start.
    void initProperties();

    // --- boxes ---------------------------------------------------------------
    QSize controlSize() const { return m_control; }
    void setControlSize(const QSize &px) { m_control = px; }
    // Buttons and track in the control's pixels; the thumb in the track's,
    // at its exact (fractional) place.
    QRect firstRect() const { return m_first; }
    QRect secondRect() const { return m_second; }
    QRect trackRect() const { return m_track; }
    QRectF thumbRect() const;
    QRect partRect(Part p) const;

    // --- redraw --------------------------------------------------------------
    struct PartLook
    {
        Look look = Look::Normal;
        bool skin = false;
        QImage picture;        // skin: the state's picture (may be none)
        int edgeFlags = 0;     // edges: the flags of the state's style
        bool tracking = false; // the part shows its hover look: watch the pointer leave
    };
    struct Frame
    {
        std::array<PartLook, PartCount> parts;
    };
    // Everything of a redraw that is not painting: states, part sizes, layout,
    // thumb placement, pixels per unit and the value. over(part) tells whether
    // the pointer is over a part's own window.
    Frame redraw(const std::function<bool(Part)> &over);
    // Buttons and track from the parts' current sizes.
    void arrangeParts();

    double pixelsPerUnit() const { return m_pixelsPerUnit; }
    double thumbPos() const { return m_thumbPos; }
    void setThumbPos(double px) { m_thumbPos = px; }
    // The thumb's room along the track (track extent minus thumb extent).
    double travel() const;
    // Min equal to Max: nothing to scroll. The thumb shows at the track's
    // start and the value is Min, instead of dividing by a zero range.
    bool emptyRange() const { return m_max == m_min; }
    // Where the thumb is shown along the track.
    double shownThumbPos() const { return emptyRange() ? 0.0 : m_thumbPos; }

    // Control length along the bar below which it grows (Resize).
    int minimumLength() const;
    int along(const QSize &s) const { return vertical() ? s.height() : s.width(); }
    double along(const QPointF &p) const { return vertical() ? p.y() : p.x(); }

    // --- input ---------------------------------------------------------------
    struct Held
    {
        bool up = false;       // blnUpPressed
        bool thumb = false;    // blnThumbDragging
        bool down = false;     // blnDownPressed
        bool pageUp = false;   // blnPageUpPressed
        bool pageDown = false; // blnPageDownPressed
    };
    Held &held() { return m_held; }
    const Held &held() const { return m_held; }

    double smallStep() const { return m_smallChange * m_pixelsPerUnit; }
    double pageStep() const { return m_largeChange * m_pixelsPerUnit; }
    // Moves the thumb by a step, stopping exactly at 0 or at the travel.
    void stepTowardMin(double px);
    void stepTowardMax(double px);

    // Thumb drag: the grab point along the bar in thumb-local pixels at the
    // press, then each move's point. Returns true when Scroll is due (the
    // pointer moved along the bar), even when the thumb stops at an end.
    void grabThumb(double localAlong) { m_grabOffset = static_cast<float>(localAlong); }
    bool dragThumb(double localAlong);

    // Track press: where c (track pixels along the bar) lies against the thumb.
    bool beforeThumb(double c) const;
    bool afterThumb(double c) const;

    // The arrow glyph of a button: four segments, end points left out.
    std::array<QLine, 4> arrowSegments(bool first, bool pressed) const;
    // Top-left points of the background tiles on the track.
    std::vector<QPoint> backgroundTiles() const;

private:
    static size_t idx(Part p) { return static_cast<size_t>(p); }
    static qint16 toInt16(double v);
    QRect &box(Part p);
    Look lookOf(Part p, bool over) const;
    void drawPart(Part p, PartLook &out, bool over);
    QSize edgePartSize() const;

    qint32 m_orientation = 0;
    double m_min = 0.0;
    double m_max = 100.0;
    double m_value = 0.0;
    double m_smallChange = 1.0;
    double m_largeChange = 10.0;
    qint32 m_stateNormal = Raised;
    qint32 m_stateOver = Raised;
    qint32 m_stateDown = Sunken;
    std::array<bool, PartCount> m_usePicture{};
    std::array<std::array<QImage, LookCount>, PartCount> m_pictures{};
    QImage m_background;
    widgets::OleColor m_trackColor = widgets::SystemColor::Highlight3D;

    QSize m_control = DesignSize;
    QRect m_first{0, 0, 17, 17};
    QRect m_second{0, 68, 17, 17};
    QRect m_track{0, 16, 17, 53};
    QSize m_thumbSize{17, 17};

    float m_grabOffset = 0.0f;
    double m_thumbPos = 0.0;
    double m_pixelsPerUnit = 0.0;
    Held m_held;
};
