#pragma once
// Another process that takes a program folder's lock (tests/support/
// ProgramLockHolder.cpp), for the tests of one program per folder.
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/types.h>

class LockHolder
{
public:
    // Starts the holder on the folder and waits until it says whether it got
    // the lock: "held", "busy" or "failed" (empty when it never answered).
    QString start(const QString &folder)
    {
        m_process.start(QStringLiteral(PROGRAM_LOCK_HOLDER), {folder});
        if (!m_process.waitForStarted(10000))
            return {};
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return {};
        }
        return QString::fromLatin1(m_process.readLine().trimmed());
    }

    // Dies as a crash would: no clean-up of its own runs.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000))
                kill();
        }
    }

private:
    QProcess m_process;
};
