#pragma once
// The print dialog wrapper. It opens the system's print dialog on the program's
// current printer (its name, orientation and duplex setting) and afterwards
// makes the printer the operator chose the current printer, with the copies,
// duplex and orientation chosen.
//
// Like every modal dialog of the program it can be scripted: while a
// PrintDialogScript is installed, or whenever nobody can answer (a test run, an
// offscreen screen), the dialog is never shown and the script's queued answer,
// or a cancel, is taken instead.
#include "Printers.h"

#include <QList>
#include <functional>
#include <optional>

// What the dialog is opened with.
struct PrintDialogRequest
{
    qint32 flags = 0;
    qint16 minPage = 0, fromPage = 0, toPage = 0, maxPage = 0;
    PrinterSetup printer;  // the current printer when the dialog opened
};

// What the operator chose.
struct PrintDialogAnswer
{
    bool accepted = false;
    QString deviceName;  // the queue chosen (ignored for PDF output)
    bool pdf = false;    // "print to file": PDF output to outputFile
    QString outputFile;
    int copies = 1;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::optional<qint16> fromPage, toPage;  // unset: as the dialog was opened
    std::optional<qint32> flags;             // unset: as the dialog was opened
};

class PrintDialogScript
{
public:
    PrintDialogScript();   // installs itself; one script at a time
    ~PrintDialogScript();  // uninstalls
    PrintDialogScript(const PrintDialogScript &) = delete;
    PrintDialogScript &operator=(const PrintDialogScript &) = delete;

    static PrintDialogScript *current();

    void answer(const PrintDialogAnswer &a) { m_answers.append(a); }
    void cancel() { m_answers.append(PrintDialogAnswer{}); }

    const QList<PrintDialogRequest> &shown() const { return m_shown; }
    int unanswered() const { return m_unanswered; }

    // Runs after a dialog was recorded, before its answer returns.
    std::function<void(const PrintDialogRequest &)> onShown;

    // Used by clsPrintDialog: the next queued answer, or a cancel.
    PrintDialogAnswer take(const PrintDialogRequest &request);

private:
    QList<PrintDialogAnswer> m_answers;
    QList<PrintDialogRequest> m_shown;
    int m_unanswered = 0;
    PrintDialogScript *m_previous = nullptr;
};

class clsPrintDialog
{
public:
    // The printer set-up variant of the dialog (no page range).
    static constexpr qint32 PD_PRINTSETUP = 64;
    // Raised by ShowPrinter on a cancelled dialog when CancelError is set.
    static constexpr int CancelErrorNumber = 32755;

    qint32 Flags = 0;          // after a confirmed dialog: the flags it returned
    bool CancelError = false;  // a cancelled dialog throws PrintError "Cancel."

    // The page range, kept in the order Min <= FromPage <= ToPage <= Max: a
    // value below 1 is stored as 0 and the others move to keep the order.
    qint16 Min() const { return m_min; }
    qint16 FromPage() const { return m_from; }
    qint16 ToPage() const { return m_to; }
    qint16 Max() const { return m_max; }
    void setMin(qint16 v);
    void setFromPage(qint16 v);
    void setToPage(qint16 v);
    void setMax(qint16 v);

    // Shows the dialog; true when the operator confirmed it.
    bool ShowPrinter();

private:
    qint16 m_min = 0, m_from = 0, m_to = 0, m_max = 0;
};
