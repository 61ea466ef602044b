// The print range dialog.
#include "PrintFixture.h"
#include "print/PrnPrn.h"
#include "print/PrnPrv.h"
#include "print/clsPrintDialog.h"

#include "Screenshot.h"
#include "UiScript.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Tests start from open(), which leaves the dialog showing with the whole report as its range. The
// print itself goes to the fixture's PDF file, where the page count and text are checked.
class RangeDialog : public PrintJob
{
protected:
    // A five-page report in the preview, and the dialog opened on it.
    PrnPrn *open(int pages = 5)
    {
        // Starts a new job, so a test can call open() several times and get the page count it
        // asked for each time.
        BeginPrinting();
        // All pages but the last are full and the last holds five lines. With 40 lines to a page,
        // five pages take 4 * 40 + 5 = 165 lines.
        buildReport((pages - 1) * linesPerFirstPage() + 5);
        // The report must be complete by now, because the dialog takes its page numbers from the
        // preview.
        PrnPrn *d = PrnPrn::instance();
        d->show();
        return d;
    }
    static QString firstLine(int page)
    {
        return QStringLiteral("Line %1").arg((page - 1) * linesPerFirstPage() + 1);
    }
};

} // namespace

TEST_F(RangeDialog, LoadsThePagesOfThePreview)
{
    PrnPrn *d = open();
    EXPECT_EQ(d->windowTitle(), "Print");
    EXPECT_EQ(d->tPag()->text(), "5");
    EXPECT_TRUE(d->tPag()->isReadOnly());
    EXPECT_EQ(d->sPag()->count(), 5);
    // The range starts out as the whole report, from the first page to the last.
    EXPECT_EQ(d->sPag()->currentText(), "1");
    EXPECT_EQ(d->ePag()->currentText(), "5");
    EXPECT_EQ(d->Command1()->text(), "&Stampa");
    EXPECT_EQ(d->Command2()->toolTip(), "chiude la finestra e annulla la stampa");
    // Pages 2 to 4, chosen for the picture alone.
    d->sPag()->setCurrentIndex(1);
    d->ePag()->setCurrentIndex(3);
    testenv::saveScreenshot(d, QStringLiteral("PrnPrn"));
}

