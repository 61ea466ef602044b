/*
 * Keeps the state of a level meter's bar and works out its geometry in twips. The setters for
 * counts and colours pass their changes to the slots through colourRange(), push() raises or sets
 * the level, and dropStep() lowers it by one segment a call once the hold has run out. These two
 * share m_level and m_holdTick and get the time from the caller. Stati is one more than the number
 * of shown segments, so loops over them end at m_stati - 1.
 */
#include "LevmonModel.h"

#include <Clock.h>

#include <algorithm>

LevmonModel::LevmonModel()
{
    for (int i = 1; i <= StatiMax; ++i)
        slot(i)->visible = i < m_stati;
    recolour();
}

LevmonModel::Segment *LevmonModel::slot(int index)
{
    return index >= 1 && index <= StatiMax ? &m_slots[static_cast<size_t>(index - 1)] : nullptr;
}

const LevmonModel::Segment *LevmonModel::segment(int index) const
{
    return index >= 1 && index <= StatiMax ? &m_slots[static_cast<size_t>(index - 1)] : nullptr;
}

// Only slots between the old and the new count change: going from 16 to 31 shows slots 16 to 30.
// Lit flags and the level are left alone.
bool LevmonModel::setStati(qint16 n)
{
    if (n < MinStati || n > MaxStati)
        return false;
    const qint16 old = m_stati;
    m_stati = n;
    if (old > n)
        for (int i = n; i <= old - 1; ++i)
            if (Segment *s = slot(i))
                s->visible = false;
    if (old < n)
        for (int i = old; i <= n - 1; ++i)
            if (Segment *s = slot(i))
                s->visible = true;
    // The high range ends at m_stati - 1, so a new count moves its end.
    recolour();
    return true;
}

void LevmonModel::setStatiBassi(qint16 n)
{
    m_statiBassi = n;
    recolour();
}

void LevmonModel::setStatiMedi(qint16 n)
{
    m_statiMedi = n;
    recolour();
}

void LevmonModel::computeStatiAlti()
{
    // With the default counts this is 16 - (11 + 3) - 1 = 1.
    m_statiAlti = static_cast<qint16>(m_stati - (m_statiBassi + m_statiMedi) - 1);
}

// A null colour pointer leaves that colour of the segments as it was.
void LevmonModel::colourRange(int first, int last, const widgets::OleColor *dark, const widgets::OleColor *lit)
{
    // The counts are not checked: a range may run into hidden slots or be empty.
    for (int i = std::max(first, 1); i <= std::min(last, int(StatiMax)); ++i) {
        Segment *s = slot(i);
        if (dark)
            s->dark = *dark;
        if (lit)
            s->litColour = *lit;
    }
}

void LevmonModel::setDarkColour(Range r, widgets::OleColor c)
{
    m_dark[index(r)] = c;
    const int low = m_statiBassi, mid = m_statiBassi + m_statiMedi;
    if (r == Range::Low)
        colourRange(1, low, &c, nullptr);
    else if (r == Range::Middle)
        colourRange(low + 1, mid, &c, nullptr);
    else
        colourRange(mid + 1, m_stati - 1, &c, nullptr);
}

void LevmonModel::setLitColour(Range r, widgets::OleColor c)
{
    m_lit[index(r)] = c;
    const int low = m_statiBassi, mid = m_statiBassi + m_statiMedi;
    if (r == Range::Low)
        colourRange(1, low, nullptr, &c);
    else if (r == Range::Middle)
        colourRange(low + 1, mid, nullptr, &c);
    else
        colourRange(mid + 1, m_stati - 1, nullptr, &c);
}

void LevmonModel::recolour()
{
    const int low = m_statiBassi, mid = m_statiBassi + m_statiMedi;
    colourRange(1, low, &m_dark[0], &m_lit[0]);
    colourRange(low + 1, mid, &m_dark[1], &m_lit[1]);
    colourRange(mid + 1, m_stati - 1, &m_dark[2], &m_lit[2]);
}

void LevmonModel::light(int first, int last, bool on)
{
    for (int i = std::max(first, 1); i <= std::min(last, int(StatiMax)); ++i)
        slot(i)->lit = on;
}

LevmonModel::Push LevmonModel::push(qint16 t, bool autoDrop, quint32 now)
{
    if (t < 0 || t >= m_stati)
        return Push::OutOfRange;
    // After a drop to -1 a push of 0 is a rise too, with no slot to light.
    if (t > m_level) {
        m_level = t;
        m_holdTick = now;
        light(1, t, true);
        return Push::Rise;
    }
    if (autoDrop) {
        if (t == m_level) {
            m_holdTick = now;
            return Push::Held;
        }
        return Push::Ignored; // the bar falls by itself
    }
    m_level = t;
    light(1, t, true);
    light(t + 1, m_stati - 1, false);
    return Push::Set;
}

bool LevmonModel::dropStep(quint32 now)
{
    // Exactly HoldMs still holds. The hold tick is not renewed here, so each later call takes
    // another segment.
    if (m_level < 0 || platform::tickElapsed(m_holdTick, now) <= HoldMs)
        return false;
    // Level 0 has no slot, but the level still goes to -1, where the fall ends.
    if (Segment *s = slot(m_level))
        s->lit = false;
    --m_level;
    return true;
}

QRectF LevmonModel::segmentRect(int index) const
{
    if (index < 1 || index > StatiMax)
        return {};
    if (index >= m_stati)
        return {-20.0, -20.0, SegmentWidth, double(m_altezza)}; // parked outside
    // With 16 Stati and a height of 135, slot 15 gets y = 1 and slot 1 gets 14 * 135 + 1 = 1891.
    const int fromTop = m_stati - index; // 1 for the highest shown segment
    return {0.0, (fromTop - 1) * double(m_altezza) + 1.0, SegmentWidth, double(m_altezza)};
}

QRectF LevmonModel::figureRect(int index) const
{
    const QRectF box = segmentRect(index);
    switch (m_figure) {
    case Figure::Square:
    case Figure::Circle:
    case Figure::RoundedSquare: {
        const double side = std::min(box.width(), box.height());
        return {box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side};
    }
    default:
        return box;
    }
}

QSizeF LevmonModel::controlSize() const
{
    return {SegmentWidth, (m_stati - 1) * double(m_altezza) + 1.0};
}

int LevmonModel::litShown() const
{
    int n = 0;
    for (const Segment &s : m_slots)
        n += s.visible && s.lit ? 1 : 0;
    return n;
}
