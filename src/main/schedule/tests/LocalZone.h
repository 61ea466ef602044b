#pragma once
// A test's own time zone, given back afterwards. Qt reads TZ again on its
// local-time conversions, so setting it between tests is enough.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class LocalZone
{
public:
    void set(const char *zone)
    {
        m_had = qEnvironmentVariableIsSet("TZ");
        m_old = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    void restore()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    QByteArray m_old;
};
