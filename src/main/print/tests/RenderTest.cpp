// The preview renderer: what lands on the page surface for a list, read from
// the surface's record of what it drew rather than from its pixels.
#include "PrintFixture.h"
#include "print/PrintSurface.h"
#include "print/PrnPrv.h"
#include "ProgramLocale.h"

#include <LocaleNumber.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>

namespace {

// Each test follows the same order: fill the list with add() and text(), call RebuildPageList(),
// draw with show(), then read what was drawn from the surface's items.
class Render : public PrintJob
{
protected:
    static void add(const QStringList &list)
    {
        for (const QString &e : list)
            AppendPrintEntry(e);
    }
    // A text item at page units (x, y).
    static void text(const QString &t, const QString &x = "567", const QString &y = "567",
                     const QString &size = "8")
    {
        // Sets every font entry before the position and the text, because entries take effect in
        // list order and a text is drawn with the settings in force when it is reached.
        add({"#fontname", "Arial", "#fontsize", size, "#fontbold", "0", "#fontitalic", "0", "#fontunderline",
             "0", "#y", y, "#x", x, "#txt_l", t});
    }
    // The page counts from 1 and the combo box from 0. MostraPagina() is called as well because a
    // combo box sends no change signal for an index it already has, so the page would not be
    // redrawn.
    static void show(int page)
    {
        PrnPrv *w = PrnPrv::instance();
        w->ePag()->setCurrentIndex(page - 1);
        w->MostraPagina();
    }
    static PrintSurface *surface() { return PrnPrv::instance()->Prv(); }
    // Returns copies, in the order they were drawn, so a result stays valid after the next drawing
    // replaces the surface's record.
    static QList<PrintSurface::Item> drawn(PrintSurface::Item::Kind kind)
    {
        QList<PrintSurface::Item> out;
        for (const PrintSurface::Item &i : surface()->items())
            if (i.kind == kind)
                out.append(i);
        return out;
    }
};

} // namespace

TEST_F(Render, OnlyTheWantedPageIsDrawn)
{
    add({"#startpage"});
    text("one");
    add({"#endpage", "#startpage", "#fontsize", "20", "#fontbold", "1"});
    text("two", "567", "567", "14");
    add({"#endpage", "#startpage", "#x", "100", "#y", "200", "#txt_l", "three", "#endpage"});
    RebuildPageList();

    // Page 3 is drawn before page 2, so each result has to come from that page alone and not from
    // what an earlier drawing left on the surface.
    show(3);
    EXPECT_EQ(surface()->texts(), QStringList{"three"});
    const PrintSurface::Item t = drawn(PrintSurface::Item::Text).front();
    EXPECT_NE(t.fontPoints, 20) << "a font entry of page 2 has no effect on page 3";
    EXPECT_FALSE(t.font.bold());
    EXPECT_EQ(t.rect.topLeft(), QPointF(100, 200));

    show(2);
    EXPECT_EQ(surface()->texts(), QStringList{"two"});
    EXPECT_EQ(drawn(PrintSurface::Item::Text).front().fontPoints, 14);

    // A page beyond the last draws an empty page.
    PrnPrv::instance()->ePag()->addItem(QStringLiteral("7"));
    // Index 3 can be selected only because of the item added above: a combo box given an index
    // past its last item ends up with no selection. The list itself still has three pages.
    show(4);
    EXPECT_TRUE(surface()->items().isEmpty());
}

TEST_F(Render, ArgumentsAreStepsNotKeywords)
{
    add({"#startpage"});
    text("#startpage");
    // The first "#endpage" is the text of "#txt_r" and the second one closes the page. Matching
    // every entry against the keywords would open a page inside page 1 and lose its second text.
    // "stray" is no keyword and is stepped over.
    add({"stray", "#txt_r", "#endpage", "#endpage", "#startpage"});
    text("second");
    add({"#endpage"});
    RebuildPageList();

    show(1);
    EXPECT_EQ(surface()->texts(), (QStringList{"#startpage", "#endpage"}));
    show(2);
    EXPECT_EQ(surface()->texts(), QStringList{"second"});
}

