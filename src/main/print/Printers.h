#pragma once
// The program's current printer and the printers installed on the system.
//
// A printer is kept as its settings, not as a live QPrinter: the print dialog,
// the page set-up and the printer renderer each build a QPrinter from them when
// they need one. Besides the system's queues the current printer may be a PDF
// file, which is what a machine without any queue prints to.
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <optional>

struct PrinterSetup
{
    QString deviceName;  // the system's queue name; empty for PDF output
    QString driverName;  // make and model, as far as the system reports them
    QString port;        // where the printer stands, as the system reports it
    bool pdf = false;    // the output is a PDF file
    QString outputFile;  // PDF output: the file written (empty: not chosen yet)
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    int copies = 1;
    QPageSize::PageSizeId paperSize = QPageSize::A4;
    bool isDefault = false;  // the system's default printer
};

namespace Printers {

// The program's current printer: the system's default printer until one is
// chosen, else the first installed one, else PDF output without a file.
PrinterSetup current();
void setCurrent(const PrinterSetup &printer);

// The installed printers as the system lists them now.
QList<PrinterSetup> installed();

// Replaces the system's list (a fixed set of printers for tests and
// demonstrations); std::nullopt asks the system again. Either way the current
// printer is chosen afresh from the list.
void overrideInstalled(std::optional<QList<PrinterSetup>> printers);

// PDF output to the given file, A4 portrait, one copy.
PrinterSetup pdfOutput(const QString &file);

// The paper number of a page size as printer drivers number them: 1 Letter,
// 5 Legal, 8 A3, 9 A4, 11 A5, 12 B4, 13 B5; 256 for any other size.
int paperSizeCode(QPageSize::PageSizeId size);

// Sets the QPrinter up as the setup describes (queue or PDF file, paper,
// orientation, duplex, copies). False when the system has no such queue or a
// PDF output has no file; the QPrinter is then not usable for this printer.
bool configure(QPrinter &printer, const PrinterSetup &setup);

} // namespace Printers
