// The print preview window, driven by its controls and keys.
#include "PrintFixture.h"
#include "print/PrintSurface.h"
#include "print/PrnPrv.h"
#include "print/Printers.h"
#include "print/Routs.h"
#include "print/clsPrintDialog.h"

#include "OpenWindows.h"
#include "Screenshot.h"
#include "Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Pages are recognised by the texts drawn on the preview surface, not by pixels: the first body
// line is compared with the line that should open the page.
class Preview : public PrintJob
{
protected:
    // A report of the given number of pages, its preview showing page 1.
    PrnPrv *report(int pages)
    {
        buildReport((pages - 1) * linesPerFirstPage() + 5);
        PrnPrv *w = PrnPrv::existing();
        // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return
        // void.
        EXPECT_TRUE(w);
        EXPECT_EQ(w->ePag()->count(), pages);
        return w;
    }
    static QString shownPage(PrnPrv *w)
    {
        // The first body line names the page it is on.
        const QStringList t = w->Prv()->texts();
        // The two texts before it are the report header's. On a cleared surface the result is an
        // empty string, so a comparison fails instead of reading past the end.
        return t.size() > 2 ? t.at(2) : QString();
    }
    static QString firstLine(int page)
    {
        return QStringLiteral("Line %1").arg((page - 1) * linesPerFirstPage() + 1);
    }
};

} // namespace

// The page count a test expects is measured in the report's font, not in
// whatever font the preview surface holds when the test asks (which the
// machine's fonts map to different families).
TEST_F(Preview, AFullPageIsMeasuredInTheReportsFont)
{
    PrintSurface *s = PrnPrv::instance()->Prv();
    // A font and size set on purpose to disturb the measurement, which must not depend on what the
    // surface holds.
    s->setFontName(QStringLiteral("Courier New"));
    s->setFontSize(20);
    const int perPage = linesPerFirstPage();
    // One line short of a full page stays on one page, and one line over, further down, makes two.
    buildReport(perPage - 1);
    EXPECT_EQ(PrnPrv::existing()->ePag()->count(), 1);
    BeginPrinting();
    buildReport(perPage + 1);
    ASSERT_EQ(PrnPrv::existing()->ePag()->count(), 2);
    PrnPrv *w = PrnPrv::existing();
    w->ePag()->setCurrentIndex(1);
    // Selecting the page draws nothing by itself, so Return is needed before the surface can be
    // read.
    QTest::keyClick(w->ePag(), Qt::Key_Return);
    EXPECT_EQ(shownPage(w), firstLine(2)) << "the page breaks after the line measured";
}

TEST_F(Preview, LoadsEmptyAtOneHundredPercent)
{
    // Uses existing() because instance() would create the window and hide a set-up that had not
    // opened it.
    PrnPrv *w = PrnPrv::existing();
    ASSERT_TRUE(w) << "the job set-up opens the preview";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Anteprima di stampa");
    EXPECT_TRUE(platform::OpenWindows::list().contains(w));
    EXPECT_EQ(w->zVal()->currentText(), "100");
    EXPECT_EQ(w->zVal()->count(), 8);
    EXPECT_TRUE(w->Prv()->items().isEmpty()) << "selecting the first zoom draws nothing";
    EXPECT_EQ(w->ePag()->count(), 0);
    EXPECT_TRUE(PrintWorkFolder.endsWith('/'));
    EXPECT_EQ(PrintDocumentFile, "_$$_TEMP.TMP");
    EXPECT_EQ(w->zVal()->toolTip(), "scala dell'anteprima");
    EXPECT_EQ(w->ePag()->toolTip(), "pagina da visualizzare");
    const QStringList tips{"Redraw", "Zoom in", "Zoom out", "Print", "Printer settings", "First", "Previous",
                           "Next", "Last"};
    // The position in the list is the button's index. The numbering has a gap at 9, and Close is
    // 10.
    for (int i = 0; i < tips.size(); ++i)
        EXPECT_EQ(w->Cmd(i)->toolTip(), tips[i]);
    EXPECT_EQ(w->Cmd(10)->toolTip(), "Close");
    EXPECT_EQ(w->Cmd(9), nullptr);
}

