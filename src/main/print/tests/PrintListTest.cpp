// The print list as the emitters write it, entry by entry.
#include "print/PageFont.h"
#include "PrintFixture.h"
#include "print/PrnPrv.h"
#include "print/PrintSurface.h"
#include "print/Routs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <cmath>

namespace {

using Emitters = PrintJob;

// Width of a text in Arial at `points`, in cm up to the next tenth, as the
// emitters move x.
float widthCm(const QString &text, int points, bool bold = false)
{
    const QFont f = pagefont::make(QStringLiteral("Arial"), points * 20.0, bold, false, false);
    // The width is rounded up to a tenth: 600 units are 1.058 cm and give 1.1. Taking 1e-6 off
    // first keeps a width that is a whole number of tenths from going up one more through
    // floating-point noise, as 20.0000001 would to 21.
    return static_cast<float>(std::ceil(pagefont::textWidth(f, text) / 567.0 * 10.0 - 1e-6) / 10.0);
}

QStringList textItem(const QString &font, const QString &size, const QString &bold, const QString &y,
                     const QString &x, const QString &keyword, const QString &text)
{
    // Italic and underline are fixed at "0", so this fits only texts drawn with both off. The
    // value of y comes before that of x, in the parameters as in the entries.
    return {"#fontname", font, "#fontsize", size, "#fontbold", bold, "#fontitalic", "0", "#fontunderline", "0",
            "#y", y, "#x", x, keyword, text};
}

QStringList pageList()
{
    QStringList out;
    const QComboBox *e = PrnPrv::instance()->ePag();
    for (int i = 0; i < e->count(); ++i)
        out.append(e->itemText(i));
    return out;
}

} // namespace

TEST_F(Emitters, JobStartsWithTheHeaderOnAnA4Page)
{
    PrintIntestazione();

    EXPECT_FLOAT_EQ(PrintPageWidth, 21.0f);
    EXPECT_FLOAT_EQ(PrintPageHeight, 29.7f);
    EXPECT_FLOAT_EQ(GetPageWidth(), 21.0f);
    EXPECT_FLOAT_EQ(PrintLeftMargin, 2.0f);
    EXPECT_FLOAT_EQ(PrintRightMargin, 2.0f);
    EXPECT_FLOAT_EQ(PrintBottomMargin, 1.0f);
    EXPECT_FLOAT_EQ(PrintFirstLineY, 0.7f);
    EXPECT_TRUE(PrintAutoPageBreak);
    EXPECT_TRUE(PrintHeaderOnNewPage);
    EXPECT_EQ(PrintHeaderLeft, ReportHeaderIdentification);
    EXPECT_EQ(PrintHeaderRight, ReportHeaderWebAddress);
    EXPECT_EQ(PrintFontName, "Arial");
    EXPECT_EQ(PrintFontSize, 8);
    EXPECT_FALSE(PrintFontBold);
    EXPECT_FLOAT_EQ(PrintCurrentX, 2.0f);
    EXPECT_FLOAT_EQ(PrintCurrentY, 0.7f);

    // The rule under the header from 1.8 to 19.2 cm at 0.5 cm, the left text
    // from 1.8 cm and the right one ending at 19.2 cm, both at 0.15 cm.
    QStringList expected{"#startpage", "#fill", "1", "#color", "0", "#line", "1020.6", "283.5", "10886.4",
                         "289.17", "", "B"};
    expected += textItem("Arial", "8", "0", "85.05", "1020.6", "#txt_l", ReportHeaderIdentification);
    expected += textItem("Arial", "8", "0", "85.05", "10886.4", "#txt_r", ReportHeaderWebAddress);
    // One "#startpage", a box of 11 and two text items of 16 make 44 entries, the count that later
    // tests use for a fresh job. The assertion ends the test on a wrong count, before the entries
    // are compared.
    ASSERT_EQ(PrintListCount, expected.size());
    EXPECT_EQ(entries(1, PrintListCount), expected);
    EXPECT_TRUE(pageList().isEmpty()) << "no page is closed yet";
}

