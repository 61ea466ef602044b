/*
 * Asks for a printer and page range and makes the answer the program's current printer.
 * ShowPrinter packs the flags, range and current printer into a request and gets an answer from
 * the installed script, from a default cancel or from the system dialog, in that order. A cancel
 * changes nothing; a confirmed answer updates flags and range and then the printer.
 */
#include "clsPrintDialog.h"
#include "routines_PrnPRV.h"

#include "Ui.h"

#include <QApplication>
#include <QPrintDialog>

namespace {

PrintDialogScript *g_script = nullptr;

qint16 stored(qint16 v)
{
    return v < 1 ? 0 : v;
}

PrintDialogAnswer runSystemDialog(const PrintDialogRequest &request)
{
    QPrinter printer(QPrinter::HighResolution);
    Printers::configure(printer, request.printer);

    QPrintDialog dialog(&printer, QApplication::activeWindow());
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile
                                                       | QAbstractPrintDialog::PrintCollateCopies;
    if (!(request.flags & clsPrintDialog::PD_PRINTSETUP)) {
        options |= QAbstractPrintDialog::PrintPageRange;
        dialog.setMinMax(request.minPage, request.maxPage);
        printer.setFromTo(request.fromPage, request.toPage);
    }
    dialog.setOptions(options);

    // The answer's flags stay unset here, so ShowPrinter keeps those of the request; the pages
    // stay unset too when no range was offered.
    PrintDialogAnswer a;
    a.accepted = dialog.exec() == QDialog::Accepted;
    if (!a.accepted)
        return a;
    a.pdf = printer.outputFormat() == QPrinter::PdfFormat;
    a.outputFile = printer.outputFileName();
    a.deviceName = printer.printerName();
    a.copies = printer.copyCount();
    a.duplex = printer.duplex();
    a.orientation = printer.pageLayout().orientation();
    if (options & QAbstractPrintDialog::PrintPageRange) {
        a.fromPage = static_cast<qint16>(printer.fromPage());
        a.toPage = static_cast<qint16>(printer.toPage());
    }
    return a;
}

} // namespace

PrintDialogScript::PrintDialogScript() : m_previous(g_script)
{
    g_script = this;
}

// Scripts nest through m_previous, so they must be destroyed in the reverse order of their
// creation.
PrintDialogScript::~PrintDialogScript()
{
    g_script = m_previous;
}

PrintDialogScript *PrintDialogScript::current()
{
    return g_script;
}

PrintDialogAnswer PrintDialogScript::take(const PrintDialogRequest &request)
{
    // The answer leaves the queue before onShown runs, so a dialog opened from that callback takes
    // the next answer and not this one.
    PrintDialogAnswer a;
    if (!m_answers.isEmpty())
        a = m_answers.takeFirst();
    else
        ++m_unanswered;
    m_shown.append(request);
    if (onShown) {
        const PrintDialogRequest shownNow = request;
        onShown(shownNow);
    }
    return a;
}

// A new minimum pushes the other three up: setMin(5) on 1, 2, 3, 9 gives 5, 5, 5, 9.
void clsPrintDialog::setMin(qint16 v)
{
    m_min = stored(v);
    m_from = qMax(m_from, m_min);
    m_to = qMax(m_to, m_min);
    m_max = qMax(m_max, m_min);
}

void clsPrintDialog::setFromPage(qint16 v)
{
    m_from = stored(v);
    m_to = qMax(m_to, m_from);
    m_max = qMax(m_max, m_from);
    m_min = qMin(m_min, m_from);
}

// Moves the maximum up or the lower bounds down: setToPage(2) on 1, 3, 4, 5 gives 1, 2, 2, 5.
void clsPrintDialog::setToPage(qint16 v)
{
    m_to = stored(v);
    m_max = qMax(m_max, m_to);
    m_from = qMin(m_from, m_to);
    m_min = qMin(m_min, m_to);
}

void clsPrintDialog::setMax(qint16 v)
{
    m_max = stored(v);
    m_to = qMin(m_to, m_max);
    m_from = qMin(m_from, m_max);
    m_min = qMin(m_min, m_max);
}

bool clsPrintDialog::ShowPrinter()
{
    PrintDialogRequest request;
    request.flags = Flags;
    request.minPage = m_min;
    request.fromPage = m_from;
    request.toPage = m_to;
    request.maxPage = m_max;
    request.printer = Printers::current();

    PrintDialogAnswer a;
    if (PrintDialogScript *script = PrintDialogScript::current()) {
        a = script->take(request);
    } else if (platform::Ui::noPersonToAnswer()) {
        qWarning("Print dialog answered by default (cancelled): no person to answer it");
    } else {
        a = runSystemDialog(request);
    }

    if (!a.accepted) {
        if (CancelError)
            throw PrintError(CancelErrorNumber, QStringLiteral("Cancel."));
        return false;
    }

    Flags = a.flags.value_or(request.flags);
    m_from = a.fromPage.value_or(request.fromPage);
    m_to = a.toPage.value_or(request.toPage);

    // The dialog may have been opened on the current printer's name in any
    // case; a name that differs (even only in case) is looked up again among
    // the installed printers, the last match winning.
    const PrinterSetup before = Printers::current();
    // Starts from the current set-up, so a name that matches no installed printer keeps the
    // current printer and takes only the copies, duplex and orientation.
    PrinterSetup chosen = before;
    if (a.pdf) {
        // When output already goes to PDF the set-up is kept and only its file changes.
        if (!before.pdf)
            chosen = Printers::pdfOutput(a.outputFile);
        chosen.outputFile = a.outputFile;
    } else {
        const QString name = a.deviceName.toUpper();
        if (name != before.deviceName) {
            const QList<PrinterSetup> list = Printers::installed();
            for (const PrinterSetup &p : list)
                if (p.deviceName.toUpper() == name)
                    chosen = p;
        }
    }
    chosen.copies = a.copies;
    chosen.duplex = a.duplex;
    chosen.orientation = a.orientation;
    Printers::setCurrent(chosen);
    return true;
}
