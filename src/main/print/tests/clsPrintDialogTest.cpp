// The print dialog wrapper: its page range and the printer it makes current.
#include "print/clsPrintDialog.h"
#include "print/routines_PrnPRV.h"

#include <gtest/gtest.h>

namespace {

PrinterSetup queue(const QString &name, QPageSize::PageSizeId paper = QPageSize::A4)
{
    PrinterSetup p;
    p.deviceName = name;
    p.driverName = QStringLiteral("Generic PostScript");
    p.port = QStringLiteral("Office");
    p.paperSize = paper;
    return p;
}

// Two of the queues differ only in the case of their names and have different paper, so the paper
// shows which one a lookup took. The override is shared by the whole process, hence the reset
// after each test.
class PrintDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Printers::overrideInstalled(QList<PrinterSetup>{queue("Front", QPageSize::A4), queue("Big", QPageSize::A3),
                                                        queue("BIG", QPageSize::Letter)});
    }
    void TearDown() override { Printers::overrideInstalled(std::nullopt); }
};

struct Range { qint16 min, from, to, max; };
bool operator==(const Range &a, const Range &b)
{
    return a.min == b.min && a.from == b.from && a.to == b.to && a.max == b.max;
}
// Found by GoogleTest through the argument's namespace, so a failed comparison prints the four
// numbers instead of raw bytes.
void PrintTo(const Range &r, std::ostream *os)
{
    *os << r.min << "," << r.from << "," << r.to << "," << r.max;
}
Range rangeOf(const clsPrintDialog &d)
{
    return {d.Min(), d.FromPage(), d.ToPage(), d.Max()};
}

} // namespace

TEST(PrintDialogRange, SettersKeepTheOrder)
{
    enum Member { Min, From, To, Max };
    struct Step { Member member; qint16 value; Range after; };
    struct Row { const char *what; Range start; QList<Step> steps; };
    const Row rows[] = {
        {"to page on a new object, then min", {0, 0, 0, 0}, {{To, 3, {0, 0, 3, 3}}, {Min, 5, {5, 5, 5, 5}}}},
        {"max below 1 is stored as 0", {1, 2, 3, 4}, {{Max, -2, {0, 0, 0, 0}}}},
        {"from page raises to and max, lowers min", {3, 3, 4, 5}, {{From, 7, {3, 7, 7, 7}}, {From, 2, {2, 2, 7, 7}}}},
        {"to page lowers from and min", {2, 4, 6, 8}, {{To, 3, {2, 3, 3, 8}}, {To, 1, {1, 1, 1, 8}}}},
        {"zero min leaves the rest", {2, 4, 6, 8}, {{Min, 0, {0, 4, 6, 8}}}},
    };
    for (const Row &r : rows) {
        clsPrintDialog d;
        // Set from max downwards, so each value fits under the one before and no setter moves
        // another. Starting with the from page would raise to and max.
        d.setMax(r.start.max);
        d.setToPage(r.start.to);
        d.setFromPage(r.start.from);
        d.setMin(r.start.min);
        ASSERT_EQ(rangeOf(d), r.start) << r.what;
        // The steps of a row build on each other: each expected range starts from the one before
        // it.
        for (const Step &s : r.steps) {
            switch (s.member) {
            case Min: d.setMin(s.value); break;
            case From: d.setFromPage(s.value); break;
            case To: d.setToPage(s.value); break;
            case Max: d.setMax(s.value); break;
            }
            EXPECT_EQ(rangeOf(d), s.after) << r.what;
        }
    }
    const clsPrintDialog fresh;
    EXPECT_EQ(fresh.Flags, 0);
    EXPECT_FALSE(fresh.CancelError);
}

TEST_F(PrintDialog, OpensOnTheCurrentPrinterAndMakesTheChoiceCurrent)
{
    PrinterSetup front = queue("Front");
    // Orientation and duplex are changed after the queue was made, so the request can only have
    // them from the current printer, not from the installed list.
    front.orientation = QPageLayout::Landscape;
    front.duplex = QPrinter::DuplexLongSide;
    Printers::setCurrent(front);

    PrintDialogScript script;
    PrintDialogAnswer a;
    a.accepted = true;
    a.deviceName = QStringLiteral("big");  // looked up without regard to case; the last match wins
    a.copies = 3;
    a.duplex = QPrinter::DuplexShortSide;
    a.orientation = QPageLayout::Portrait;
    script.answer(a);

    clsPrintDialog d;
    d.Flags = clsPrintDialog::PD_PRINTSETUP;
    EXPECT_TRUE(d.ShowPrinter());

    ASSERT_EQ(script.shown().size(), 1);
    const PrintDialogRequest &r = script.shown().front();
    EXPECT_EQ(r.flags, 64);
    EXPECT_EQ(r.printer.deviceName, "Front");
    EXPECT_EQ(r.printer.orientation, QPageLayout::Landscape);
    EXPECT_EQ(r.printer.duplex, QPrinter::DuplexLongSide);

    const PrinterSetup now = Printers::current();
    // "Big" has A3 paper and "BIG" has Letter, so the name and the paper together show that the
    // last match was taken whole.
    EXPECT_EQ(now.deviceName, "BIG");
    EXPECT_EQ(now.paperSize, QPageSize::Letter) << "the chosen printer's own paper";
    EXPECT_EQ(now.copies, 3);
    EXPECT_EQ(now.duplex, QPrinter::DuplexShortSide);
    EXPECT_EQ(now.orientation, QPageLayout::Portrait);
    EXPECT_EQ(d.Flags, 64);
}