TEST_F(Emitters, NumbersAreWrittenInTheUsersLocale)
{
    struct Row { const char *locale; float cm; const char *written; };
    // The rows cover the decimal sign, the absence of group separators (16839,9 and not 16.839,9),
    // whole values without a decimal part, and 12345 cm, whose seven digits must not turn into
    // exponent notation.
    const Row rows[] = {
        {"en_US", 0.15f, "85.05"},  {"de_DE", 0.15f, "85,05"},   {"en_US", 29.7f, "16839.9"},
        {"it_IT", 29.7f, "16839,9"}, {"de_DE", 2.0f, "1134"},    {"de_DE", 12345.0f, "6999615"},
        {"en_US", -1.5f, "-850.5"}, {"fr_FR", -1.5f, "-850,5"},
    };
    for (const Row &r : rows) {
        // The default locale is global to the program; the fixture's TearDown puts the C locale
        // back.
        QLocale::setDefault(QLocale(QLatin1String(r.locale)));
        const qint32 start = PrintListCount;
        PrintTextLeft(QStringLiteral("t"), 1.0f, r.cm);
        // The value of y is the 12th entry of a text item: five keyword and value pairs for the
        // font, then "#y", then the number.
        EXPECT_EQ(PrintList.at(start + 12), QLatin1String(r.written)) << r.locale << " " << r.cm;
        EXPECT_NEAR(ParsePrintNumber(PrintList.at(start + 12)), r.cm * 567.0, 0.01) << "read back";
    }
}

TEST_F(Emitters, DefaultMarkersTakeTheCurrentState)
{
    PrintCurrentX = 3.0f;
    PrintCurrentY = 4.0f;
    PrintFontName = QStringLiteral("Arial");
    PrintFontSize = 10;
    PrintFontBold = true;

    PrintTextLeft(QStringLiteral("Gain"));
    EXPECT_EQ(entries(1, 16), textItem("Arial", "10", "1", "2268", "1701", "#txt_l", "Gain"));
    // The width has to be measured in bold too, because the emitter measures with the font it has
    // just resolved from the current state.
    EXPECT_FLOAT_EQ(PrintCurrentX, 3.0f + widthCm("Gain", 10, true));
    EXPECT_FLOAT_EQ(PrintCurrentY, 4.0f);

    // Only exactly -1 stands for the current position; other negatives are positions.
    PrintTextLeft(QStringLiteral("x"), -1.5f, -1.0f, QStringLiteral("Courier"), 12, 0);
    // Here y is exactly -1 and takes the current 4 cm, written as 2268, while x is the position
    // -1.5 cm, written as -850.5.
    EXPECT_EQ(entries(17, 32), textItem("Courier", "12", "0", "2268", "-850.5", "#txt_l", "x"));
    // Font arguments outlast the call: they become the current font, which later texts with
    // default markers then use.
    EXPECT_EQ(PrintFontName, "Courier");
    EXPECT_EQ(PrintFontSize, 12);
    EXPECT_FALSE(PrintFontBold);
    EXPECT_FLOAT_EQ(PrintCurrentY, 4.0f);
}

TEST_F(Emitters, RightAndCentredTextsMoveXOneWidthBeyondTheirPoint)
{
    PrintFontName = QStringLiteral("Arial");
    PrintFontSize = 8;

    PrintTextRight(QStringLiteral("www"), 19.2f, 1.0f);
    EXPECT_EQ(entries(1, 16), textItem("Arial", "8", "0", "567", "10886.4", "#txt_r", "www"));
    // The text ends at 19.2 cm, yet x moves on from there by a whole width, just as after a
    // left-aligned text.
    EXPECT_FLOAT_EQ(PrintCurrentX, 19.2f + widthCm("www", 8));

    const QString title = QStringLiteral("Amplifier details");
    // The font is made in page units, 20 to the point, so 240 is the 12 points passed to the
    // emitter below.
    const QFont f = pagefont::make(QStringLiteral("Arial"), 240, true, false, false);
    const double w = pagefont::textWidth(f, title);
    PrintTextCentered(title, 10.5f, 2.0f, QString(), 12, 1);
    // The list holds the left edge of a centred text, not its centre. The centre is 5953.5 units;
    // a text 2001 units wide would lose floor(1000.5) = 1000 and start at 4953.5. The sum is kept
    // in float so that its seven digits agree with the written entry.
    const float left = 10.5f * 567.0f - static_cast<float>(std::floor(w / 2));
    EXPECT_EQ(entries(17, 32), textItem("Arial", "12", "1", "1134", QLocale().toString(left, 'g', 7), "#txt_c",
                                        title));
    EXPECT_FLOAT_EQ(PrintCurrentX, 10.5f + widthCm(title, 12, true));
    EXPECT_TRUE(PrintFontBold);
}

