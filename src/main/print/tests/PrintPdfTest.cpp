// Reports printed to PDF files and read back with poppler-utils.
#include "PrintFixture.h"
#include "print/PrnPrn.h"
#include "print/PrnPrv.h"
#include "print/Printers.h"
#include "print/Routs.h"

#include "UiScript.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QEvent>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace {

using PrintToPdf = PrintJob;

// Runs an action each time the range dialog's progress fill changes width,
// with the pages' share of the track that it shows.
class ProgressWatch : public QObject
{
public:
    // Called after the new share has been appended, so a callback can tell from the length of
    // shares which step it is on. Left empty, the watch just records.
    std::function<void(double share)> onProgress;
    // In order of arrival. A print of two pages leaves 0.5 and then 1.0.
    QList<double> shares;

    // Call this before the print starts. The filter sits on the progress fill rather than on the
    // dialog, so resizing the window itself records nothing.
    void attach(PrnPrn *dialog)
    {
        m_dialog = dialog;
        dialog->pBar()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A fill of zero width is the empty track before the first page. Skipping it makes the
        // first recorded share that of one page.
        if (event->type() == QEvent::Resize && m_dialog && m_dialog->progressTwips() > 0) {
            const double share = m_dialog->progressTwips() / m_dialog->trackTwips();
            shares.append(share);
            if (onProgress)
                onProgress(share);
        }
        // The event is passed on, so the fill still handles its own resize.
        return false;
    }

private:
    // A guarded pointer, because Cancel or the end of a print closes the dialog and its deletion
    // can come while the watch still exists.
    QPointer<PrnPrn> m_dialog;
};

// The first body line on each page of a report built by buildReport.
int firstLineOf(int page, int perPage)
{
    return (page - 1) * perPage + 1;
}

} // namespace

TEST_F(PrintToPdf, ThreePageReportComesOutWithEveryPage)
{
    const int perPage = linesPerFirstPage();
    // Two full pages and ten lines more, so the third page is partly filled.
    buildReport(2 * perPage + 10);
    ASSERT_EQ(PrnPrv::instance()->ePag()->count(), 3);

    EXPECT_EQ(RenderToPrinter(1, 3), PrintResult::Done);

    ASSERT_EQ(pdfPages(pdfPath()), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdfPath(), page);
        EXPECT_TRUE(text.contains(ReportHeaderIdentification)) << "page " << page;
        EXPECT_TRUE(text.contains(ReportHeaderWebAddress)) << "page " << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Line %1\n").arg(firstLineOf(page, perPage)))
                    || text.contains(QStringLiteral("Line %1 ").arg(firstLineOf(page, perPage))))
            << "page " << page << ":\n" << text.toStdString();
    }
    const QString last = pdfText(pdfPath(), 3);
    EXPECT_TRUE(last.contains(QStringLiteral("Line %1").arg(2 * perPage + 10)));
    EXPECT_FALSE(last.contains(QStringLiteral("Line %1\n").arg(perPage))) << "page 2's lines are not on page 3";
    // No partial output may remain beside the finished PDF.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral(".report.pdf.part"))));
    EXPECT_FALSE(PrnPrn::existing()) << "the progress dialog shown for the print is gone again";
}

TEST_F(PrintToPdf, ARangePrintsOnlyItsPages)
{
    const int perPage = linesPerFirstPage();
    buildReport(4 * perPage + 3);
    ASSERT_EQ(PrnPrv::instance()->ePag()->count(), 5);

    EXPECT_EQ(RenderToPrinter(2, 3), PrintResult::Done);
    ASSERT_EQ(pdfPages(pdfPath()), 2);
    const QString all = pdfText(pdfPath());
    EXPECT_TRUE(all.contains(QStringLiteral("Line %1").arg(firstLineOf(2, perPage))));
    EXPECT_TRUE(all.contains(QStringLiteral("Line %1").arg(firstLineOf(4, perPage) - 1)));
    EXPECT_FALSE(all.contains(QStringLiteral("Line 1\n")) || all.contains(QStringLiteral("Line 1 ")));
    EXPECT_FALSE(all.contains(QStringLiteral("Line %1").arg(firstLineOf(4, perPage))));
}

TEST_F(PrintToPdf, AnEmptyRangePrintsNothing)
{
    buildReport(10);
    // A start after the end counts as done, not as a failure, and no file is created.
    EXPECT_EQ(RenderToPrinter(3, 2), PrintResult::Done);
    EXPECT_FALSE(QFile::exists(pdfPath()));
}

