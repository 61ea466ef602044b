#include "ProfileIni.h"
#include "AnsiText.h"
#include "ProgramFolder.h"
#include "SafeFile.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>

namespace platform {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArray trimmed(const QByteArray &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// Names compare without regard to case; beyond ASCII the letters of the code page
// fold as their characters do ("É" matches "é").
bool sameName(const char *stored, qsizetype storedLen, const QByteArray &wanted)
{
    if (storedLen != wanted.size())
        return false;
    if (isAscii(stored, storedLen) && isAscii(wanted.constData(), wanted.size())) {
        // Byte by byte over the whole name: a NUL inside a name is part of it.
        for (qsizetype i = 0; i < storedLen; ++i) {
            if (asciiLower(stored[i]) != asciiLower(wanted.at(i)))
                return false;
        }
        return true;
    }
    return fromAnsi(QByteArray(stored, storedLen)).compare(fromAnsi(wanted), Qt::CaseInsensitive) == 0;
}

// Where a key stands in a file, or where it would go.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    qsizetype nameStart = 0;   // key line: first byte of the name
    qsizetype nameEnd = 0;     // key line: end of the name, blanks before '=' excluded
    qsizetype lineEnd = 0;     // key line: end of its text, line break excluded
    qsizetype valueStart = 0;  // key line: the value without its surrounding blanks
    qsizetype valueEnd = 0;
    qsizetype insertAt = 0;    // section found, key missing: where a new key line goes
};

// One line of an ini file, classified by the profile functions' rules.
struct Line
{
    enum Kind { Blank, Section, Key, Other };
    Kind kind = Blank;
    qsizetype next = 0;       // where the next line starts
    qsizetype lineEnd = 0;    // end of the line's text, line break excluded
    qsizetype nameStart = 0;  // Section: the name in brackets; Key: the key's name (blanks excluded)
    qsizetype nameEnd = 0;
    qsizetype valueStart = 0; // Key: the value without its surrounding blanks
    qsizetype valueEnd = 0;
};

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

Line readLine(const QByteArray &data, qsizetype pos)
{
    const char *d = data.constData();
    const qsizetype size = data.size();
    const qsizetype nl = data.indexOf('\n', pos);
    const qsizetype end = nl < 0 ? size : nl;
    Line line;
    line.next = nl < 0 ? size : nl + 1;
    // A CR belongs to the line break only before an LF: on a last line without
    // one it is part of the value, which a rewrite replaces whole.
    line.lineEnd = (nl >= 0 && end > pos && d[end - 1] == '\r') ? end - 1 : end;
    qsizetype s = pos;
    if (pos == 0 && data.startsWith(kUtf8Bom))
        s = kUtf8Bom.size();
    while (s < end && isBlank(d[s]))
        ++s;
    qsizetype e = end;
    while (e > s && isBlank(d[e - 1]))
        --e;
    if (s >= e)
        return line;

    if (d[s] == '[') {
        qsizetype close = e - 1;
        while (close > s && d[close] != ']')
            --close;
        if (close > s) {
            qsizetype ns = s + 1;
            qsizetype ne = close;
            while (ns < ne && isBlank(d[ns]))
                ++ns;
            while (ne > ns && isBlank(d[ne - 1]))
                --ne;
            line.kind = Line::Section;
            line.nameStart = ns;
            line.nameEnd = ne;
            return line;
        }
    }
    const char *eq = static_cast<const char *>(memchr(d + s, '=', e - s));
    if (!eq) {
        line.kind = Line::Other;
        return line;
    }
    const qsizetype eqPos = eq - d;
    qsizetype nameEnd = eqPos;
    while (nameEnd > s && isBlank(d[nameEnd - 1]))
        --nameEnd;
    qsizetype vs = eqPos + 1;
    while (vs < e && isBlank(d[vs]))
        ++vs;
    line.kind = Line::Key;
    line.nameStart = s;
    line.nameEnd = nameEnd;
    line.valueStart = vs;
    line.valueEnd = e;
    return line;
}

Location locate(const QByteArray &data, const QByteArray &sectionWanted, const QByteArray &keyWanted)
{
    const QByteArray section = trimmed(sectionWanted);
    const QByteArray key = trimmed(keyWanted);
    const char *d = data.constData();
    Location loc;
    bool inSection = false;
    qsizetype pos = 0;
    while (pos < data.size()) {
        const Line line = readLine(data, pos);
        pos = line.next;
        if (line.kind == Line::Section) {
            // Only the first section of a name counts: its end ends the search.
            if (inSection)
                return loc;
            inSection = sameName(d + line.nameStart, line.nameEnd - line.nameStart, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.insertAt = line.next;
            }
            continue;
        }
        if (!inSection || line.kind == Line::Blank)
            continue;
        loc.insertAt = line.next;
        if (line.kind == Line::Key && sameName(d + line.nameStart, line.nameEnd - line.nameStart, key)) {
            loc.keyFound = true;
            loc.nameStart = line.nameStart;
            loc.nameEnd = line.nameEnd;
            loc.lineEnd = line.lineEnd;
            loc.valueStart = line.valueStart;
            loc.valueEnd = line.valueEnd;
            return loc;
        }
    }
    return loc;
}

// The form in which two names compare equal exactly when sameName() holds.
QString foldedName(const char *p, qsizetype n)
{
    if (isAscii(p, n))
        return QString::fromLatin1(p, n).toLower();
    return fromAnsi(QByteArray(p, n)).toCaseFolded();
}

QString foldedName(const QByteArray &name)
{
    const QByteArray t = trimmed(name);
    return foldedName(t.constData(), t.size());
}

QByteArray unquoted(QByteArray v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QString nativeToPath(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace

ProfileIni::ProfileIni(const QString &fileName)
    : m_fileName(fileName)
{
}

ProfileIni::ProfileIni(const ProfileIni &other)
    : m_fileName(other.m_fileName)
    , m_error(other.m_error)
    , m_readsUtf8Text(other.m_readsUtf8Text)
{
}

ProfileIni &ProfileIni::operator=(const ProfileIni &other)
{
    // The batch open on this object stays with it; it applies only while the
    // name is the one it began with.
    m_fileName = other.m_fileName;
    m_error = other.m_error;
    m_readsUtf8Text = other.m_readsUtf8Text;
    return *this;
}

ProfileIni::~ProfileIni()
{
    for (Batch *batch = m_batch; batch; batch = batch->m_previous)
        batch->m_ini = nullptr;
}

ProfileIni::Batch *ProfileIni::openBatch() const
{
    return m_batch && m_batch->m_fileName == m_fileName ? m_batch : nullptr;
}

QString ProfileIni::resolvedPath() const
{
    if (m_fileName.isEmpty())
        return QString();
    const QString path = nativeToPath(m_fileName);
    const QFileInfo fi(path);
    if (fi.exists())
        return path;
    return resolveCaseInsensitive(fi.path(), fi.fileName());
}

bool ProfileIni::findValue(const QByteArray &contents, const QByteArray &section,
                           const QByteArray &key, QByteArray *value)
{
    const Location loc = locate(contents, section, key);
    if (!loc.keyFound)
        return false;
    if (value)
        *value = unquoted(contents.mid(loc.valueStart, loc.valueEnd - loc.valueStart));
    return true;
}

QByteArray ProfileIni::withValue(const QByteArray &contents, const QByteArray &section,
                                 const QByteArray &key, const QByteArray &value)
{
    static const QByteArray crlf("\r\n");
    QByteArray v = value;
    qsizetype lead = 0;
    while (lead < v.size() && isBlank(v.at(lead)))
        ++lead;
    v.remove(0, lead);

    const Location loc = locate(contents, section, key);
    QByteArray out = contents;
    if (loc.keyFound) {
        // The name keeps its spelling in the file; only what follows it changes.
        const QByteArray line = contents.mid(loc.nameStart, loc.nameEnd - loc.nameStart) + '=' + v;
        out.replace(loc.nameStart, loc.lineEnd - loc.nameStart, line);
        return out;
    }
    const QByteArray keyLine = trimmed(key) + '=' + v + crlf;
    if (loc.sectionFound) {
        QByteArray insert = keyLine;
        if (loc.insertAt > 0 && out.at(loc.insertAt - 1) != '\n')
            insert.prepend(crlf);
        out.insert(loc.insertAt, insert);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out.append(crlf);
    out.append('[' + trimmed(section) + ']' + crlf + keyLine);
    return out;
}

QByteArray ProfileIni::readBytes(const QByteArray &section, const QByteArray &key,
                                 const QByteArray &defaultValue, int bufferSize) const
{
    if (bufferSize < 1)
        return QByteArray();
    QByteArray value;
    bool found = false;
    if (const Batch *batch = openBatch()) {
        found = batch->m_document.findValue(section, key, &value);
    } else {
        QByteArray contents;
        const QString path = resolvedPath();
        found = !path.isEmpty() && readWholeFile(path, contents) && findValue(contents, section, key, &value);
    }
    if (!found) {
        value = defaultValue;
        while (!value.isEmpty() && value.back() == ' ')
            value.chop(1);
    }
    if (value.size() > bufferSize - 1)
        value.truncate(bufferSize - 1);
    return value;
}

QString ProfileIni::readString(const QString &section, const QString &key,
                               const QString &defaultValue, int bufferSize) const
{
    if (m_readsUtf8Text && bufferSize >= 1) {
        if (const Batch *batch = openBatch()) {
            QByteArray value;
            if (batch->m_document.isUtf8Text()
                && batch->m_document.findValue(section.toUtf8(), key.toUtf8(), &value))
                return QString::fromUtf8(value).left(bufferSize - 1);
            return fromAnsi(readBytes(toAnsi(section), toAnsi(key), toAnsi(defaultValue), bufferSize));
        }
        const QString path = resolvedPath();
        QByteArray contents;
        QByteArray value;
        if (!path.isEmpty() && readWholeFile(path, contents) && isUtf8Text(contents)
            && findValue(contents, section.toUtf8(), key.toUtf8(), &value))
            return QString::fromUtf8(value).left(bufferSize - 1);
    }
    return fromAnsi(readBytes(toAnsi(section), toAnsi(key), toAnsi(defaultValue), bufferSize));
}

bool ProfileIni::isUtf8Text(const QByteArray &contents)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(contents);
    return !decoder.hasError();
}

bool ProfileIni::writeBytes(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    m_error.clear();
    Batch *batch = openBatch();
    if (batch && !batch->m_snapshot) {
        if (!batch->m_readError.isEmpty())
            batch->spoil(batch->m_readError);
        batch->m_wrote = true;
        if (batch->spoiled()) {
            m_error = batch->m_error;
            return false;
        }
        if (batch->m_document.setValue(section, key, value))
            batch->m_changed = true;
        return true;
    }
    const QString path = resolvedPath();
    if (path.isEmpty()) {
        m_error = QStringLiteral("No file name");
        return false;
    }
    QByteArray contents;
    QString unread;
    if (QFileInfo::exists(path) && !readWholeFile(path, contents, &unread)) {
        m_error = QStringLiteral("Cannot read %1: %2").arg(path, unread);
        return false;
    }
    const QByteArray updated = withValue(contents, section, key, value);
    if (updated == contents && QFileInfo::exists(path))
        return true;
    QString why;
    if (!saveFileAtomically(path, updated, &why)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    // A snapshot open on the file reads what is on the disk now.
    if (batch)
        batch->m_document = ProfileIniDocument(updated);
    return true;
}

bool ProfileIni::writeString(const QString &section, const QString &key, const QString &value)
{
    if (QString why = unwritableEntry(section, key, value); !why.isEmpty()) {
        // Saving the rest of a batch would leave the action half done.
        if (Batch *batch = openBatch(); batch && !batch->m_snapshot)
            batch->spoil(why);
        m_error = std::move(why);
        return false;
    }
    return writeBytes(toAnsi(section), toAnsi(key), toAnsi(value));
}

// ---- batches ------------------------------------------------------------------

ProfileIni::Batch::Batch(ProfileIni &ini, bool snapshot)
    : m_ini(&ini)
    , m_snapshot(snapshot)
    , m_fileName(ini.m_fileName)
{
    // A snapshot inside anything, and a batch inside a batch, are part of
    // what is open. A batch inside a snapshot is a batch of its own: its
    // writes are saved by its commit, not held by the reader around it.
    Batch *open = ini.openBatch();
    if (open && (snapshot || !open->m_snapshot)) {
        m_outer = open;
        return;
    }
    m_previous = ini.m_batch;
    ini.m_batch = this;
    m_path = ini.resolvedPath();
    if (m_path.isEmpty()) {
        m_readError = QStringLiteral("No file name");
        return;
    }
    QByteArray contents;
    if (QFileInfo::exists(m_path) && !readWholeFile(m_path, contents)) {
        m_readError = QStringLiteral("Cannot read %1").arg(m_path);
        return;
    }
    m_document = ProfileIniDocument(contents);
}

ProfileIni::Batch::~Batch()
{
    detach();
}

void ProfileIni::Batch::detach()
{
    // What a batch holds is still saved by its commit; only the ini's calls
    // no longer come here.
    if (m_ini && !m_outer && m_ini->m_batch == this)
        m_ini->m_batch = m_previous;
    m_ini = nullptr;
}

void ProfileIni::Batch::spoil(const QString &why)
{
    m_wrote = true;
    if (m_error.isEmpty())
        m_error = why;
}

bool ProfileIni::Batch::commit()
{
    if (m_outer) {
        m_open = false;
        m_error = m_outer->spoiled() ? m_outer->m_error : (m_outer->m_wrote ? m_outer->m_readError : QString());
        // The ini is known alive while the batch this one is part of holds it.
        if (m_ini && m_outer->m_ini == m_ini && !m_error.isEmpty())
            m_ini->m_error = m_error;
        return m_error.isEmpty();
    }
    if (!m_open)
        return m_error.isEmpty();
    m_open = false;
    ProfileIni *ini = m_ini;
    detach();
    if (m_error.isEmpty() && m_wrote)
        m_error = m_readError;
    if (m_error.isEmpty() && m_changed) {
        const QByteArray contents = m_document.contents();
        QString why;
        if (!saveFileAtomically(m_path, contents, &why))
            m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, why);
        // A reader open around the batch reads what is on the disk now.
        else if (m_previous && m_previous->m_snapshot && m_previous->m_fileName == m_fileName)
            m_previous->m_document = m_document;
    }
    if (ini)
        ini->m_error = m_error;
    return m_error.isEmpty();
}

QString ProfileIni::unwritableEntry(const QString &section, const QString &key, const QString &value)
{
    for (const QString &text : {section, key, value}) {
        if (const QString why = nonAnsiReason(text); !why.isEmpty())
            return QStringLiteral("Nothing was written to [%1] %2. %3").arg(section, key, why);
    }
    return QString();
}

// ---- the document -------------------------------------------------------------

ProfileIniDocument::ProfileIniDocument(const QByteArray &contents)
{
    split(contents);
}

void ProfileIniDocument::split(const QByteArray &contents)
{
    m_pieces.clear();
    m_first.clear();
    m_notUtf8 = 0;
    qsizetype start = 0;
    qsizetype pos = 0;
    m_pieces.append(Piece());
    while (pos < contents.size()) {
        const Line line = readLine(contents, pos);
        if (line.kind == Line::Section) {
            m_pieces.last().bytes = contents.mid(start, pos - start);
            start = pos;
            m_pieces.append(Piece());
            const QString name = foldedName(contents.constData() + line.nameStart, line.nameEnd - line.nameStart);
            if (!m_first.contains(name))
                m_first.insert(name, m_pieces.size() - 1);
        }
        pos = line.next;
    }
    m_pieces.last().bytes = contents.mid(start);
    for (Piece &piece : m_pieces) {
        piece.utf8 = ProfileIni::isUtf8Text(piece.bytes);
        if (!piece.utf8)
            ++m_notUtf8;
    }
}

bool ProfileIniDocument::wellFormed(qsizetype index) const
{
    const QByteArray &bytes = m_pieces.at(index).bytes;
    qsizetype pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        const Line line = readLine(bytes, pos);
        if ((line.kind == Line::Section) != (first && index > 0))
            return false;
        first = false;
        pos = line.next;
    }
    return !first || index == 0;
}

void ProfileIniDocument::setPiece(qsizetype index, QByteArray bytes)
{
    Piece &piece = m_pieces[index];
    piece.bytes = std::move(bytes);
    const bool utf8 = ProfileIni::isUtf8Text(piece.bytes);
    if (utf8 != piece.utf8)
        m_notUtf8 += utf8 ? -1 : 1;
    piece.utf8 = utf8;
}

bool ProfileIniDocument::findValue(const QByteArray &section, const QByteArray &key, QByteArray *value) const
{
    const auto first = m_first.constFind(foldedName(section));
    if (first == m_first.constEnd())
        return false;
    return ProfileIni::findValue(m_pieces.at(*first).bytes, section, key, value);
}

bool ProfileIniDocument::setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const auto first = m_first.constFind(foldedName(section));
    if (first != m_first.constEnd()) {
        const qsizetype index = *first;
        const QByteArray &before = m_pieces.at(index).bytes;
        QByteArray after = ProfileIni::withValue(before, section, key, value);
        if (after == before)
            return false;
        setPiece(index, std::move(after));
        // A name or value that makes a line of its own (a line break, a key
        // that reads as a section line) moves the cuts: cut again.
        if (!wellFormed(index))
            split(contents());
        return true;
    }
    // A new section goes at the end of the text, after a line break.
    qsizetype last = m_pieces.size() - 1;
    while (last > 0 && m_pieces.at(last).bytes.isEmpty())
        --last;
    if (!m_pieces.at(last).bytes.isEmpty() && !m_pieces.at(last).bytes.endsWith('\n'))
        setPiece(last, m_pieces.at(last).bytes + "\r\n");
    m_pieces.append(Piece());
    setPiece(m_pieces.size() - 1, ProfileIni::withValue(QByteArray(), section, key, value));
    if (wellFormed(m_pieces.size() - 1)) {
        const QByteArray &bytes = m_pieces.last().bytes;
        const Line line = readLine(bytes, 0);
        const QString name = foldedName(bytes.constData() + line.nameStart, line.nameEnd - line.nameStart);
        if (!m_first.contains(name))
            m_first.insert(name, m_pieces.size() - 1);
    } else {
        split(contents());
    }
    return true;
}

QByteArray ProfileIniDocument::contents() const
{
    qsizetype size = 0;
    for (const Piece &piece : m_pieces)
        size += piece.bytes.size();
    QByteArray out;
    out.reserve(size);
    for (const Piece &piece : m_pieces)
        out.append(piece.bytes);
    return out;
}

ProfileIniContents::ProfileIniContents(const QByteArray &contents)
{
    const char *d = contents.constData();
    QHash<QString, QByteArray> *current = nullptr;
    qsizetype pos = 0;
    while (pos < contents.size()) {
        const Line line = readLine(contents, pos);
        pos = line.next;
        if (line.kind == Line::Section) {
            const QString name = foldedName(d + line.nameStart, line.nameEnd - line.nameStart);
            current = m_sections.contains(name) ? nullptr : &m_sections[name];
        } else if (line.kind == Line::Key && current) {
            const QString key = foldedName(d + line.nameStart, line.nameEnd - line.nameStart);
            if (!current->contains(key))
                current->insert(key, unquoted(contents.mid(line.valueStart, line.valueEnd - line.valueStart)));
        }
    }
}

bool ProfileIniContents::findValue(const QByteArray &section, const QByteArray &key, QByteArray *value) const
{
    const auto s = m_sections.constFind(foldedName(section));
    if (s == m_sections.constEnd())
        return false;
    const auto k = s->constFind(foldedName(key));
    if (k == s->constEnd())
        return false;
    if (value)
        *value = *k;
    return true;
}

bool ProfileIniContents::hasSection(const QByteArray &section) const
{
    return m_sections.contains(foldedName(section));
}

} // namespace platform