TEST_F(Render, LinesBoxesAndFills)
{
    // "#line" takes two corners, a colour and a shape. Colours hold red in the lowest byte: 65280
    // is 0xFF00, full green, and 255 is full red.
    add({"#startpage",
         "#line", "10", "20", "30", "40", "", "",                 // a plain line
         "#fill", "0", "#color", "65280",                          // solid green fill
         "#line", "100", "100", "200", "150", "", "B",            // framed box with that fill
         "#fill", "1,5", "#line", "300", "300", "400", "350", "", "B",  // 1,5 reads 1: transparent
         "#line", "500", "500", "600", "550", "255", "B",         // a colour: solid red, not framed
         "#x", "85,05", "#y", "10", "#txt_l", "comma",
         "#endpage"});
    RebuildPageList();
    show(1);

    // Only the entry without colour and shape counts as a line. Its rect holds the two end points,
    // (10, 20) and (30, 40).
    const auto lines = drawn(PrintSurface::Item::Line);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].rect, QRectF(QPointF(10, 20), QPointF(30, 40)));

    const auto boxes = drawn(PrintSurface::Item::Box);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].brush.style(), Qt::SolidPattern);
    EXPECT_EQ(boxes[0].brush.color(), QColor(0, 255, 0));
    // The green set earlier still stands here. The fill style alone makes the box transparent.
    EXPECT_EQ(boxes[1].brush.style(), Qt::NoBrush);

    // The transparent fill style is still in force for this entry, yet it comes out solid: a
    // colour given in "#line" itself decides the fill and makes the item a FilledBox.
    const auto filled = drawn(PrintSurface::Item::FilledBox);
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled[0].brush.color(), QColor(255, 0, 0));
    EXPECT_EQ(filled[0].rect, QRectF(QPointF(500, 500), QPointF(600, 550)));

    const auto texts = drawn(PrintSurface::Item::Text);
    ASSERT_EQ(texts.size(), 1);
    // A position keeps the fraction after its comma, unlike the fill style "1,5" above, which is
    // cut to 1.
    EXPECT_DOUBLE_EQ(texts[0].rect.left(), 85.05);
}

TEST_F(Render, RightAlignedTextEndsAtItsPoint)
{
    add({"#startpage"});
    add({"#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#fontitalic", "0", "#fontunderline", "0",
         "#y", "85.05", "#x", "10886.4", "#txt_r", "www.example", "#endpage"});
    RebuildPageList();
    show(1);
    const PrintSurface::Item t = drawn(PrintSurface::Item::Text).front();
    // For "#txt_r" the x value is the right edge. The left edge depends on the font's metrics, so
    // it is not checked.
    EXPECT_NEAR(t.rect.right(), 10886.4, 1e-6);
}

TEST_F(Render, TextKeepsItsSizeRelativeToThePageAtEveryZoom)
{
    add({"#startpage"});
    text("eight points");
    add({"#endpage"});
    RebuildPageList();
    PrnPrv *w = PrnPrv::instance();

    struct Row { int zoomIndex; double points; };
    // The text is 8 points, so the rows stand for 50, 100 and 200 %. The pixel size stays at 8
    // points times 20 page units, 160, because it is measured on the page and not on the screen.
    for (const Row &r : {Row{1, 4.0}, Row{3, 8.0}, Row{7, 16.0}}) {
        w->zVal()->setCurrentIndex(r.zoomIndex);  // draws through the zoom handler
        const PrintSurface::Item t = drawn(PrintSurface::Item::Text).front();
        EXPECT_DOUBLE_EQ(t.fontPoints, r.points) << "zoom " << w->zVal()->currentText().toStdString();
        EXPECT_EQ(t.font.pixelSize(), 160) << "the same size in page units";
    }
}

