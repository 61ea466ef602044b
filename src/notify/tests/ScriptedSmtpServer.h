#pragma once
// A small SMTP server inside the test, for what a real server will not do on
// request: stay silent, reject a chosen command, answer late. Each reply is
// scripted per command word; a reply may come after a delay on the platform
// clock, or never. It records every line it received, in order, and whether
// anything arrived before the 354 it owed to DATA had been sent.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class ScriptedSmtpServer : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        QByteArray text;      // without the final CR LF; several lines joined by CR LF
        qint64 delayMs = 0;   // on the platform clock
        bool silent = false;  // never answer
    };

    ScriptedSmtpServer();
    quint16 port() const { return m_server.serverPort(); }

    // Keys: "GREETING", "HELO", "MAIL", "RCPT", "DATA", "END" (end of data), "QUIT".
    void script(const QByteArray &key, const Reply &reply) { m_script.insert(key, reply); }
    void silent(const QByteArray &key) { m_script.insert(key, Reply{{}, 0, true}); }
    // Closes the connection instead of answering this key.
    void hangUpOn(const QByteArray &key) { m_hangUp = key; }

    QList<QByteArray> received() const { return m_lines; }
    QList<QByteArray> commands() const;        // lines outside the data
    QList<QByteArray> dataLines() const { return m_data; }
    bool dataBeforeGoAhead() const { return m_early; }
    int connections() const { return m_connections; }

signals:
    // A command (or the connection, "GREETING") that the server now owes a reply.
    void replyOwed(const QByteArray &key);

private:
    void onConnection();
    void onReadyRead();
    void handleLine(const QByteArray &line);
    void answer(const QByteArray &key);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QHash<QByteArray, Reply> m_script;
    QByteArray m_hangUp;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
    QList<QByteArray> m_data;
    QList<bool> m_inData;
    enum class Mode { Command, AwaitGoAhead, Data } m_mode = Mode::Command;
    bool m_early = false;
    int m_connections = 0;
};
