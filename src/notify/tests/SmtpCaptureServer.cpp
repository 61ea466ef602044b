/*
 * Runs an SMTP server as a Python child process and reads back the mail it stores. The constructor
 * finds an interpreter, starts the script on a temporary directory and waits for a line with the
 * port; on failure it sets the problem text and the port stays 0. The destructor ends the process
 * before the directory member is destroyed.
 */
#include "SmtpCaptureServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace {

// A Python interpreter that has the SMTP server package.
QString pythonWithAiosmtpd()
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace

SmtpCaptureServer::SmtpCaptureServer()
{
    const QString python = pythonWithAiosmtpd();
    if (python.isEmpty()) {
        m_problem = QStringLiteral("python3 with aiosmtpd is missing (scripts/deps.sh installs it)");
        return;
    }
    // The server takes a port of its own and tells it once it listens.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, {QStringLiteral(NOTIFY_TEST_DIR "/smtp_capture.py"), m_mailDir.path()});
    // Real time: the suite may run on a clock of its own.
    QElapsedTimer started;
    started.start();
    QByteArray told;
    // The line may come in pieces, so output is gathered until the newline, in waits of at most
    // 200 ms.
    while (!told.contains('\n') && started.elapsed() < 20000) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(200);
        told += m_process.readAllStandardOutput();
    }
    bool ok = false;
    const int port = told.left(told.indexOf('\n')).trimmed().toInt(&ok);
    // The newline is required: without it left(-1) returns the whole text, and a partial "80" of
    // "8025" would pass as a port.
    if (!told.contains('\n') || !ok || port <= 0 || port > 65535) {
        m_problem = QStringLiteral("the SMTP server did not start");
        return;
    }
    m_port = static_cast<quint16>(port);
}

SmtpCaptureServer::~SmtpCaptureServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    // Also waits after a kill, so the process has normally ended before its QProcess is destroyed.
    m_process.waitForFinished(5000);
}

QStringList SmtpCaptureServer::saved() const
{
    QDir dir(m_mailDir.path());
    QStringList names = dir.entryList({QStringLiteral("mail*.eml")}, QDir::Files);
    // Sorts by number, since by text mail10.eml would precede mail2.eml. Dropping "mail" and
    // ".eml" from mail10.eml leaves 10.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.mid(4).chopped(4).toInt() < b.mid(4).chopped(4).toInt();
    });
    QStringList paths;
    for (const QString &n : names)
        paths.append(dir.filePath(n));
    return paths;
}

QJsonObject SmtpCaptureServer::envelopeOf(const QString &emlPath)
{
    // mail3.eml leads to mail3.json. A file that cannot be opened or parsed gives an empty object.
    QFile f(emlPath.chopped(4) + QStringLiteral(".json"));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}