TEST_F(Render, PicturesFromFilesAndMissingFiles)
{
    const QString file = m_dir.filePath(QStringLiteral("logo.png"));
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(file));

    // "#img" takes a path, then left, top, width and height, where "#line" takes two corners. The
    // missing file comes second so that a picture kept from the first entry would show up as an
    // extra item.
    add({"#startpage", "#img", file, "100", "200", "800", "400",
         "#img", m_dir.filePath(QStringLiteral("missing.png")), "1000", "1000", "10", "10", "#endpage"});
    RebuildPageList();
    show(1);
    const auto pictures = drawn(PrintSurface::Item::Picture);
    ASSERT_EQ(pictures.size(), 1) << "a missing file draws nothing, not the earlier picture";
    EXPECT_EQ(pictures[0].rect, QRectF(100, 200, 800, 400));
    EXPECT_EQ(pictures[0].picture.size(), QSize(8, 4));
    EXPECT_FALSE(PrintFileExists(QString()));
}

TEST_F(Render, ScrollBarsFollowTheSurface)
{
    // An empty page is enough, as the scroll range comes from the page size, the zoom and the
    // window size, not from the items.
    add({"#startpage", "#endpage"});
    RebuildPageList();
    PrnPrv *w = PrnPrv::instance();
    w->resize(600, 500);
    show(1);

    // A4 at 100 % is taller and wider than this viewport.
    const QScrollBar *h = w->hBar();
    EXPECT_GT(h->maximum(), 0);
    EXPECT_EQ(h->singleStep(), 20);

    // At 25 % the page is narrower than the bar: nothing to scroll.
    w->zVal()->setCurrentIndex(0);
    EXPECT_EQ(h->maximum(), 0);
    EXPECT_EQ(h->minimum(), 0);
}

TEST_F(Render, ParsingNumbersOfTheList)
{
    struct Row { const char *text; double value; };
    // Comma and point both mark the decimals, and reading stops at the first character that cannot
    // continue the number: "1.2.3" gives 1.2 and "7cm" gives 7. A text with no number at its start
    // gives 0.
    const Row rows[] = {{"85.05", 85.05}, {"85,05", 85.05}, {" -12.5", -12.5}, {"1E3", 1000},
                        {"7cm", 7},       {"", 0},          {"abc", 0},        {"1.2.3", 1.2}};
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(ParsePrintNumber(QLatin1String(r.text)), r.value) << r.text;
}

// A report laid out under any locale is drawn where its emitters put it: the
// list's numbers carry ASCII digits, and the renderer reads them back.
TEST_F(Render, AReportLandsWhereItsEmittersPutItInEveryLocale)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(testenv::localeLabel(lang).constData());
        // Stays in force to the end of the pass, so the list is both written and read back under
        // the same locale.
        testenv::ProgramLocale locale(lang);
        BeginPrinting();
        PrintFontName = ReportFontName;
        PrintFontSize = ReportFontSize;
        PrintTextLeft(QStringLiteral("first"), 2.5f, 3.25f);
        // Positions are given in centimetres at 567 page units each: 2.0 becomes 1134, 5.0 becomes
        // 2835 and 6.5 becomes 3685.5, the corners expected below.
        PrintRectangle(2.0f, 5.0f, 10.0f, 6.5f, 0xE0E0E0, 0);
        PrintFrameBox(2.0f, 8.0f, 10.0f, 9.0f);
        EndPrinting();
        // The coordinates: those of "#x", "#y" and the corners of "#line".
        QString foreign;
        // The list counts from 1, so PrintListCount is itself a valid index.
        for (qint32 i = 1; i <= PrintListCount; ++i) {
            const QString &keyword = PrintList.at(i);
            const int numbers = keyword == QLatin1String("#line") ? 4 : keyword == QLatin1String("#x") || keyword == QLatin1String("#y") ? 1 : 0;
            for (int k = 1; k <= numbers && i + k <= PrintListCount; ++k) {
                const QString &n = PrintList.at(i + k);
                // Anything beyond ASCII counts, so a foreign decimal separator or minus is caught
                // as well as a foreign digit.
                if (std::any_of(n.begin(), n.end(), [](QChar c) { return c.unicode() > 127; }))
                    foreign = n;
            }
        }
        EXPECT_TRUE(foreign.isEmpty()) << foreign.toStdString();
        show(1);
        const auto texts = drawn(PrintSurface::Item::Text);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_NEAR(texts[0].rect.left(), 2.5 * 567, 0.01);
        EXPECT_NEAR(texts[0].rect.top(), 3.25 * 567, 0.01);
        const auto boxes = drawn(PrintSurface::Item::Box);
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0].rect, QRectF(QPointF(1134, 2835), QPointF(5670, 3685.5)));
        EXPECT_EQ(boxes[0].brush.color(), QColor(0xE0, 0xE0, 0xE0));
        EXPECT_EQ(boxes[1].rect, QRectF(QPointF(1134, 4536), QPointF(5670, 5103)));
    }
}

