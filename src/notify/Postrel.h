#pragma once
// The mail control: sends one e-mail over plain SMTP (no authentication, no
// encryption, one connection per message). The body comes line by line from a
// text file; attachments are uuencoded into the body after the text. Everything
// happens inside MailTo, which keeps the event loop running while it waits.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTcpSocket;

class Postrel : public QWidget
{
    Q_OBJECT
public:
    enum MailToResp : qint32 {
        OK = 0,
        ERRORE = 1,
        NOT_SENT = 2,
        REMOTE_HOST_TIMEOUT = 3,
    };
    // MailTo's result when the end of data got no reply; not a member of MailToResp.
    static constexpr qint32 END_OF_DATA_TIMEOUT = -1;

    explicit Postrel(QWidget *parent = nullptr);
    ~Postrel() override;

    // Sends one message. RecipientEmail holds one or more addresses separated by
    // blanks, commas or semicolons; strAttach lists files to attach (files that do
    // not exist are skipped; an empty list is an error). strReport receives the
    // server's replies. A recipient the server refuses is left out and the mail
    // goes to the others: NOT_SENT when it refuses them all (or the data).
    // Returns a MailToResp value or END_OF_DATA_TIMEOUT.
    qint32 MailTo(const QString &MailServer, const QString &Subject, const QString &senderName,
                  const QString &senderEmail, const QString &RecipientEmail, const QString &strMsgFile,
                  const QStringList &strAttach, QString &strReport);

    // Waits up to intTimeOut seconds for a line from the server. 0 and the line
    // (without its line end) in Reply, or -1 and an empty Reply on time-out.
    qint16 getReply(QString &Reply, qint16 intTimeOut);

    // Writes inPath uuencoded to outPath (CR LF lines, backquote for zero).
    // Throws std::runtime_error when the input cannot be read or the output
    // cannot be written.
    void uuEncodeToFile(const QString &outPath, const QString &inPath);

    // The addresses the server refused during the last MailTo, in order.
    QStringList RejectedRecipients() const { return mRejected; }

    // The server's TCP port: 25 unless set.
    quint16 SmtpPort() const { return m_port; }
    void setSmtpPort(quint16 port) { m_port = port; }

private:
    void onReadyRead();
    // Sends one line (CR LF added) and waits up to 8 s for the send to complete.
    // False when the connection is gone or the write failed.
    bool sendLine(const QByteArray &line);
    // Reads one complete reply (all lines of a multi-line reply) within
    // timeoutSec seconds; code gets its first three characters. False on time-out.
    bool awaitReply(int timeoutSec, QByteArray &code, QString &strReport);
    // Takes the first complete line out of mLastReply, if there is one.
    bool takeLine(QByteArray &line);
    // QUIT, its reply (a time-out is no failure), close.
    void quitAndClose(QString &strReport);
    void closeSocket();

    QTcpSocket *Winsock1 = nullptr;
    quint16 m_port = 25;
    // Received text not yet taken as a reply.
    QByteArray mLastReply;
    // Everything received during the current MailTo.
    QByteArray mTranscript;
    bool mSendDone = false;
    QStringList mRejected;
    bool m_running = false;
};
