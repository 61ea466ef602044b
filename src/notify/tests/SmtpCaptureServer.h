#pragma once
// The real SMTP server of the mail tests: aiosmtpd with the capture handler
// (smtp_capture.py), which saves each accepted message as mailN.eml with its
// envelope in mailN.json. It binds a loopback port of the system's choosing and
// tells it when it listens. Start it once per suite.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SmtpCaptureServer
{
public:
    // Starts the server and waits (real time, up to 20 s) until it listens.
    SmtpCaptureServer();
    ~SmtpCaptureServer();
    SmtpCaptureServer(const SmtpCaptureServer &) = delete;
    SmtpCaptureServer &operator=(const SmtpCaptureServer &) = delete;

    // Empty when it runs; else why not.
    QString problem() const { return m_problem; }
    quint16 port() const { return m_port; }

    // The messages saved so far, oldest first (paths of the .eml files).
    QStringList saved() const;
    static QJsonObject envelopeOf(const QString &emlPath);

private:
    QTemporaryDir m_mailDir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_problem;
};
