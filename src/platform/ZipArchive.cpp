/*
 * Packs one regular file into a new zip archive through libzip and reports the outcome as a code
 * with an optional message. Adding the entry only queues it: zip_close reads, deflates and writes
 * the data, so an unreadable source or a full disk can surface as late as that. A failing step
 * copies its message before it discards the archive handle, which owns the text.
 */
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace platform {

int zipArchiveFile(const QString &archivePath, const QString &filePath, int level, QString *error)
{
    auto fail = [&](int code, const QString &why) {
        if (error)
            *error = why;
        // A libzip code of 0 would read as success to the caller, so it is turned into -1.
        return code == 0 ? -1 : code;
    };
    if (!QFileInfo(filePath).isFile())
        return fail(-1, QStringLiteral("no such file: ") + filePath);

    const QByteArray archive = QFile::encodeName(archivePath);
    const QByteArray source = QFile::encodeName(filePath);
    const QByteArray entry = QFile::encodeName(QFileInfo(filePath).fileName());

    int err = 0;
    zip_t *za = zip_open(archive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(err, why);
    }
    zip_source_t *src = zip_source_file(za, source.constData(), 0, -1);
    if (!src) {
        QString why = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return fail(-1, why);
    }
    const zip_int64_t idx = zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (idx < 0) {
        QString why = QString::fromLocal8Bit(zip_strerror(za));
        // libzip takes over the source only when the add succeeds; after a failed add it must be
        // freed here.
        zip_source_free(src);
        zip_discard(za);
        return fail(-1, why);
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level));
    if (zip_close(za) != 0) {
        QString why = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        QFile::remove(archivePath);
        return fail(-1, why);
    }
    return 0;
}

} // namespace platform
