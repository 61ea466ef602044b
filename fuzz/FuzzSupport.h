#pragma once
// Shared by the fuzz targets: a reader over the fuzzer's bytes, a check that
// stops the run with the failing property, and one application object.
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(reinterpret_cast<const char *>(data)), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    quint8 byte() { return m_pos < m_size ? static_cast<quint8>(m_data[m_pos++]) : 0; }
    // Low byte first. Each read is a statement of its own: the operands of one
    // expression are read in no set order, and an input would mean one thing
    // to one compiler and another to the next.
    quint16 word()
    {
        const quint16 low = byte();
        return static_cast<quint16>(low | byte() << 8);
    }
    // Up to n bytes.
    QByteArray bytes(size_t n)
    {
        const size_t take = std::min(n, m_size - std::min(m_pos, m_size));
        QByteArray out(m_data + m_pos, static_cast<qsizetype>(take));
        m_pos += take;
        return out;
    }
    // A piece whose length is given by one byte ahead of it.
    QByteArray piece() { return bytes(byte()); }
    QByteArray rest() { return bytes(m_size); }

private:
    const char *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

[[noreturn]] inline void fail(const char *property, const QByteArray &detail = QByteArray())
{
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.toHex(' ').constData());
    std::abort();
}

inline void check(bool holds, const char *property, const QByteArray &detail = QByteArray())
{
    if (!holds)
        fail(property, detail);
}

// The library objects want an application (timers, the default locale).
inline void needApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("CORVANTA_TEST", "1"); // loopback only, no real serial port
        new QCoreApplication(argc, argv);
    }
}

} // namespace fuzz