TEST_F(Emitters, CentredTextLeftOfThePageEdgeWritesNothing)
{
    PrintFontName = QStringLiteral("Arial");
    PrintFontSize = 8;
    PrintCurrentX = 5.0f;
    PrintCurrentY = 6.0f;

    // The centre lies only 170.1 units from the page edge, far less than half the width of this
    // text. Font, size, bold and y are all given, so the checks below show that the emitter takes
    // over none of them when it refuses a text.
    PrintTextCentered(QStringLiteral("a rather long centred title"), 0.3f, 1.0f, QStringLiteral("Courier"), 14, 1);

    EXPECT_EQ(PrintListCount, 0);
    EXPECT_FLOAT_EQ(PrintCurrentX, 5.0f);
    EXPECT_FLOAT_EQ(PrintCurrentY, 6.0f);
    EXPECT_EQ(PrintFontName, "Arial");
    EXPECT_EQ(PrintFontSize, 8);
    EXPECT_FALSE(PrintFontBold);
}

TEST_F(Emitters, BoxesAndTheirEffectOnThePosition)
{
    PrintRectangle(1.8f, 2.0f, 19.2f, 2.8f, 0xE0E0E0, 0);
    // The colour is written as a decimal number: 0xE0E0E0 is 14737632.
    EXPECT_EQ(entries(1, 11), (QStringList{"#fill", "0", "#color", "14737632", "#line", "1020.6", "1134", "10886.4",
                                           "1587.6", "", "B"}));
    // After a filled box x lies 1 cm beyond its right edge and y on its bottom edge. The frame box
    // below differs: x stays on the right edge and y on the top one.
    EXPECT_FLOAT_EQ(PrintCurrentX, 20.2f);
    EXPECT_FLOAT_EQ(PrintCurrentY, 2.8f);

    PrintFrameBox(1.0f, 3.0f, 4.0f, 5.0f);
    EXPECT_EQ(entries(12, 22), (QStringList{"#fill", "1", "#color", "0", "#line", "567", "1701", "2268", "2835",
                                            "", "B"}));
    EXPECT_FLOAT_EQ(PrintCurrentX, 4.0f);
    EXPECT_FLOAT_EQ(PrintCurrentY, 3.0f);
}

TEST_F(Emitters, AdvanceLinesMovesByTheLineHeightOfTheFont)
{
    PrintIntestazione();
    const float h = GetLineHeight();
    const QFont arial8 = pagefont::make(QStringLiteral("Arial"), 160, false, false, false);
    // Line heights go to the nearest tenth, unlike text widths, which go up: 184 units are 0.325
    // cm and give 0.3. The strict bounds that follow therefore let through only 0.3 and 0.4.
    EXPECT_FLOAT_EQ(h, static_cast<float>(std::nearbyint(pagefont::textHeight(arial8) / 567.0 * 10.0) / 10.0));
    EXPECT_GT(h, 0.2f);
    EXPECT_LT(h, 0.5f);

    PrintCurrentX = 7.0f;
    AdvanceLines(2, 0);
    EXPECT_FLOAT_EQ(PrintCurrentY, 0.7f + 2 * h);
    EXPECT_FLOAT_EQ(PrintCurrentX, 7.0f);

    // No lines, reset x: only x goes back to 2 cm (whatever the margins).
    PrintLeftMargin = 3.0f;
    const float y = PrintCurrentY;
    AdvanceLines(0, 1);
    EXPECT_FLOAT_EQ(PrintCurrentX, 2.0f);
    EXPECT_FLOAT_EQ(PrintCurrentY, y);
}

