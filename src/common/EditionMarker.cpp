#include "EditionMarker.h"

#include "ProgramFolder.h"
#include "SafeFile.h"

#include <QFile>

namespace EditionMarker {

namespace {
// A first line longer than this cannot be a code; no need to read further.
constexpr qint64 kReadLimit = 64;
} // namespace

QByteArray firstLine(const QByteArray &content)
{
    const qsizetype cr = content.indexOf('\r');
    return cr < 0 ? content : content.left(cr);
}

CustomerVersion editionOf(const QByteArray &content)
{
    const QByteArray line = firstLine(content);
    if (line == kCastraneCode)
        return CustomerVersion::Castrane;
    if (line == kBrevioCode)
        return CustomerVersion::Brevio;
    return CustomerVersion::Quorvel;
}

CustomerVersion read()
{
    const QString path = platform::programFilePath(QStringLiteral("oem"));
    // A fifo or device in its place would never end the read.
    if (!platform::notRegularFileReason(path).isEmpty())
        return CustomerVersion::Quorvel;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CustomerVersion::Quorvel;
    const QByteArray head = file.read(kReadLimit);
    // A first line that runs past what we read is longer than any code.
    if (head.indexOf('\r') < 0 && !file.atEnd())
        return CustomerVersion::Quorvel;
    return editionOf(head);
}

} // namespace EditionMarker
