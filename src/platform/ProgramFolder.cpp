/*
 * Works out the folder for the program's own files afresh on each call, and finds files in it by
 * name whatever their case.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString programFolder()
{
    const QString over = qEnvironmentVariable("CORVANTA_PROGRAM_DIR");
    if (!over.isEmpty()) {
        QDir().mkpath(over);
        return QDir::cleanPath(over);
    }
    // applicationDirPath needs the application object, so a call made before it exists gives the
    // data folder even where the executable's is writable.
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        QFileInfo fi(exeDir);
        if (fi.isDir() && fi.isWritable())
            return QDir::cleanPath(exeDir);
    }
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/corvanta");
    QDir().mkpath(data);
    return QDir::cleanPath(data);
}

QString programFilePath(const QString &name)
{
    return resolveCaseInsensitive(programFolder(), name);
}

QString resolveCaseInsensitive(const QString &folder, const QString &name)
{
    QDir dir(folder);
    // The exact spelling goes first: with both "Settings.ini" and "settings.ini" present, each
    // name finds its own file.
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    // Nothing matched: the path keeps the spelling asked for.
    return exact;
}

} // namespace platform
