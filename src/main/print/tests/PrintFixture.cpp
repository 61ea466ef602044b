#include "PrintFixture.h"
#include "print/PageFont.h"
#include "print/PrnPrn.h"
#include "print/PrnPrv.h"
#include "print/Printers.h"
#include "print/Routs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PrintJob::SetUp()
{
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(m_dir.isValid());
    PrintWorkFolder = m_dir.path() + QStringLiteral("/");
    Printers::overrideInstalled(QList<PrinterSetup>{});
    Printers::setCurrent(Printers::pdfOutput(pdfPath()));
    PrintCancelled = false;
    // What an earlier job left in the engine's state.
    PrintFontName.clear();
    PrintFontSize = 0;
    PrintFontBold = PrintFontItalic = PrintFontUnderline = false;
    PrintCurrentX = PrintCurrentY = 0;
    BeginPrinting();
}

void PrintJob::TearDown()
{
    if (PrnPrn *d = PrnPrn::existing())
        d->Unload();
    ResetPrintList();
    flushDeletes();
    PrintWorkFolder.clear();
    Printers::overrideInstalled(std::nullopt);
    QLocale::setDefault(QLocale::c());
}

QStringList PrintJob::entries(qint32 first, qint32 last)
{
    QStringList out;
    for (qint32 i = first; i <= last; ++i)
        out.append(PrintList.at(i));
    return out;
}

void PrintJob::buildReport(int lines)
{
    PrintIntestazione();
    PrintFontName = ReportFontName;
    PrintFontSize = ReportFontSize;
    for (int n = 1; n <= lines; ++n) {
        PrintTextLeft(QStringLiteral("Line %1").arg(n));
        AdvanceLines(1, 1);
    }
    EndPrinting();
}

int PrintJob::linesPerFirstPage()
{
    // The engine advances by the line height of the font it draws the lines
    // in, measured while the report is laid out (at 100 %), so that is what is
    // measured here: the report's font, not whatever font the preview surface
    // holds when a test asks (before buildReport its default, after a zoom a
    // scaled one), which the machine's fonts may map to other families.
    const QFont font = pagefont::make(ReportFontName, ReportFontSize * pagefont::UnitsPerPoint, false, false, false);
    const float h = static_cast<float>(std::nearbyint(pagefont::textHeight(font) / 567.0 * 10.0) / 10.0);
    // Body lines run from the first line's y while they stay above the bottom
    // margin (28.7 cm on A4); the line that passes it starts the next page.
    int n = 0;
    for (float y = 0.7f; y <= 28.7f; y += h)
        ++n;
    return n;
}

namespace {

QString run(const QString &program, const QStringList &args)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is missing: install poppler-utils (scripts/deps.sh)";
        return {};
    }
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int pdfPages(const QString &path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString pdfText(const QString &path, int page)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}
