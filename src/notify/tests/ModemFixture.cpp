/*
 * Answers AT commands that arrive over a pseudo-terminal, out of a handful of state fields.
 * onChunk records and echoes the bytes and hands them to feed, which gathers them up to a carriage
 * return; commandLine then picks a canned reply, extended for bodies that start with a plus, or
 * execute for the others, and respond sends the info lines and the final result. After an accepted
 * +CMGS, feed collects message text instead, and finishSms gives the result that commandLine held
 * back. Delayed +CLIP lines and late registrations come from timers, outside this path.
 */
#include "ModemFixture.h"

#include "Timer.h"


namespace {

QByteArray unquoted(QByteArray v)
{
    // The size check leaves a lone quote as it is, since that one character both starts and ends
    // the value.
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        return v.mid(1, v.size() - 2);
    return v;
}

bool digits(const QByteArray &v)
{
    // An empty value counts as no number, so a dial command without digits, or with nothing but a
    // plus, is refused.
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Writes out only on success, so a refused command leaves the setting as it was: "S0=300" fails
// the range 0 to 255 and m_s0 keeps its value. An empty or non-numeric argument fails in toInt.
bool intArg(const QByteArray &v, int lo, int hi, int &out)
{
    bool ok = false;
    const int value = v.toInt(&ok);
    if (!ok || value < lo || value > hi)
        return false;
    out = value;
    return true;
}

// V.250: blanks in a command line mean nothing, except inside quotes.
QByteArray withoutBlanks(const QByteArray &line)
{
    QByteArray out;
    bool quoted = false;
    for (char c : line) {
        // The quote is kept in the output and merely switches the state, so +CMGL = "REC READ"
        // becomes +CMGL="REC READ".
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted)
            continue;
        out.append(c);
    }
    return out;
}

} // namespace

ModemFixture::ModemFixture()
{
    connect(&m_pty, &platform::RawPty::received, this, &ModemFixture::onChunk);
}

// Looks at bytes already in the terminal; a +CLIP line or a registration still waiting on its
// timer does not count.
bool ModemFixture::idle() const
{
    return m_pty.pendingToMaster() == 0 && m_pty.pendingToSlave() == 0;
}

// Empties the records alone. Settings, stored messages, the message reference and a half-received
// line stay.
void ModemFixture::clearRecords()
{
    m_commands.clear();
    m_sent.clear();
    m_aborted = 0;
    m_received.clear();
}

void ModemFixture::registerAfter(qint64 ms, int stat)
{
    auto *timer = new platform::Timer(this);
    timer->setSingleShot(true);
    // The timer may not be deleted inside its own signal, hence deleteLater. As a child of the
    // fixture it also goes when the fixture does, so it cannot fire into a dead object. Nothing is
    // sent here; the new state shows in the next answer to +CREG?.
    connect(timer, &platform::Timer::timeout, this, [this, timer, stat] {
        m_cregStat = stat;
        timer->deleteLater();
    });
    timer->start(static_cast<int>(ms));
}

void ModemFixture::storeSms(int index, const QByteArray &number, const QByteArray &text)
{
    m_store.insert(index, Sms{number, text});
}

// Does not look at m_silent. Code that answers commands checks it first, while ring and
// unsolicited speak even when the modem is silent.
void ModemFixture::write(const QByteArray &bytes)
{
    m_pty.write(bytes);
}

void ModemFixture::unsolicited(const QByteArray &line)
{
    write("\r\n" + line + "\r\n");
}

// Whether a +CLIP line follows is decided when RING goes out, so switching +CLIP off during the
// delay does not stop it. m_ringing stays set until the call is answered or hung up.
void ModemFixture::ring(const QByteArray &number, qint64 clipDelayMs)
{
    m_ringing = true;
    const QByteArray clipLine = "\r\n+CLIP: \"" + number + "\",145,,,,0\r\n";
    if (!m_clip) {
        write("\r\nRING\r\n");
    } else if (clipDelayMs <= 0) {
        write("\r\nRING\r\n" + clipLine);
    } else {
        write("\r\nRING\r\n");
        auto *timer = new platform::Timer(this);
        timer->setSingleShot(true);
        connect(timer, &platform::Timer::timeout, this, [this, timer, clipLine] {
            write(clipLine);
            timer->deleteLater();
        });
        timer->start(static_cast<int>(clipDelayMs));
    }
}

