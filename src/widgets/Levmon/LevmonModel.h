#pragma once
// The meter's segments without pixels: which slots are shown, lit and in which
// colours, where each sits in twips, and the level with its hold time.
#include <OleColor.h>

#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <array>

class LevmonModel
{
public:
    static constexpr qint16 StatiMax = 150;
    static constexpr double SegmentWidth = 255.0;
    static constexpr qint16 DesignedAltezza = 135;
    // Stati may run from 2 (one segment) to StatiMax + 1 (every slot).
    static constexpr qint16 MinStati = 2;
    static constexpr qint16 MaxStati = StatiMax + 1;

    enum class Range { Low, Middle, High };
    enum class Figure : qint16 { Rectangle = 0, Square, Oval, Circle, RoundedRectangle, RoundedSquare };

    struct Segment
    {
        bool visible = false;
        bool lit = false;
        widgets::OleColor dark = 0;
        widgets::OleColor litColour = 0;
    };

    LevmonModel();

    // Slot 1 (bottom) to StatiMax; out-of-range indices give nullptr.
    const Segment *segment(int index) const;

    qint16 Stati() const { return m_stati; }
    // Shows or hides slots, lays out, recolours. Refused outside MinStati..MaxStati.
    bool setStati(qint16 n);
    qint16 StatiBassi() const { return m_statiBassi; }
    void setStatiBassi(qint16 n);
    qint16 StatiMedi() const { return m_statiMedi; }
    void setStatiMedi(qint16 n);
    qint16 StatiAlti() const { return m_statiAlti; }
    // StatiAlti is only worked out when the meter is loaded.
    void computeStatiAlti();

    qint16 Altezza() const { return m_altezza; }
    void setAltezza(qint16 tw) { m_altezza = tw; }

    Figure figure() const { return m_figure; }
    void setFigure(Figure f) { m_figure = f; }

    widgets::OleColor darkColour(Range r) const { return m_dark[index(r)]; }
    widgets::OleColor litColour(Range r) const { return m_lit[index(r)]; }
    // Stores the colour and gives it to the range's segments as they stand now.
    void setDarkColour(Range r, widgets::OleColor c);
    void setLitColour(Range r, widgets::OleColor c);
    // Every range's segments get their range's two colours.
    void recolour();

    // The highest lit segment (0 none, -1 after a drop below the last one).
    qint16 level() const { return m_level; }

    enum class Push { OutOfRange, Rise, Held, Ignored, Set };
    // A level pushed by the host (see the meter for the hold and drop rules).
    Push push(qint16 t, bool autoDrop, quint32 now);
    // One decay tick: after more than HoldMs since the last rise or repeat, the
    // top segment goes dark. Returns true when the level fell.
    bool dropStep(quint32 now);
    quint32 holdTick() const { return m_holdTick; }
    static constexpr quint32 HoldMs = 150;

    // Geometry in twips.
    QRectF segmentRect(int index) const;
    QRectF figureRect(int index) const;
    QSizeF controlSize() const;
    // Number of lit shown segments (what an operator sees).
    int litShown() const;

private:
    static int index(Range r) { return static_cast<int>(r); }
    void colourRange(int first, int last, const widgets::OleColor *dark, const widgets::OleColor *lit);
    void light(int first, int last, bool on);
    Segment *slot(int index);

    std::array<Segment, StatiMax> m_slots;
    qint16 m_stati = 16;
    qint16 m_statiBassi = 11;
    qint16 m_statiMedi = 3;
    qint16 m_statiAlti = 1;
    qint16 m_altezza = DesignedAltezza;
    Figure m_figure = Figure::Rectangle;
    std::array<widgets::OleColor, 3> m_dark{16384u, 32896u, 128u};
    std::array<widgets::OleColor, 3> m_lit{65280u, 65535u, 255u};
    qint16 m_level = 0;
    quint32 m_holdTick = 0;
};