TEST_F(PrintToPdf, ProgressFillsTheTrackPageByPage)
{
    buildReport(4 * linesPerFirstPage());
    PrnPrn *dialog = PrnPrn::instance();
    dialog->show();
    ProgressWatch watch;
    watch.attach(dialog);

    EXPECT_EQ(RenderToPrinter(3, 4), PrintResult::Done);
    // The shares are of the range, not of the report: page 3 is the first of two pages to print,
    // so it fills half the track.
    EXPECT_EQ(watch.shares, (QList<double>{0.5, 1.0}));
    EXPECT_EQ(pdfPages(pdfPath()), 2);
}

TEST_F(PrintToPdf, CancelStopsAtTheNextPageAndKeepsWhatWasPrinted)
{
    const int perPage = linesPerFirstPage();
    buildReport(4 * perPage + 3);
    PrnPrn *dialog = PrnPrn::instance();
    ProgressWatch watch;
    watch.attach(dialog);
    // The operator presses Cancel while page 2 is being printed.
    watch.onProgress = [&](double share) {
        // Five pages give shares of 0.2, 0.4 and so on, so 0.3 is first passed at page 2. The
        // dialog is looked up again each time because the click closes it.
        if (share > 0.3 && PrnPrn::existing())
            PrnPrn::existing()->Command2()->click();
    };

    // Page 2 is finished before the print stops, and the PDF is still completed with the two
    // pages.
    EXPECT_EQ(RenderToPrinter(1, 5), PrintResult::Cancelled);
    EXPECT_TRUE(PrintCancelled);
    EXPECT_EQ(pdfPages(pdfPath()), 2);
    EXPECT_FALSE(pdfText(pdfPath()).contains(QStringLiteral("Line %1").arg(firstLineOf(3, perPage))));
    EXPECT_FALSE(PrnPrn::existing()) << "Cancel closes the dialog";
}

TEST_F(PrintToPdf, ASecondPrintWhileOneRunsIsRefused)
{
    buildReport(2 * linesPerFirstPage());
    platform::UiScript ui;
    ProgressWatch watch;
    watch.attach(PrnPrn::instance());
    // Starts as Done, so the test fails if the nested print is never tried.
    PrintResult inner = PrintResult::Done;
    watch.onProgress = [&](double) {
        // The nested call runs inside the outer print, which has not returned yet. Limiting it to
        // the first share gives one refusal and so one message.
        if (watch.shares.size() == 1)
            inner = RenderToPrinter(1, 1);
    };

    EXPECT_EQ(RenderToPrinter(1, 2), PrintResult::Done);
    EXPECT_EQ(inner, PrintResult::Busy);
    EXPECT_EQ(ui.prompts(), QStringList{"A print is already running."});
    EXPECT_EQ(pdfPages(pdfPath()), 2);
}

TEST_F(PrintToPdf, ClosingThePreviewWhilePrintingIsSafe)
{
    buildReport(3 * linesPerFirstPage());
    ProgressWatch watch;
    watch.attach(PrnPrn::instance());
    watch.onProgress = [&](double) {
        // The first progress step closes the preview. On later steps there is none left to close.
        if (PrnPrv *w = PrnPrv::existing())
            w->Cmd(10)->click();
        // Closing just schedules the deletion. Forcing it here destroys the window while there are
        // still pages to print.
        flushDeletes();
    };
    EXPECT_EQ(RenderToPrinter(1, 3), PrintResult::Done);
    EXPECT_FALSE(PrnPrv::existing());
    EXPECT_EQ(pdfPages(pdfPath()), 3);
    EXPECT_GT(PrintListCount, 0) << "the list outlives its preview";
}

TEST_F(PrintToPdf, APrinterThatCannotStartIsReported)
{
    buildReport(3);
    platform::UiScript ui;

    struct Row { PrinterSetup printer; QString message; };
    const Row rows[] = {
        {Printers::pdfOutput(QString()),
         "There is no printer to print on. Choose a printer, or a PDF file to print to, with the printer settings."},
        {Printers::pdfOutput(m_dir.filePath(QStringLiteral("no/such/folder/r.pdf"))),
         QStringLiteral("The PDF file \"%1\" could not be written.").arg(m_dir.filePath("no/such/folder/r.pdf"))},
    };
    for (const Row &r : rows) {
        // Drops the previous row's message, so the count of one below belongs to this print alone.
        ui.clear();
        Printers::setCurrent(r.printer);
        EXPECT_EQ(RenderToPrinter(1, 1), PrintResult::Failed);
        // Has to be an ASSERT: front() on an empty list is undefined.
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().prompt, r.message);
        EXPECT_EQ(ui.shown().front().title, "Print");
    }
}
