#include "SafeFile.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

namespace {
std::function<void(const QString &)> &interruption()
{
    static std::function<void(const QString &)> hook;
    return hook;
}
} // namespace

void setSaveInterruptionForTests(std::function<void(const QString &path)> hook)
{
    interruption() = std::move(hook);
}

bool saveFileAtomically(const QString &path, const QByteArray &contents, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(contents) != contents.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (interruption()) {
        f.flush(); // the temporary file holds the new contents, as a crash would leave it
        interruption()(path);
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool readWholeFile(const QString &path, QByteArray &contents)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    contents = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace platform
