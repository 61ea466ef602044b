#pragma once
// The network control's poll, driven by a fuzz input instead of its timer, so
// that an input replays alike. The control lets this class in as a friend.
#include "Timer.h"
#include "ocxTeranox.h"

#include <QString>

class ocxTeranoxProbe
{
public:
    explicit ocxTeranoxProbe(ocxTeranox &c) : m_c(c) {}
    void stopTimer() { m_c.m_tmrVuMeter->setEnabled(false); }
    void pollTick() { m_c.PollChannelTick(QStringLiteral("COM:")); }

private:
    ocxTeranox &m_c;
};
