#pragma once
// Small helpers shared by the test suites.
#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <initializer_list>

namespace testenv {

// Bytes from a list of values, for golden frames and blocks.
QByteArray bytes(std::initializer_list<int> values);

// Hex dump "02 30 31" of a byte string, for readable assertion messages.
QString hex(const QByteArray &data);

// Parses "02 30 31 53" (blanks optional) back to bytes.
QByteArray fromHex(const char *text);

// A UDP port that nothing holds right now, on any address.
quint16 freeUdpPort();

// Sets an environment variable for the life of the object (a null value
// unsets it), then puts back what was there.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace testenv
