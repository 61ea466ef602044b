/*
 * Drives the alarm line through the shared parallel port and remembers the last value written, so
 * that repeated writes are skipped and only a change between working and failing is logged.
 */
#include "ParallelAlarmOutput.h"

#include <ParallelPort.h>

ParallelAlarmOutput::ParallelAlarmOutput(Logger log) : m_log(std::move(log)) {}

ParallelAlarmOutput::~ParallelAlarmOutput()
{
    m_log = {};
    reset();
}

bool ParallelAlarmOutput::available()
{
    return platform::parallelPort().open();
}

void ParallelAlarmOutput::write(quint8 value)
{
    platform::ParallelPort &port = platform::parallelPort();
    if (m_lines == value && port.isOpen())
        return;
    QString why;
    if (!port.writeData(value, &why)) {
        // The remembered value is dropped, so the next write goes to the port even when it asks
        // for the same value.
        m_lines.reset();
        if (!m_toldMissing && m_log)
            m_log(QStringLiteral("Parallel alarm output off: ") + why);
        m_toldMissing = true;
        return;
    }
    if (m_toldMissing && m_log)
        m_log(QStringLiteral("Parallel alarm output on: ") + platform::parallelPortDevice());
    m_toldMissing = false;
    m_lines = value;
}

void ParallelAlarmOutput::reset()
{
    if (m_lines && *m_lines != AlarmOff)
        write(AlarmOff);
}
