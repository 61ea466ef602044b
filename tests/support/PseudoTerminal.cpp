/*
 * Collects what the master side receives into one buffer, which waits measure and takes empty.
 */
#include "PseudoTerminal.h"
#include "Wait.h"

namespace testenv {

PseudoTerminal::PseudoTerminal()
{
    connect(&m_pty, &platform::RawPty::received, this, [this](const QByteArray &chunk) {
        m_received.append(chunk);
        emit bytesArrived();
    });
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    m_pty.write(bytes);
}

QByteArray PseudoTerminal::takeReceived()
{
    m_pty.readAvailable();
    // The swap leaves m_received empty, so a later waitForBytes(n) counts from zero again.
    QByteArray out;
    out.swap(m_received);
    return out;
}

bool PseudoTerminal::waitForBytes(qsizetype n, int timeoutMs)
{
    return platform::waitUntil([&] { return m_received.size() >= n; }, timeoutMs);
}

} // namespace testenv