TEST_F(RangeDialog, AsksBeforePrintingTheRange)
{
    // An end before the start is accepted: 4 to 2 prints page 4 alone, and the question then names
    // just that page.
    struct Row { int from, to; const char *question; int pages; QString first; };
    const Row rows[] = {
        {1, 5, "Print \nfrom page \t1\nto page\t5?", 5, firstLine(1)},
        {4, 2, "Print \nfrom page 4?", 1, firstLine(4)},
        {3, 3, "Print \nfrom page \t3\nto page\t3?", 1, firstLine(3)},
    };
    for (const Row &r : rows) {
        PrnPrn *d = open();
        // Removes the previous row's PDF, so the page count below cannot come from an old file.
        QFile::remove(pdfPath());
        // List indexes count from 0, so page 4 is index 3.
        d->sPag()->setCurrentIndex(r.from - 1);
        d->ePag()->setCurrentIndex(r.to - 1);
        platform::UiScript ui;
        // The answer must be waiting before the click, since the question is asked and the pages
        // are printed before click() returns.
        ui.answer(platform::MsgResult::Yes);
        // As if an earlier print had been cancelled. The new one has to reset the flag.
        PrintCancelled = true;
        d->Command1()->click();

        ASSERT_EQ(ui.shown().size(), 1);
        const platform::UiRecord &q = ui.shown().front();
        EXPECT_EQ(q.prompt, QLatin1String(r.question));
        EXPECT_EQ(q.title, "Print pages?");
        EXPECT_EQ(q.icon, platform::MsgIcon::Question);
        EXPECT_EQ(q.buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(pdfPages(pdfPath()), r.pages) << r.question;
        EXPECT_TRUE(pdfText(pdfPath(), 1).contains(r.first)) << r.question;
        EXPECT_FALSE(PrintCancelled);
        EXPECT_FALSE(PrnPrn::existing()) << "the dialog closes after printing";
        // The closed dialog is deleted later, so this clears it away before the next row opens
        // another.
        flushDeletes();
    }
}

TEST_F(RangeDialog, NoPrintsNothingAndKeepsTheChoice)
{
    PrnPrn *d = open();
    d->sPag()->setCurrentIndex(1);
    platform::UiScript ui;
    ui.answer(platform::MsgResult::No);
    d->Command1()->click();
    EXPECT_FALSE(QFile::exists(pdfPath()));
    // The same object, not a new dialog that happens to show the same pages.
    EXPECT_EQ(PrnPrn::existing(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->sPag()->currentText(), "2");
}

TEST_F(RangeDialog, ThePreviewedPageBecomesTheRange)
{
    PrnPrn *d = open();
    // Index 2 is page 3. Choosing it is enough: the button takes the page selected in the
    // preview's list, even though it has not been drawn.
    PrnPrv::existing()->ePag()->setCurrentIndex(2);
    d->Command4()->click();
    EXPECT_EQ(d->sPag()->currentText(), "3");
    EXPECT_EQ(d->ePag()->currentText(), "3");
}

TEST_F(RangeDialog, CancelAndEscapeClose)
{
    PrnPrn *d = open();
    QPointer<PrnPrn> dialog(d);
    d->Command2()->click();
    EXPECT_TRUE(PrintCancelled);
    // The dialog stops being the current one at once, while the object lives on until pending
    // deletions are run.
    EXPECT_FALSE(PrnPrn::existing());
    flushDeletes();
    EXPECT_FALSE(dialog);

    d = PrnPrn::instance();
    d->show();
    // The key goes to a list inside the dialog, as it would with the focus there, and must still
    // close the window.
    QTest::keyClick(d->sPag(), Qt::Key_Escape);
    EXPECT_FALSE(PrnPrn::existing());
}

TEST_F(RangeDialog, PrinterButtonOpensTheSetUpAndKeepsThePage)
{
    PrnPrn *d = open();
    PrintDialogScript script;
    PrintDialogAnswer a;
    a.accepted = true;
    a.pdf = true;
    a.outputFile = pdfPath();
    script.answer(a);
    d->Command3()->click();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().front().flags, clsPrintDialog::PD_PRINTSETUP);
    EXPECT_FLOAT_EQ(PrintPageWidth, 21.0f);
    // The set-up does not close or replace the range dialog.
    EXPECT_EQ(PrnPrn::existing(), d);
}

TEST_F(RangeDialog, ShowsProgressAndABoldCancelWhilePrinting)
{
    PrnPrn *d = open();
    d->sPag()->setCurrentIndex(1);
    d->ePag()->setCurrentIndex(4);
    platform::UiScript ui;
    ui.answer(platform::MsgResult::Yes);

    // Set inside the filter, to prove that the checks there were reached.
    bool sawPrinting = false;
    class Peek : public QObject
    {
    public:
        std::function<void()> act;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize && act)
                act();
            return false;
        }
    } peek;
    peek.act = [&] {
        PrnPrn *p = PrnPrn::existing();
        // Pages 2 to 5 make four steps of a quarter each, so the checks run at the second one,
        // when half the track is filled.
        if (!p || sawPrinting || p->progressTwips() < p->trackTwips() / 2)
            return;
        // Set before the picture is taken, so a resize caused by that cannot start the checks
        // again.
        sawPrinting = true;
        EXPECT_TRUE(p->Command2()->font().bold());
        EXPECT_FALSE(p->Command1()->isEnabled());
        EXPECT_FALSE(p->sPag()->isEnabled());
        testenv::saveScreenshot(p, QStringLiteral("PrnPrn_printing"));
    };
    d->pBar()->installEventFilter(&peek);
    d->Command1()->click();
    EXPECT_TRUE(sawPrinting);
    EXPECT_EQ(pdfPages(pdfPath()), 4);
}

TEST_F(RangeDialog, CancelWhileItsOwnPrintRunsStopsAtTheNextPage)
{
    PrnPrn *d = open();
    platform::UiScript ui;
    ui.answer(platform::MsgResult::Yes);
    QPointer<PrnPrn> dialog(d);
    class CancelAtPage2 : public QObject
    {
    public:
        bool eventFilter(QObject *, QEvent *e) override
        {
            PrnPrn *p = PrnPrn::existing();
            // With five pages the fill goes from 0.2 to 0.4 of the track, so a quarter is first
            // passed at page 2. Once the dialog has closed, p is null and nothing is clicked.
            if (e->type() == QEvent::Resize && p && p->progressTwips() > p->trackTwips() / 4)
                QTest::mouseClick(p->Command2(), Qt::LeftButton);
            return false;
        }
    } cancel;
    d->pBar()->installEventFilter(&cancel);

    // Cancel is handled inside the Print button's own handler: the dialog
    // must stay alive until that handler has returned.
    QTest::mouseClick(d->Command1(), Qt::LeftButton);
    EXPECT_TRUE(PrintCancelled);
    EXPECT_FALSE(PrnPrn::existing());
    EXPECT_TRUE(dialog) << "deleted only once back in the event loop";
    EXPECT_EQ(pdfPages(pdfPath()), 2);
    flushDeletes();
    EXPECT_FALSE(dialog);
}
