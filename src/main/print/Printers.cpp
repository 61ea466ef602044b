/*
 * Keeps the current printer as a value in g_current, chosen on first demand from the installed
 * list, which is either the system's queues or the list in g_override. configure carries such a
 * value over to a QPrinter.
 */
#include "Printers.h"

#include <QPrinterInfo>

namespace Printers {
namespace {

std::optional<QList<PrinterSetup>> g_override;
std::optional<PrinterSetup> g_current;

PrinterSetup fromInfo(const QPrinterInfo &info)
{
    PrinterSetup p;
    p.deviceName = info.printerName();
    p.driverName = info.makeAndModel();
    p.port = info.location();
    // A queue that reports no valid default page size is taken as A4.
    p.paperSize = info.defaultPageSize().isValid() ? info.defaultPageSize().id() : QPageSize::A4;
    p.duplex = info.defaultDuplexMode();
    p.isDefault = info.isDefault();
    return p;
}

PrinterSetup firstChoice()
{
    const QList<PrinterSetup> list = installed();
    for (const PrinterSetup &p : list)
        if (p.isDefault)
            return p;
    if (!list.isEmpty())
        return list.front();
    return pdfOutput(QString());
}

} // namespace

PrinterSetup current()
{
    // Once made, the choice is kept even if the system's list changes; setCurrent replaces it and
    // overrideInstalled clears it.
    if (!g_current)
        g_current = firstChoice();
    return *g_current;
}

void setCurrent(const PrinterSetup &printer)
{
    g_current = printer;
}

QList<PrinterSetup> installed()
{
    // An override with an empty list still counts: the system is not asked, and firstChoice falls
    // through to PDF output.
    if (g_override)
        return *g_override;
    QList<PrinterSetup> out;
    const QList<QPrinterInfo> infos = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &info : infos)
        out.append(fromInfo(info));
    return out;
}

void overrideInstalled(std::optional<QList<PrinterSetup>> printers)
{
    g_override = std::move(printers);
    g_current.reset();
}

PrinterSetup pdfOutput(const QString &file)
{
    PrinterSetup p;
    p.pdf = true;
    p.outputFile = file;
    p.driverName = QStringLiteral("PDF");
    return p;
}

int paperSizeCode(QPageSize::PageSizeId size)
{
    switch (size) {
    case QPageSize::Letter: return 1;
    case QPageSize::Legal: return 5;
    case QPageSize::A3: return 8;
    case QPageSize::A4: return 9;
    case QPageSize::A5: return 11;
    // The ISO and JIS variants share one code, so a code cannot be turned back into a single page
    // size.
    case QPageSize::B4:
    case QPageSize::JisB4: return 12;
    case QPageSize::B5:
    case QPageSize::JisB5: return 13;
    default: return 256;
    }
}

bool configure(QPrinter &printer, const PrinterSetup &setup)
{
    if (setup.pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(setup.outputFile);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        // An unknown queue name is ignored by QPrinter, which then still points
        // at whatever it had: check that the name took.
        printer.setPrinterName(setup.deviceName);
        if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != setup.deviceName)
            return false;
    }
    printer.setPageSize(QPageSize(setup.paperSize));
    printer.setPageOrientation(setup.orientation);
    printer.setDuplex(setup.duplex);
    printer.setCopyCount(setup.copies);
    // A PDF set-up without a file still gets its paper, orientation, duplex and copies applied
    // before the result is false.
    return !setup.pdf || !setup.outputFile.isEmpty();
}

} // namespace Printers