namespace {

// The rows of ink in the image between two columns: the first and the last
// (-1, -1 when there is none).
std::pair<int, int> inkRows(const QImage &image, int fromX, int toX)
{
    // top is set once, at the first row with ink, while bottom moves on with each further one.
    // Columns run from fromX up to but not including toX and are cut to the image.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x) {
            // Grey runs from 0 for black to 255 for white, so the pale pixels at the smoothed edge
            // of a letter do not count as ink. One dark pixel settles the row.
            if (qGray(image.pixel(x, y)) < 160) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

} // namespace

// Lines of a sheet one line height apart stay clear of each other whatever
// digits the locale writes: Myanmar digits come from another font than the
// page's, one that draws them taller and deeper than its Latin. Each line
// stands in its own columns, so that the ink of each is told apart on the
// preview as it is drawn.
TEST_F(Render, LinesOfDigitsInEveryDigitSystemStayClearOfEachOther)
{
    QStringList missing;
    for (const char *lang : {"C", "ar_EG.UTF-8", "mr_IN.UTF-8", "my_MM.UTF-8"}) {
        const QByteArray label = testenv::localeLabel(lang);
        SCOPED_TRACE(label.constData());
        if (label == "my_MM" && QFontDatabase::families(QFontDatabase::Myanmar).isEmpty()) {
            missing.append(QString::fromLatin1(label));
            continue;
        }
        testenv::ProgramLocale locale(lang);
        ResetPrintList();
        BeginPrinting();
        PrintFontName = ReportFontName;
        PrintFontSize = ReportFontSize;
        const auto n = [](qint64 v) { return platform::localeWhole(v); };
        // Without this check a locale that fell back to ASCII digits would pass without testing
        // its own.
        if (label != "C") {
            ASSERT_NE(n(2), QStringLiteral("2")) << "the locale's own digits";
        }
        const QStringList lines{"ID: " + n(2) + "  Channels: " + n(2), QStringLiteral("Ch1: OFF"),
                                "Q: " + platform::localeNumber(1.4), "Gain: " + n(-8) + " dB"};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The lines start at 1, 6, 11 and 16 cm, each one line height below the one before, so
            // a column range holds the ink of a single line.
            PrintTextLeft(lines.at(i), 1.0f + 5.0f * static_cast<float>(i), PrintCurrentY);
            AdvanceLines(1, 0);
        }
        EndPrinting();
        PrnPrv *w = PrnPrv::instance();
        w->zVal()->setCurrentIndex(7);  // 200 %: a pixel is a fine measure
        show(1);
        const auto texts = drawn(PrintSurface::Item::Text);
        ASSERT_EQ(texts.size(), lines.size());
        const QImage page = surface()->grab().toImage();
        // Pixels per page unit, used to turn an item's rect into columns of the grabbed image.
        const double scale = surface()->width() / surface()->scaleWidth();
        std::pair<int, int> above{-1, -1};
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QRectF r = texts.at(i).rect;
            const auto ink = inkRows(page, int(std::floor(r.left() * scale)), int(std::ceil(r.right() * scale)) + 1);
            ASSERT_GE(ink.first, 0) << lines.at(i).toStdString() << " is drawn";
            if (i > 0) {
                // Strictly less: two lines with ink in the same pixel row already count as
                // touching.
                EXPECT_LT(above.second, ink.first)
                    << lines.at(i - 1).toStdString() << " reaches into " << lines.at(i).toStdString();
            }
            above = ink;
        }
    }
    // Skipping waits until the other locales have been checked, because it ends the test. A
    // failure found before still counts as a failure.
    if (!missing.isEmpty())
        GTEST_SKIP() << "no font here draws the digits of " << missing.join(' ').toStdString()
                     << " (fonts-sil-padauk carries one)";
}