TEST_F(Preview, ShowsTheFirstPageOnceTheReportIsComplete)
{
    PrnPrv *w = report(3);
    EXPECT_EQ(shownPage(w), firstLine(1));
    EXPECT_EQ(w->aPag()->text(), "1");
    EXPECT_EQ(w->tPag()->text(), "3");
    EXPECT_EQ(w->zPag()->text(), "100%");
    // The paper is 21 by 29.7 cm at 567 twips to the centimetre, so the width at 100 % is 11907
    // twips.
    EXPECT_DOUBLE_EQ(w->Prv()->twipsWidth(), 21 * 567.0);
    EXPECT_NEAR(w->Prv()->twipsHeight(), 29.7 * 567.0, 1e-3);
    w->resize(900, 700);
    w->Cmd(7)->click();
    testenv::saveScreenshot(w, QStringLiteral("PrnPrv_page2"));
}

TEST_F(Preview, AChosenPageIsDrawnOnEnterOrRedraw)
{
    PrnPrv *w = report(5);
    // Index 4 is page 5.
    w->ePag()->setCurrentIndex(4);
    EXPECT_EQ(shownPage(w), firstLine(1)) << "choosing a page draws nothing yet";
    QTest::keyClick(w->ePag(), Qt::Key_Return);
    EXPECT_EQ(shownPage(w), firstLine(5));

    w->ePag()->setCurrentIndex(2);
    w->Cmd(0)->click();
    EXPECT_EQ(shownPage(w), firstLine(3));
}

TEST_F(Preview, NavigationButtonsAndKeys)
{
    PrnPrv *w = report(4);
    // The start is a list index from 0, the result a page number from 1. Next from index 0 must
    // therefore end on page 2.
    struct Row { const char *what; int startIndex; std::function<void()> act; int page; };
    const QList<Row> rows = {
        {"Next", 0, [w] { w->Cmd(7)->click(); }, 2},
        {"Next at the last page", 3, [w] { w->Cmd(7)->click(); }, 4},
        {"Last", 1, [w] { w->Cmd(8)->click(); }, 4},
        {"Previous", 2, [w] { w->Cmd(6)->click(); }, 2},
        {"Previous at the first page", 0, [w] { w->Cmd(6)->click(); }, 1},
        {"First", 3, [w] { w->Cmd(5)->click(); }, 1},
        {"Page Down", 1, [w] { QTest::keyClick(w, Qt::Key_PageDown); }, 3},
        {"Page Up", 1, [w] { QTest::keyClick(w->zVal(), Qt::Key_PageUp); }, 1},
    };
    for (const Row &r : rows) {
        w->ePag()->setCurrentIndex(r.startIndex);
        // Setting the index does not draw, so this puts the start page on the surface. Otherwise a
        // button that does nothing could be judged against the page of the row before.
        w->MostraPagina();
        r.act();
        // The list, the drawn page and the page label have to agree after each move, including
        // those that stop at either end.
        EXPECT_EQ(w->ePag()->currentIndex(), r.page - 1) << r.what;
        EXPECT_EQ(shownPage(w), firstLine(r.page)) << r.what;
        EXPECT_EQ(w->aPag()->text(), QString::number(r.page)) << r.what;
    }
}

