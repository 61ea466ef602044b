/*
 * Plays the server side of an SMTP dialogue from a table of replies. Bytes from the peer gather in
 * a buffer, are cut into lines and go to handleLine, where the mode tells commands from data.
 * Replies pass through answer, which applies the script: another text, a delay, silence or a
 * hang-up. After DATA the mode moves on only when its reply is actually sent.
 */
#include "ScriptedSmtpServer.h"

#include "Timer.h"

#include <QHostAddress>

namespace {
const QHash<QByteArray, QByteArray> kDefaults = {
    {"GREETING", "220 scripted.test ESMTP"},
    {"HELO", "250 scripted.test"},
    {"MAIL", "250 2.1.0 Ok"},
    {"RCPT", "250 2.1.5 Ok"},
    {"DATA", "354 End data with <CR><LF>.<CR><LF>"},
    {"END", "250 2.0.0 Ok: queued"},
    {"QUIT", "221 2.0.0 Bye"},
};
} // namespace

ScriptedSmtpServer::ScriptedSmtpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::onConnection);
}

QList<QByteArray> ScriptedSmtpServer::commands() const
{
    QList<QByteArray> out;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (!m_inData.at(i))
            out.append(m_lines.at(i));
    return out;
}

void ScriptedSmtpServer::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        ++m_connections;
        m_peer = s;
        connect(s, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::onReadyRead);
        answer("GREETING");
    }
}

void ScriptedSmtpServer::onReadyRead()
{
    if (!m_peer)
        return;
    m_buffer += m_peer->readAll();
    // One read may hold several lines or part of one: a trailing "RCP" stays in the buffer until
    // its CR LF arrives.
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0)
            break;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        handleLine(line);
    }
}

void ScriptedSmtpServer::handleLine(const QByteArray &line)
{
    m_lines.append(line);
    // Kept in step with m_lines, one flag per line. Taken before the mode changes, so the DATA
    // line itself counts as a command.
    m_inData.append(m_mode != Mode::Command);
    switch (m_mode) {
    case Mode::AwaitGoAhead:
        m_early = true;
        m_data.append(line);
        return;
    case Mode::Data:
        if (line == ".") {
            m_mode = Mode::Command;
            // The closing dot came in Data mode and was flagged as data; clearing the flag makes
            // commands() list it.
            m_inData.last() = false;
            answer("END");
        } else {
            m_data.append(line);
        }
        return;
    case Mode::Command:
        break;
    }
    const QByteArray word = line.left(4).toUpper();
    if (word == "DATA") {
        m_mode = Mode::AwaitGoAhead;
        answer("DATA");
    } else {
        // Other words share the HELO reply, so EHLO is answered under the key "HELO".
        answer(word == "HELO" || word == "MAIL" || word == "RCPT" || word == "QUIT" ? word : QByteArray("HELO"));
    }
}

void ScriptedSmtpServer::answer(const QByteArray &key)
{
    if (!m_peer)
        return;
    emit replyOwed(key);
    // A slot connected to replyOwed may run inside the emit and cost us the peer, so it is checked
    // again.
    if (!m_peer)
        return;
    if (key == m_hangUp) {
        m_peer->disconnectFromHost();
        return;
    }
    const Reply reply = m_script.value(key, Reply{kDefaults.value(key), 0, false});
    if (reply.silent)
        return;
    // Switching the mode here, not when DATA arrives, makes lines received during a delay count as
    // early.
    auto send = [this, key, text = reply.text] {
        if (!m_peer)
            return;
        if (key == "DATA") {
            // Only a 354 opens the data; anything else leaves the command mode.
            m_mode = text.startsWith("354") ? Mode::Data : Mode::Command;
        }
        m_peer->write(text + "\r\n");
        m_peer->flush();
    };
    if (reply.delayMs <= 0) {
        send();
        return;
    }
    auto *timer = new platform::Timer(this);
    timer->setSingleShot(true);
    connect(timer, &platform::Timer::timeout, this, [timer, send] {
        send();
        timer->deleteLater();
    });
    timer->start(static_cast<int>(reply.delayMs));
}
