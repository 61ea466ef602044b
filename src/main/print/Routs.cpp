/*
 * Opens a report job in steps that share the print engine's global state. InitPrinterNew and
 * SetPrinter both empty the list; SetPrinter must come before PrintIntestazione, which places the
 * header by the margins set there. Each step runs inside reraisingAs.
 */
#include "Routs.h"
#include "routines_PrnPRV.h"

const QString ReportHeaderIdentification =
    QStringLiteral("Corvanta Audio Systems - the power behind your sound");
const QString ReportHeaderWebAddress = QStringLiteral("www.corvanta-audio.example");

namespace {

// PrintError is caught ahead of std::exception, its base class; in the other order its number
// would be lost and replaced by 0.
template <typename Body>
void reraisingAs(const char *procedure, Body body)
{
    const QString prefix = QStringLiteral("Errore! -Errore in Public generato da ") + QLatin1String(procedure);
    try {
        body();
    } catch (const PrintError &e) {
        throw PrintError(e.number(), prefix + e.description());
    } catch (const std::exception &e) {
        throw PrintError(0, prefix + QString::fromUtf8(e.what()));
    }
}

} // namespace

void InitPrinterNew()
{
    reraisingAs("InitPrinterNew", [] { ResetPrintList(); });
}

void SetPrinter()
{
    reraisingAs("SetPrinter", [] {
        // The reset discards any open preview, so SetPageA4 at the end lays the page out on a
        // newly loaded one.
        ResetPrintList();
        PrintFirstLineY = 0.7f;
        PrintBottomMargin = 1.0f;
        PrintRightMargin = 2.0f;
        PrintLeftMargin = 2.0f;
        PrintHeaderOnNewPage = true;
        PrintAutoPageBreak = true;
        SetPageA4();
    });
}

void PrintIntestazione()
{
    reraisingAs("PrintIntestazione", [] {
        PrintHeaderRight = ReportHeaderWebAddress;
        PrintHeaderLeft = ReportHeaderIdentification;
        StartPageWithHeader(ReportHeaderIdentification, ReportHeaderWebAddress);
        PrintFontName = QStringLiteral("Arial");
    });
}