void ModemFixture::onChunk(const QByteArray &chunk)
{
    m_received += chunk;
    // The whole chunk is echoed before a character of it is acted on. The echo therefore precedes
    // the answer, and the chunk that carries ATE0 is itself still echoed.
    if (m_echo && !m_silent)
        write(chunk);
    for (char c : chunk)
        feed(c);
    // The escape sequence comes alone, without a line end, followed by a pause.
    if (!m_textEntry && m_line == "+++") {
        // Recorded without an answer. The test runs after the whole chunk is fed, so "+++" may
        // arrive in pieces, but with more characters behind it in the same chunk it stays the
        // start of an ordinary line.
        m_commands.append(m_line);
        m_line.clear();
    }
}

void ModemFixture::feed(char c)
{
    if (m_textEntry) {
        // Ctrl-Z (26) sends the message and Esc (27) drops it. Line ends after the first character
        // of text belong to the message.
        if (c == 26) {
            finishSms(true);
        } else if (c == 27) {
            finishSms(false);
        } else if (!(m_text.isEmpty() && (c == '\r' || c == '\n'))) {
            // The line end that follows the command is no part of the text.
            m_text.append(c);
        }
        return;
    }
    if (c == '\r') {
        const QByteArray line = m_line;
        m_line.clear();
        commandLine(line);
    } else if (c != '\n') {
        m_line.append(c);
    }
}

void ModemFixture::finishSms(bool send)
{
    // Cleared first on every path, so that the next character counts as the start of a command
    // again.
    m_textEntry = false;
    if (!send) {
        ++m_aborted;
        m_text.clear();
        respond({}, ok());
        return;
    }
    if (m_smsFails) {
        m_text.clear();
        respond({}, "+CMS ERROR: 500");
        return;
    }
    m_sent.append(Sms{m_smsNumber, m_text});
    m_text.clear();
    // Counted up before use, so the first message gets reference 1. Dropped and failed messages
    // use up no number.
    respond({"+CMGS: " + QByteArray::number(++m_mr)}, ok());
}

// Sends everything in one write: "+CSQ: 23,99" with OK becomes "\r\n+CSQ: 23,99\r\n\r\nOK\r\n".
void ModemFixture::respond(const QList<QByteArray> &info, const QByteArray &final)
{
    if (m_silent)
        return;
    QByteArray out;
    for (const QByteArray &l : info)
        out += "\r\n" + l + "\r\n";
    out += "\r\n" + final + "\r\n";
    write(out);
}

void ModemFixture::commandLine(const QByteArray &raw)
{
    QByteArray line = raw.trimmed();
    if (line.isEmpty())
        return;
    // Recorded before any check, with case and inner blanks as they came, so tests also see lines
    // that get no answer.
    m_commands.append(line);
    if (!line.toUpper().startsWith("AT"))
        return; // not a command line
    const QByteArray body = withoutBlanks(line.mid(2));
    // A canned reply goes out before the command is parsed, so the command changes no state. The
    // lookup is case-sensitive.
    if (m_raw.contains(body)) {
        if (!m_silent)
            write(m_raw.value(body));
        return;
    }
    QList<QByteArray> info;
    bool good = true;
    QByteArray final = ok();
    if (body.startsWith('+')) {
        // "+CMGF=1;+CSCA?" runs both commands and ends with one result. The first failure stops
        // the rest, but what earlier parts changed stays changed and their info lines still go out
        // before the error.
        for (const QByteArray &part : body.split(';')) {
            if (part.isEmpty())
                continue;
            if (!extended(part, info)) {
                good = false;
                break;
            }
            if (m_textEntry)
                return; // the prompt went out; the result comes after the text
        }
    } else if (!body.isEmpty()) {
        good = execute(body, info);
        // These two are final results themselves. execute hands them over as the last info line,
        // and taking that line out here keeps an OK from following it.
        if (good && !info.isEmpty() && (info.last() == "BUSY" || info.last() == "NO CARRIER")) {
            final = info.takeLast();
        }
    }
    respond(info, good ? final : (m_cmee ? QByteArray("+CME ERROR: 100") : QByteArray("ERROR")));
}