TEST_F(Emitters, PageBreakRepeatsTheHeaderAndKeepsTheBodyFont)
{
    PrintIntestazione();
    PrintFontSize = 10;
    PrintFontBold = true;
    // The bottom margin lies at 29.7 - 1.0 = 28.7 cm, so one line of any height above 0.1 cm
    // passes it from here.
    PrintCurrentY = 28.6f;
    const qint32 before = PrintListCount;

    AdvanceLines(1, 1);

    QStringList expected{"#endpage", "#startpage", "#fill", "1", "#color", "0", "#line", "1020.6", "283.5",
                         "10886.4", "289.17", "", "B"};
    expected += textItem("Arial", "8", "0", "85.05", "1020.6", "#txt_l", ReportHeaderIdentification);
    expected += textItem("Arial", "8", "0", "85.05", "10886.4", "#txt_r", ReportHeaderWebAddress);
    EXPECT_EQ(entries(before + 1, PrintListCount), expected);
    EXPECT_FLOAT_EQ(PrintCurrentY, 0.7f);
    EXPECT_FLOAT_EQ(PrintCurrentX, 2.0f);
    // Only the closed page is listed; the one that the break has started is still open.
    EXPECT_EQ(pageList(), QStringList{"1"});

    // The next text goes on in the body's font, not the header's Arial 8.
    PrintTextLeft(QStringLiteral("next"));
    // The last item takes up the entries from PrintListCount - 15 to PrintListCount. Its size is
    // the 4th of them, at -12, and its bold flag the 6th, at -10.
    EXPECT_EQ(PrintList.at(PrintListCount - 12), "10");
    EXPECT_EQ(PrintList.at(PrintListCount - 10), "1");
}

TEST_F(Emitters, PageBreakWithoutHeaderLeavesX)
{
    PrintIntestazione();
    PrintHeaderOnNewPage = false;
    PrintCurrentY = 28.7f;
    PrintCurrentX = 9.0f;
    // Moving by no lines still checks for a page break, but y has to lie beyond the margin, not on
    // it.
    AdvanceLines(0, 0);
    EXPECT_EQ(PrintListCount, 44) << "28.7 cm is still on the page";

    AdvanceLines(1, 0);
    EXPECT_EQ(entries(45, PrintListCount), (QStringList{"#endpage", "#startpage"}));
    EXPECT_FLOAT_EQ(PrintCurrentX, 9.0f);
    EXPECT_FLOAT_EQ(PrintCurrentY, 0.7f);

    PrintAutoPageBreak = false;
    PrintCurrentY = 40.0f;
    AdvanceLines(5, 0);
    EXPECT_EQ(PrintListCount, 46) << "no automatic page break";
}

TEST_F(Emitters, PageSelectorListsTheClosedPages)
{
    struct Row { QStringList list; QStringList pages; };
    // A page's number is the count of "#startpage" entries so far, and each "#endpage" lists that
    // count. An end without a start therefore gives 0, and in the third row the second page, never
    // closed, is missing from the list while the third keeps its number.
    const Row rows[] = {
        {{"#startpage", "#endpage"}, {"1"}},
        {{"#endpage"}, {"0"}},
        {{"#startpage", "#endpage", "#startpage", "#startpage", "#endpage"}, {"1", "3"}},
        // A text that reads like a keyword is an argument, not a page.
        {{"#startpage", "#txt_l", "#endpage", "#txt_l", "#startpage", "#endpage"}, {"1"}},
    };
    for (const Row &r : rows) {
        // Setting the count to zero is enough to empty the list, since new entries are stored from
        // index 1 again.
        PrintListCount = 0;
        for (const QString &e : r.list)
            AppendPrintEntry(e);
        RebuildPageList();
        EXPECT_EQ(pageList(), r.pages) << r.list.join(' ').toStdString();
        EXPECT_EQ(PrnPrv::instance()->ePag()->currentIndex(), 0);
    }
}

