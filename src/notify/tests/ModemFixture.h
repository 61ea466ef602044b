#pragma once
// A GSM modem on a pseudo-terminal, for the modem control's tests. It answers AT
// commands as a modem does (V.250 command lines, 27.007 and 27.005 text mode):
// echo until ATE0, SIM PIN and PUK states with a count of tries, network
// registration that can come late, signal quality, service centre, gains,
// message sending with its "> " prompt, a message store, and unsolicited RING,
// +CLIP, NO CARRIER, BUSY and +CMTI. Everything it received is recorded.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "RawPty.h"

class ModemFixture : public QObject
{
    Q_OBJECT
public:
    enum class Sim { Ready, NeedsPin, NeedsPuk, Missing };

    struct Sms
    {
        QByteArray number;
        QByteArray text;
    };

    ModemFixture();

    QString slavePath() const { return m_pty.slavePath(); }
    // Nothing is on its way in either direction.
    bool idle() const;

    // ---- behaviour
    void setSim(Sim s) { m_sim = s; }
    Sim sim() const { return m_sim; }
    void setSimPin(const QByteArray &pin) { m_pin = pin; }
    QByteArray simPin() const { return m_pin; }
    void setSimPuk(const QByteArray &puk) { m_puk = puk; }
    int pinTriesLeft() const { return m_pinTries; }
    void setRegistration(int mode, int stat) { m_cregMode = mode; m_cregStat = stat; }
    // Registers (stat) after ms milliseconds on the platform clock.
    void registerAfter(qint64 ms, int stat);
    void setServiceCentre(const QByteArray &number) { m_csca = number; }
    QByteArray serviceCentre() const { return m_csca; }
    void setSignal(int rssi) { m_rssi = rssi; }
    void setSilent(bool on) { m_silent = on; }
    void setLowerCase(bool on) { m_lowerCase = on; }
    void setLineBusy(bool on) { m_lineBusy = on; }
    void setSmsFails(bool on) { m_smsFails = on; }
    // The whole response (line ends included) to one command, by its text after
    // "AT" without blanks, e.g. "+CSCA?".
    void setRawReply(const QByteArray &command, const QByteArray &response) { m_raw.insert(command, response); }
    void storeSms(int index, const QByteArray &number, const QByteArray &text);

    // ---- what the modem says unasked
    void ring(const QByteArray &number, qint64 clipDelayMs = 0);
    void unsolicited(const QByteArray &line); // "\r\n" line "\r\n"

    // ---- state the modem keeps
    bool echo() const { return m_echo; }
    int s0() const { return m_s0; }
    int vgr() const { return m_vgr; }
    int vgt() const { return m_vgt; }
    bool textMode() const { return m_cmgf == 1; }
    bool clip() const { return m_clip; }

    // ---- records
    QList<QByteArray> commands() const { return m_commands; } // lines without CR, and "+++"
    int count(const QByteArray &command) const { return m_commands.count(command); }
    QList<Sms> sent() const { return m_sent; }
    int aborted() const { return m_aborted; }
    QByteArray received() const { return m_received; }
    void clearRecords();

private:
    void onChunk(const QByteArray &chunk);
    void feed(char c);
    void commandLine(const QByteArray &line);
    // One command; appends info lines, false for an error.
    bool execute(const QByteArray &cmd, QList<QByteArray> &info);
    bool extended(const QByteArray &cmd, QList<QByteArray> &info);
    void finishSms(bool send);
    void respond(const QList<QByteArray> &info, const QByteArray &final);
    void write(const QByteArray &bytes);
    QByteArray ok() const { return m_lowerCase ? "ok" : "OK"; }

    platform::RawPty m_pty;

    Sim m_sim = Sim::Ready;
    QByteArray m_pin = "1234";
    QByteArray m_puk = "12345678";
    int m_pinTries = 3;
    int m_cregMode = 0;
    int m_cregStat = 1;
    QByteArray m_csca = "+393359609600";
    int m_rssi = 23;
    bool m_silent = false;
    bool m_lowerCase = false;
    bool m_lineBusy = false;
    bool m_smsFails = false;
    bool m_ringing = false;
    QHash<QByteArray, QByteArray> m_raw;

    bool m_echo = true;
    int m_s0 = 0;
    int m_vgr = 64;
    int m_vgt = 64;
    int m_cmgf = 0;
    bool m_clip = false;
    bool m_cmee = false;
    QMap<int, Sms> m_store;
    int m_mr = 0;

    bool m_textEntry = false;
    QByteArray m_smsNumber;
    QByteArray m_line;
    QByteArray m_text;

    QList<QByteArray> m_commands;
    QList<Sms> m_sent;
    int m_aborted = 0;
    QByteArray m_received;
};