// Takes the whole body as one basic command; several in a row, such as "E0S0=0", match nothing and
// fail.
bool ModemFixture::execute(const QByteArray &cmd, QList<QByteArray> &info)
{
    const QByteArray up = cmd.toUpper();
    if (up == "E0" || up == "E1" || up == "E") {
        // A bare E means the same as E0.
        m_echo = up == "E1";
        return true;
    }
    if (up.startsWith("S0=")) {
        return intArg(up.mid(3), 0, 255, m_s0);
    }
    if (up == "S0?") {
        // Three digits with leading zeros: 2 is reported as 002.
        info.append(QByteArray::number(m_s0).rightJustified(3, '0'));
        return true;
    }
    if (up == "H" || up == "H0") {
        m_ringing = false;
        return true;
    }
    if (up == "A") {
        // Returns true although no call is there, because false would make commandLine send an
        // error in place of NO CARRIER.
        if (!m_ringing) {
            info.append("NO CARRIER");
            return true;
        }
        m_ringing = false;
        return true;
    }
    if (up.startsWith("DT") || up.startsWith("D")) {
        // "DT0551234;" loses its prefix and the closing semicolon and leaves 0551234; one leading
        // plus is allowed as well.
        QByteArray number = up.mid(up.startsWith("DT") ? 2 : 1);
        if (number.endsWith(';'))
            number.chop(1);
        if (!digits(number.startsWith('+') ? number.mid(1) : number))
            return false;
        if (m_lineBusy)
            info.append("BUSY");
        return true;
    }
    return false;
}