TEST_F(Emitters, AFullListRefusesWholeItemsWithAClearError)
{
    // Room for 15 entries: a text item (16) does not fit, a box (11) does.
    const qint32 start = PrintListArray::Capacity - 15;
    // Raising the count alone makes the list nearly full; the entries skipped this way were never
    // stored and read as empty.
    PrintListCount = start;
    PrintFontName = QStringLiteral("Arial");
    PrintFontSize = 8;
    PrintCurrentX = 3.0f;

    try {
        PrintTextLeft(QStringLiteral("too much"));
        FAIL() << "no error";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.number(), PrintListFullError);
        EXPECT_EQ(e.description(), "The print list is full: a report can hold at most 1000000 entries.");
    }
    // The 15 free places could have taken all but the text itself. The check for room has to cover
    // the whole item before its first entry is stored, or a reader would meet a cut-off item.
    EXPECT_EQ(PrintListCount, start) << "nothing of the item was appended";
    EXPECT_FLOAT_EQ(PrintCurrentX, 3.0f);

    PrintRectangle(1, 1, 2, 2, 0, 0);
    EXPECT_EQ(PrintListCount, start + 11);
    EXPECT_EQ(PrintList.at(start + 11), "B");
    // The box leaves 15 - 11 = 4 places, and these entries fill them up to the last valid index.
    for (int i = 0; i < 4; ++i)
        AppendPrintEntry(QStringLiteral("#endpage"));
    EXPECT_EQ(PrintListCount, PrintListArray::Capacity);
    EXPECT_EQ(PrintList.at(PrintListArray::Capacity), "#endpage");
    EXPECT_THROW(AppendPrintEntry(QStringLiteral("#startpage")), PrintError);
    EXPECT_THROW(EndPage(), PrintError);
    EXPECT_EQ(PrintListCount, PrintListArray::Capacity);

    // The job set-up names the procedure that failed, then the failure.
    try {
        // The set-up appends to the list as it stands and does not empty it first, so it fails
        // here. The number of the first error is kept, and its description follows the prefix with
        // no space between.
        PrintIntestazione();
        FAIL() << "no error";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.number(), PrintListFullError);
        EXPECT_EQ(e.description(), "Errore! -Errore in Public generato da PrintIntestazione"
                                   "The print list is full: a report can hold at most 1000000 entries.");
    }

    // The next job starts afresh.
    BeginPrinting();
    EXPECT_EQ(PrintListCount, 0);
    PrintIntestazione();
    EXPECT_EQ(PrintListCount, 44);
}

TEST_F(Emitters, ResettingTheListDeletesTemporaryFilesAndClosesThePreview)
{
    const QDir work(PrintWorkFolder);
    // Only a name with both the "_$$_" prefix and the ".TMP" ending is deleted; the last two files
    // each have one of the two and must stay.
    for (const char *name : {"_$$_TEMP.TMP", "_$$_1.TMP", "keep.TMP", "_$$_x.txt"}) {
        QFile f(work.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    PrintIntestazione();
    QPointer<PrnPrv> preview(PrnPrv::existing());
    ASSERT_TRUE(preview);

    ResetPrintList();

    EXPECT_EQ(PrintListCount, 0);
    // The window stops being the existing one at once, but the object itself lives until its
    // deferred delete is delivered, which flushDeletes forces. The QPointer turns null only then.
    EXPECT_FALSE(PrnPrv::existing());
    flushDeletes();
    EXPECT_FALSE(preview);
    EXPECT_EQ(work.entryList(QDir::Files), (QStringList{"_$$_x.txt", "keep.TMP"}));
}

TEST_F(Emitters, SettingThePrinterUpTwiceIsLikeOnce)
{
    PrintIntestazione();
    // A changed margin and the 44 entries of the header give the set-up something to undo, so that
    // a call without effect would be noticed.
    PrintLeftMargin = 5.0f;
    SetPrinter();
    SetPrinter();
    EXPECT_EQ(PrintListCount, 0);
    EXPECT_FLOAT_EQ(PrintLeftMargin, 2.0f);
    EXPECT_FLOAT_EQ(PrintPageHeight, 29.7f);
    EXPECT_FLOAT_EQ(PrintPreviewScale, 1.0f);
    ASSERT_TRUE(PrnPrv::existing());
    EXPECT_EQ(PrnPrv::existing()->zVal()->currentText(), "100");
    // The surface is measured in page units, 16839.9 for A4; the tolerance covers the rounding of
    // 29.7 to a float.
    EXPECT_NEAR(PrnPrv::existing()->Prv()->scaleHeight(), 29.7 * 567, 1e-3);
}
