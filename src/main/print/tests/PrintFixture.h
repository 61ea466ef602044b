#pragma once
// A print job per test: the engine starts empty, the current printer is a PDF
// file in a fresh folder, and the preview and range windows are gone after.
#include "print/routines_PrnPRV.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class PrintJob : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Entries first..last of the print list.
    static QStringList entries(qint32 first, qint32 last);
    // A report of `lines` numbered body lines ("Line 1", ...) under the page
    // header, laid out with automatic page breaks, in the header's font.
    static void buildReport(int lines);
    static inline const QString ReportFontName = QStringLiteral("Arial");
    static constexpr qint16 ReportFontSize = 8;
    // The number of lines that fill the first page of such a report, measured
    // in its font (whenever it is called).
    static int linesPerFirstPage();

    QString pdfPath() const { return m_dir.filePath(QStringLiteral("report.pdf")); }
    QTemporaryDir m_dir;
};

// Destroys windows that were closed (deferred deletes).
void flushDeletes();

// What poppler-utils read from a PDF file: pages (0 when unreadable), and the
// text of one page (0: the whole document).
int pdfPages(const QString &path);
QString pdfText(const QString &path, int page = 0);
