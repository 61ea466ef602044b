// The ini layer: a written value reads back, writing it again changes
// nothing, a key of another name keeps its value, and the document cut by
// section writes what a write to the whole text writes.
#include "FuzzSupport.h"
#include "ProfileIni.h"

#include <algorithm>

using platform::ProfileIni;

namespace {

// Names and values that the profile functions can hold: no line breaks, no
// '=' in a key, no brackets in a section, nothing the reader trims or unquotes.
QByteArray clean(QByteArray text, const char *banned)
{
    text.replace('\r', 'r').replace('\n', 'n');
    for (const char *b = banned; *b; ++b)
        text.replace(*b, '_');
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\v' || text.front() == '\f'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\v' || text.back() == '\f'))
        text.chop(1);
    return text;
}

QByteArray foldedAscii(QByteArray name)
{
    return name.toLower();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QByteArray section = clean(in.piece(), "[]");
    const QByteArray key = clean(in.piece(), "=[;");
    const QByteArray other = clean(in.piece(), "=[;");
    const QByteArray value = clean(in.piece(), "\"'");
    const QByteArray contents = in.rest();
    if (key.isEmpty())
        return 0;

    const QByteArray once = ProfileIni::withValue(contents, section, key, value);
    QByteArray read;
    fuzz::check(ProfileIni::findValue(once, section, key, &read), "a written key is found", once);
    fuzz::check(read == value, "a written value reads back", once);
    fuzz::check(ProfileIni::withValue(once, section, key, value) == once, "writing the same value changes nothing", once);

    // The document cut by section writes the very same bytes, the raw names
    // and value (line breaks and all) included.
    platform::ProfileIniDocument document(contents);
    document.setValue(section, key, value);
    fuzz::check(document.contents() == once, "the document writes as the whole text does", contents);
    document.setValue(other, key, value);
    fuzz::check(document.contents() == ProfileIni::withValue(once, other, key, value),
                "a second write too", contents);

    // Another key (by its whole name, case aside) keeps what it had.
    const bool sameName = foldedAscii(other) == foldedAscii(key) || other.isEmpty();
    const auto ascii = [](const QByteArray &t) { return std::all_of(t.begin(), t.end(), [](char c) { return c >= 0; }); };
    if (!sameName && ascii(other) && ascii(key)) {
        QByteArray before, after;
        const bool had = ProfileIni::findValue(contents, section, other, &before);
        const bool has = ProfileIni::findValue(once, section, other, &after);
        fuzz::check(had == has && before == after, "another key keeps its value", contents);
    }
    return 0;
}
