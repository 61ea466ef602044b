#pragma once
// The network control lets tests reach a device's record through this friend.
#include "ocxTeranox.h"

class ocxTeranoxProbe
{
public:
    explicit ocxTeranoxProbe(ocxTeranox &c) : m_c(c) {}
    Amplifiers &record(qint16 id) { return m_c.device(id); }

private:
    ocxTeranox &m_c;
};