bool ModemFixture::extended(const QByteArray &cmd, QList<QByteArray> &info)
{
    // The cut is made at the equals sign alone, so a query keeps its question mark in the name:
    // "+CREG?" and "+CREG=1" reach different branches. The name is put in upper case, the argument
    // is not.
    const qsizetype eq = cmd.indexOf('=');
    const QByteArray name = (eq < 0 ? cmd : cmd.left(eq)).toUpper();
    const QByteArray arg = eq < 0 ? QByteArray() : cmd.mid(eq + 1);
    const bool set = eq >= 0;

    // Nothing but the SIM state works without the SIM.
    if (m_sim != Sim::Ready && name != "+CPIN" && name != "+CPIN?" && name != "+CFUN" && name != "+CMEE"
        && name != "+CGMI" && name != "+CGMM" && name != "+CGMR" && name != "+CGSN" && name != "+CSQ"
        && name != "+CREG?")
        return false;

    if (name == "+CFUN")
        return set && (arg == "0" || arg == "1");
    if (name == "+CMEE") {
        m_cmee = arg == "1" || arg == "2";
        return set;
    }
    if (name == "+CPIN?") {
        switch (m_sim) {
        case Sim::Ready: info.append("+CPIN: READY"); return true;
        case Sim::NeedsPin: info.append("+CPIN: SIM PIN"); return true;
        case Sim::NeedsPuk: info.append("+CPIN: SIM PUK"); return true;
        case Sim::Missing: return false;
        }
        return false;
    }
    if (name == "+CPIN" && set) {
        const QList<QByteArray> parts = arg.split(',');
        if (m_sim == Sim::NeedsPin && parts.size() == 1) {
            if (unquoted(parts[0]) == m_pin) {
                m_sim = Sim::Ready;
                m_pinTries = 3;
                return true;
            }
            // Starting from 3, the third wrong PIN in a row brings the count to 0 and the SIM to
            // the PUK state. That attempt still ends in an error.
            if (--m_pinTries <= 0)
                m_sim = Sim::NeedsPuk;
            return false;
        }
        if (m_sim == Sim::NeedsPuk && parts.size() == 2) {
            if (unquoted(parts[0]) != m_puk)
                return false;
            // The second field becomes the new PIN, and the SIM is ready at once without asking
            // for it.
            m_pin = unquoted(parts[1]);
            m_pinTries = 3;
            m_sim = Sim::Ready;
            return true;
        }
        return false; // nothing asked for, or the wrong form
    }
    if (name == "+CREG?") {
        info.append("+CREG: " + QByteArray::number(m_cregMode) + "," + QByteArray::number(m_cregStat));
        return true;
    }
    if (name == "+CREG")
        return intArg(arg, 0, 2, m_cregMode);
    if (name == "+CSQ") {
        info.append("+CSQ: " + QByteArray::number(m_rssi) + ",99");
        return true;
    }
    if (name == "+CSCA?") {
        info.append("+CSCA: \"" + m_csca + "\"," + (m_csca.startsWith('+') ? "145" : "129"));
        return true;
    }
    if (name == "+CSCA" && set) {
        // Only the first field matters; a number type after the comma is ignored.
        const QByteArray number = arg.split(',').value(0);
        if (!number.startsWith('"') || unquoted(number) == number)
            return false; // a string parameter must be quoted
        m_csca = unquoted(number);
        return true;
    }
    if (name == "+CMGF")
        return intArg(arg, 0, 1, m_cmgf);
    if (name == "+CLIP") {
        m_clip = arg == "1";
        return set;
    }
    if (name == "+CEER") {
        info.append("+CEER: No cause information available");
        return true;
    }
    if (name == "+VGR" && set)
        return intArg(arg, 0, 255, m_vgr);
    if (name == "+VGT" && set)
        return intArg(arg, 0, 255, m_vgt);
    if (name == "+VGR?") {
        info.append("+VGR: " + QByteArray::number(m_vgr));
        return true;
    }
    if (name == "+VGT?") {
        info.append("+VGT: " + QByteArray::number(m_vgt));
        return true;
    }
    if (name == "+CGMI") { info.append("Acme Wireless"); return true; }
    if (name == "+CGMM") { info.append("AW-900"); return true; }
    if (name == "+CGMR") { info.append("Revision 02.118"); return true; }
    if (name == "+CGSN") { info.append("351234567890123"); return true; }
    if (name == "+CMGS" && set) {
        const QByteArray number = unquoted(arg);
        if (m_cmgf != 1 || !digits(number.startsWith('+') ? number.mid(1) : number))
            return false;
        m_smsNumber = number;
        // From here feed treats what comes in as message text, and commandLine sees the flag and
        // sends no result yet.
        m_textEntry = true;
        m_text.clear();
        if (!m_silent)
            write("\r\n> ");
        return true;
    }
    if (name == "+CMGD" && set) {
        const QList<QByteArray> parts = arg.split(',');
        int index = 0, flag = 0;
        if (!intArg(parts[0], 0, 255, index) || (parts.size() > 1 && !intArg(parts[1], 0, 4, flag)))
            return false;
        // Flag 4 empties the store whatever the index, though the index must still be a valid
        // number. Other flags delete the one message, and an index with nothing stored is an
        // error.
        if (flag == 4) {
            m_store.clear();
            return true;
        }
        return m_store.remove(index) > 0;
    }
    if (name == "+CMGL" && set) {
        const QByteArray stat = unquoted(arg).toUpper();
        if (m_cmgf != 1 || (stat != "ALL" && stat != "REC UNREAD" && stat != "REC READ"))
            return false;
        // QMap keeps its keys sorted, so messages are listed by rising index, each as a header
        // line and a text line.
        for (auto it = m_store.cbegin(); it != m_store.cend(); ++it) {
            info.append("+CMGL: " + QByteArray::number(it.key()) + ",\"REC READ\",\"" + it->number
                        + "\",,\"24/03/08,14:05:07+04\"");
            info.append(it->text);
        }
        return true;
    }
    if (name == "+CMGR" && set) {
        int index = 0;
        // The contains check comes before the square brackets below, which would otherwise add an
        // empty message at a free index.
        if (m_cmgf != 1 || !intArg(arg, 0, 255, index) || !m_store.contains(index))
            return false;
        info.append("+CMGR: \"REC READ\",\"" + m_store[index].number + "\",,\"24/03/08,14:05:07+04\"");
        info.append(m_store[index].text);
        return true;
    }
    if (name == "+CPMS?") {
        const QByteArray used = QByteArray::number(m_store.size());
        info.append("+CPMS: \"SM\"," + used + ",20,\"SM\"," + used + ",20,\"SM\"," + used + ",20");
        return true;
    }
    return false;
}