TEST_F(PrintDialog, ANameDifferingOnlyInCaseIsLookedUpAgain)
{
    PrinterSetup front = queue("Front");
    front.paperSize = QPageSize::A5;  // changed since it was chosen
    Printers::setCurrent(front);
    PrintDialogScript script;
    PrintDialogAnswer a;
    a.accepted = true;
    a.deviceName = QStringLiteral("Front");
    script.answer(a);

    clsPrintDialog d;
    ASSERT_TRUE(d.ShowPrinter());
    EXPECT_EQ(Printers::current().deviceName, "Front");
    // Even an exact match of the name is fetched again from the installed list, so the A5 set on
    // the current printer gives way to the queue's A4.
    EXPECT_EQ(Printers::current().paperSize, QPageSize::A4) << "set anew from the installed printer";

    // An unknown name keeps the current printer; copies still apply.
    a.deviceName = QStringLiteral("Nowhere");
    a.copies = 2;
    // Each answer serves one dialog, so the second call needs its own.
    script.answer(a);
    ASSERT_TRUE(d.ShowPrinter());
    EXPECT_EQ(Printers::current().deviceName, "Front");
    EXPECT_EQ(Printers::current().copies, 2);
}

TEST_F(PrintDialog, PrintToFileMakesAPdfTheCurrentPrinter)
{
    Printers::setCurrent(queue("Front"));
    PrintDialogScript script;
    PrintDialogAnswer a;
    a.accepted = true;
    a.pdf = true;
    a.outputFile = QStringLiteral("/tmp/sheet.pdf");
    script.answer(a);

    clsPrintDialog d;
    d.setMax(5);
    // This also raises the to page from 0 to 2, which max 5 leaves room for.
    d.setFromPage(2);
    ASSERT_TRUE(d.ShowPrinter());
    EXPECT_TRUE(Printers::current().pdf);
    EXPECT_EQ(Printers::current().outputFile, "/tmp/sheet.pdf");
    EXPECT_EQ(script.shown().front().fromPage, 2);
    EXPECT_EQ(script.shown().front().maxPage, 5);
    EXPECT_EQ(d.FromPage(), 2) << "the range comes back as the dialog had it";
}

TEST_F(PrintDialog, CancelChangesNothing)
{
    Printers::setCurrent(queue("Front"));
    PrintDialogScript script;
    script.cancel();
    clsPrintDialog d;
    EXPECT_FALSE(d.ShowPrinter());
    EXPECT_EQ(Printers::current().deviceName, "Front");

    // Nothing queued: nobody answers, the dialog counts as cancelled.
    EXPECT_FALSE(d.ShowPrinter());
    EXPECT_EQ(script.unanswered(), 1);

    d.CancelError = true;
    try {
        // With CancelError set, a cancelled dialog is reported by an exception instead of false,
        // so the line after this one is reached only when nothing was thrown.
        d.ShowPrinter();
        FAIL() << "no error";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.number(), 32755);
        EXPECT_EQ(e.description(), "Cancel.");
    }
}

TEST(PrinterPaper, CodesOfPaperSizes)
{
    struct Row { QPageSize::PageSizeId size; int code; };
    // Codes are not unique: both B5 sizes give 13, so a code cannot be turned back into one paper
    // size.
    for (const Row &r : {Row{QPageSize::A3, 8}, Row{QPageSize::A4, 9}, Row{QPageSize::B5, 13},
                         Row{QPageSize::JisB5, 13}, Row{QPageSize::Letter, 1}, Row{QPageSize::A0, 256}})
        EXPECT_EQ(Printers::paperSizeCode(r.size), r.code) << r.size;
}

TEST(PrinterPaper, WithoutAnyQueueTheCurrentPrinterIsAPdfWithoutFile)
{
    // This test has no fixture, so it sets the override and removes it itself. An empty list means
    // a machine without printers, while std::nullopt ends the override.
    Printers::overrideInstalled(QList<PrinterSetup>{});
    EXPECT_TRUE(Printers::current().pdf);
    EXPECT_TRUE(Printers::current().outputFile.isEmpty());
    PrinterSetup def = queue("Second");
    def.isDefault = true;
    // The default stands second in the list, so taking simply the first queue would fail. No
    // setCurrent() is needed: the current printer follows the new list.
    Printers::overrideInstalled(QList<PrinterSetup>{queue("First"), def});
    EXPECT_EQ(Printers::current().deviceName, "Second") << "the system's default first";
    Printers::overrideInstalled(std::nullopt);
}
