#include "SmtpCaptureServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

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

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

SmtpCaptureServer::SmtpCaptureServer()
{
    const QString python = pythonWithAiosmtpd();
    if (python.isEmpty()) {
        m_problem = QStringLiteral("python3 with aiosmtpd is missing (scripts/deps.sh installs it)");
        return;
    }
    m_port = freeTcpPort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(NOTIFY_TEST_DIR));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                             QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-c"),
                             QStringLiteral("smtp_capture.Capture"), m_mailDir.path()});
    // Real time: the suite may run on a clock of its own.
    QElapsedTimer started;
    started.start();
    while (started.elapsed() < 20000) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (probe.waitForConnected(200))
            return;
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForFinished(100);
    }
    m_problem = QStringLiteral("the SMTP server did not start");
}

SmtpCaptureServer::~SmtpCaptureServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList SmtpCaptureServer::saved() const
{
    QDir dir(m_mailDir.path());
    QStringList names = dir.entryList({QStringLiteral("mail*.eml")}, QDir::Files);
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
    QFile f(emlPath.chopped(4) + QStringLiteral(".json"));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}