TEST_F(Preview, ZoomStepsRedrawTheSamePageAtItsNewSize)
{
    PrnPrv *w = report(2);
    // Zooming from page 2 shows up a redraw that falls back to the first page.
    w->Cmd(7)->click();
    struct Row { const char *what; std::function<void()> act; const char *zoom; };
    // Each row goes on from the zoom the last one left: 100, 125, 150, still 150, 125 and back to
    // 100.
    const QList<Row> rows = {
        {"Zoom in", [w] { w->Cmd(1)->click(); }, "125"},
        {"keypad +", [w] { QTest::keyClick(w, Qt::Key_Plus, Qt::KeypadModifier); }, "150"},
        {"plain + is no zoom key", [w] { QTest::keyClick(w, Qt::Key_Plus); }, "150"},
        {"Zoom out", [w] { w->Cmd(2)->click(); }, "125"},
        {"keypad -", [w] { QTest::keyClick(w, Qt::Key_Minus, Qt::KeypadModifier); }, "100"},
    };
    for (const Row &r : rows) {
        r.act();
        EXPECT_EQ(w->zVal()->currentText(), r.zoom) << r.what;
        const double z = QString::fromLatin1(r.zoom).toDouble() / 100;
        // The surface grows with the zoom: at 125 % it is 11907 * 1.25 = 14883.75 twips wide.
        EXPECT_NEAR(w->Prv()->twipsWidth(), 21 * 567.0 * z, 1e-3) << r.what;
        // The drawing scale keeps the paper's own width at every zoom, so positions on the page
        // need no conversion.
        EXPECT_DOUBLE_EQ(w->Prv()->scaleWidth(), 21 * 567.0) << r.what;
        EXPECT_NEAR(PrintPreviewScale, z, 1e-6) << r.what;
        EXPECT_EQ(w->zPag()->text(), QString::fromLatin1(r.zoom) + "%") << r.what;
        EXPECT_EQ(shownPage(w), firstLine(2)) << r.what;
        // The top of the page lies right under the button bar, which is where an unscrolled
        // surface starts.
        EXPECT_EQ(w->Prv()->twipsTop(), w->bBarTwipsHeight()) << "from the top-left corner";
    }

    // At either end of the list the zoom buttons change nothing.
    w->zVal()->setCurrentIndex(7);
    // Entry 7 is the last zoom, 200 %, and entry 0 the first, 25 %. A step past either one must
    // not leave the list without a selection.
    w->Cmd(1)->click();
    EXPECT_EQ(w->zVal()->currentText(), "200");
    w->zVal()->setCurrentIndex(0);
    w->Cmd(2)->click();
    EXPECT_EQ(w->zVal()->currentText(), "25");
    testenv::saveScreenshot(w, QStringLiteral("PrnPrv_zoom25"));
}

TEST_F(Preview, ArrowKeysScrollByALargeStepWithinTheBars)
{
    PrnPrv *w = report(1);
    w->resize(600, 500);
    w->zVal()->setCurrentIndex(7);  // 200 %: the page is larger than the viewport both ways
    QScrollBar *h = w->hBar();
    QScrollBar *v = w->vBar();
    // The range must be longer than one page step. Otherwise the first key press would be cut off
    // at the end of the bar and not move by the full step.
    ASSERT_GT(h->maximum(), h->pageStep());
    ASSERT_GT(v->maximum(), v->pageStep());
    const int step = h->pageStep();

    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(h->value(), step);
    // The bar counts in twips, so scrolling right by one step moves the surface the same distance
    // to the left.
    EXPECT_DOUBLE_EQ(w->Prv()->twipsLeft(), -step) << "the surface moved under the viewport";
    // Half a step from the end, so a full step would overshoot and has to stop at the maximum. The
    // left end is tried in the same way.
    h->setValue(h->maximum() - step / 2);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(h->value(), h->maximum());
    h->setValue(step / 2);
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(h->value(), h->minimum());

    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(v->value(), v->pageStep());
    // Vertically the surface starts at the height of the button bar, and the scrolled distance is
    // taken off that.
    EXPECT_DOUBLE_EQ(w->Prv()->twipsTop(), w->bBarTwipsHeight() - v->pageStep());
    QTest::keyClick(w, Qt::Key_End);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(w, Qt::Key_Up);
    EXPECT_EQ(v->value(), v->maximum() - v->pageStep());
    QTest::keyClick(w, Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(shownPage(w), firstLine(1));
}

TEST_F(Preview, ATinyWindowKeepsItsLayout)
{
    PrnPrv *w = report(1);
    w->resize(600, 500);
    const QRect before = w->vBar()->geometry();
    // 66 pixels are 990 twips, at most 1000.
    w->resize(66, 400);
    // The layout is skipped, so the bar keeps the place it got at 600 by 500.
    EXPECT_EQ(w->vBar()->geometry(), before);
    w->resize(500, 66);
    // Either side being too small is enough: here the width is ample and the height is not.
    EXPECT_EQ(w->vBar()->geometry(), before);
    w->resize(700, 600);
    // With both sides above the limit the layout follows the window again.
    EXPECT_NE(w->vBar()->geometry(), before);
}

TEST_F(Preview, PrintButtonPrintsEveryPageWhateverIsShown)
{
    PrnPrv *w = report(3);
    // Shows page 3, so a print that began at the shown page would not give three pages starting
    // with page 1.
    w->Cmd(8)->click();
    PrintCancelled = true;  // left over from an earlier print
    w->Cmd(3)->click();
    EXPECT_EQ(pdfPages(pdfPath()), 3);
    EXPECT_TRUE(pdfText(pdfPath(), 1).contains(firstLine(1)));
    EXPECT_FALSE(PrintCancelled);
}

TEST_F(Preview, PrinterSetupTakesThePaperOfTheChosenPrinter)
{
    // The other printers are copied from this one and differ in name and paper.
    PrinterSetup a3;
    a3.deviceName = QStringLiteral("Plotter");
    a3.paperSize = QPageSize::A3;
    PrinterSetup letter = a3;
    letter.deviceName = QStringLiteral("Letter");
    letter.paperSize = QPageSize::Letter;
    PrinterSetup b5 = a3;
    b5.deviceName = QStringLiteral("Booklet");
    b5.paperSize = QPageSize::JisB5;
    PrinterSetup a4 = a3;
    a4.deviceName = QStringLiteral("Office");
    a4.paperSize = QPageSize::A4;
    // Replaces the installed printers, so the names answered below are found whatever the machine
    // has.
    Printers::overrideInstalled(QList<PrinterSetup>{a3, letter, b5, a4});

    PrnPrv *w = report(2);
    w->Cmd(7)->click();
    PrintDialogScript script;
    // The expected page size is in centimetres, and the width times 567 gives the surface's twips
    // at 100 %.
    struct Row { const char *printer; float width, height; };
    const Row rows[] = {{"Plotter", 29.7f, 42}, {"Letter", 29.7f, 42}, {"Booklet", 15, 21}, {"Office", 21, 29.7f}};
    for (const Row &r : rows) {
        PrintDialogAnswer a;
        a.accepted = true;
        a.deviceName = QLatin1String(r.printer);
        // The answer has to be queued before the click that opens the dialog.
        script.answer(a);
        // Empties the surface, so page 2's first line can be there afterwards only if the page was
        // drawn again.
        w->Prv()->clear();
        w->Cmd(4)->click();
        // The script keeps the dialogs of earlier rows, so the last entry is this row's.
        EXPECT_EQ(script.shown().back().flags, clsPrintDialog::PD_PRINTSETUP);
        EXPECT_FLOAT_EQ(PrintPageWidth, r.width) << r.printer;
        EXPECT_FLOAT_EQ(PrintPageHeight, r.height) << r.printer;
        // A wider tolerance than for a fixed page, since the width is held as a float and 29.7 is
        // not exact in it.
        EXPECT_NEAR(w->Prv()->twipsWidth(), r.width * 567.0, 0.01) << r.printer;
        EXPECT_EQ(shownPage(w), firstLine(2)) << "redrawn: " << r.printer;
    }

    // A cancelled dialog still redraws.
    script.cancel();
    w->Prv()->clear();
    w->Cmd(4)->click();
    EXPECT_EQ(shownPage(w), firstLine(2));
}

TEST_F(Preview, EscapeClosesTheWindowAndTheListStays)
{
    PrnPrv *w = report(2);
    // Taken before closing, to compare once the window has been destroyed.
    const qint32 entries = PrintListCount;
    QPointer<PrnPrv> window(w);
    QTest::keyClick(w->ePag(), Qt::Key_Escape);
    EXPECT_FALSE(PrnPrv::existing());
    // Just the address is compared. The window leaves the list when it closes, not when it is
    // deleted.
    EXPECT_FALSE(platform::OpenWindows::list().contains(w));
    flushDeletes();
    EXPECT_FALSE(window);
    EXPECT_EQ(PrintListCount, entries);

    // The next reference loads a fresh, empty window.
    PrnPrv *again = PrnPrv::instance();
    EXPECT_EQ(again->ePag()->count(), 0);
    // Page numbers are worked out again from the list that outlived the old window, so both pages
    // return without building the report anew.
    RebuildPageList();
    EXPECT_EQ(again->ePag()->count(), 2);
}
