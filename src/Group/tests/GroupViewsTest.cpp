// The group control as the operator meets it: the status list's rows and
// cells, the tree and the list driven by mouse and keys, dragging items
// between groups, the network switches and the (hidden) group command panel.
#include "GroupAdministratorFixture.h"
#include "ProgramLocale.h"
#include "ShownTexts.h"
#include "GroupPictures.h"

#include <LocaleNumber.h>
#include <Screenshot.h>
#include <VexaSlider.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextLayout>
#include <QSignalSpy>
#include <cmath>
#include <tuple>

using namespace grouptest;

namespace {
// Strips the Unicode directional isolates U+2066 to U+2069, which are invisible but count as
// characters, so that a cell can be compared with plainly typed text. The text is taken by value,
// so the caller's string keeps its marks.
QString withoutIsolates(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    return text;
}
} // namespace
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Arena ─ Stage (G2) ─ Sub (A1)
//       │           └ Wings (G3) ─ Left (A5), Right (A6)
//       ├ Hall (G4) ─ Foyer (A8)
//       ├ Stage (G9), a second group of the same name
//       ├ Delay (A7)
//       └ Ghost (A-101), a placeholder
const QByteArray ViewsPlant =
    "[PLANT INFORMATIONS]\r\nPlantName=Arena\r\n[ITEMS NUMBER]\r\nItemsNumber=11\r\n"
    "[ITEM1]\r\nName=Arena\r\nReference=R\r\nParent=\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM2]\r\nName=Stage\r\nReference=G2\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM3]\r\nName=Sub\r\nReference=A1\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM4]\r\nName=Wings\r\nReference=G3\r\nParent=G2\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM5]\r\nName=Left\r\nReference=A5\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM6]\r\nName=Right\r\nReference=A6\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM7]\r\nName=Hall\r\nReference=G4\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM8]\r\nName=Foyer\r\nReference=A8\r\nParent=G4\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM9]\r\nName=Stage\r\nReference=G9\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM10]\r\nName=Delay\r\nReference=A7\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM11]\r\nName=Ghost\r\nReference=A-101\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n";

// Columns of the list (column 0 is the item itself).
enum Col {
    // Id starts at 1 and the rest count on from it, so Load1 is 14 and Task is 20. The order has
    // to match the columns of the real list, and the textCells table further down is indexed by
    // the same numbers.
    Id = 1, Channels, OnLineLamp, OnLamp, Ready, Temp, Prot, Mains, Solo, Ch1, Ch2, Ch3, Ch4, Load1, Load2, Idle1,
    Idle2, Parallel, Ip, Task
};

// A healthy two-channel amplifier that measures its load, learned at 8 ohms.
ItemStatus healthy()
{
    ItemStatus st;
    st.blnOnOff = st.blnReady = st.blnConnection = st.blnMains = true;
    st.intNumCanali = 2;
    st.intTemperature = 55;
    // Both channels read 8.3 against a learned 8. With the 20 percent set below, the window runs
    // from 6.4 to 9.6, so a healthy amplifier sits inside it and its load cells are not red.
    st.sngLoadCh1 = st.sngLoadCh2 = 8.3f;
    st.sngAverageLoadCh1 = st.sngAverageLoadCh2 = 8;
    st.sngPercentageLoad = 20;
    st.strModelDesc = QStringLiteral("R2 DSP");
    st.blnCanZ = true;
    st.blnIdle = true;
    st.blnShowSolo = st.blnShowMains = true;
    return st;
}

// Adds to the base fixture the helpers that turn rows, cells and nodes into strings and points.
// The tests act through the mouse, the keys or the host's calls, then compare these strings and
// the recorded events.
class GroupViewsTest : public GroupAdministratorTest
{
protected:
    // Clears the recorded events after loading, so that a test sees just what its own actions
    // raise.
    void loadPlant()
    {
        loadText(ViewsPlant);
        events.clear();
    }

    // The tag is the item's reference in the plant text, such as "A7" or "G2". Rows exist just for
    // the items the list shows at that moment, so the text and lamp helpers below allow for a
    // missing one.
    StatusList::Item *row(const QString &tag) const { return w->ListView1->itemByTag(tag); }

    // A lamp cell as "picture tooltip", a text cell as its text.
    QString lamp(const QString &tag, int column) const
    {
        StatusList::Item *item = row(tag);
        // A cell without picture and tooltip reads "-1 ", with the space kept, and the
        // expectations spell it that way. A missing row gives "no row", so the comparison fails
        // with a readable message instead of using a null item.
        return item ? QStringLiteral("%1 %2").arg(StatusList::picture(item, column)).arg(item->toolTip(column))
                    : QStringLiteral("no row");
    }
    QString text(const QString &tag, int column) const
    {
        StatusList::Item *item = row(tag);
        return item ? item->text(column) : QStringLiteral("no row");
    }
    // Matches pure red exactly; another shade counts as not red. The row must be in the list when
    // this is asked.
    bool red(const QString &tag, int column) const { return StatusList::colour(row(tag), column) == QColor(255, 0, 0); }

    // Runs the refresh pass the way the host gets it: a request, a second later.
    void refresh()
    {
        // The request just starts the wait and the drawing happens when the timer fires. A full
        // 1000 ms is needed: at 999 ms the old pictures are still there, as a later test checks.
        w->RefreshList();
        clock.advance(1000);
    }

    // Points inside a node or a row (in the name column), in viewport coordinates.
    QPoint nodePoint(const QString &key) const
    {
        GroupTree::Node *node = w->tv1->nodeByKey(key);
        // EXPECT rather than ASSERT, because an ASSERT in a function that returns a value does not
        // compile. The test goes on, so the null node is caught again below and gives a null
        // point.
        EXPECT_NE(node, nullptr) << key.toStdString();
        return node ? w->tv1->visualItemRect(node).center() : QPoint();
    }
    QPoint rowPoint(const QString &tag) const
    {
        StatusList::Item *item = row(tag);
        EXPECT_NE(item, nullptr) << tag.toStdString();
        const QRect r = item ? w->ListView1->visualItemRect(item) : QRect();
        // Measured from the row's left edge, because the middle of a wide row could fall in a
        // column other than the name.
        return QPoint(r.left() + 40, r.center().y());
    }
    QWidget *treePort() const { return w->tv1->viewport(); }
    QWidget *listPort() const { return w->ListView1->viewport(); }

    void click(QWidget *port, const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(port, b, {}, p);
    }
    // As a person double-clicks: a click, then the second press and its release.
    void doubleClick(QWidget *port, const QPoint &p)
    {
        // The leading click raises its own events before the double click does, so callers look
        // for the events they want in the list or filter out the others.
        QTest::mouseClick(port, Qt::LeftButton, {}, p);
        QTest::mouseDClick(port, Qt::LeftButton, {}, p);
        QTest::mouseRelease(port, Qt::LeftButton, {}, p);
    }
    // Presses in one view and releases over a point of another (or the same)
    // view: the view pressed keeps the mouse until the release, as it does
    // under a real pointer.
    void drag(QWidget *fromPort, const QPoint &from, QWidget *toPort, const QPoint &to)
    {
        QTest::mousePress(fromPort, Qt::LeftButton, {}, from);
        // The target goes through global coordinates into those of the pressed view, because every
        // move and the release are sent to that view. The result may lie outside its rectangle,
        // which is what a drag to the other view looks like to it.
        const QPoint target = fromPort->mapFromGlobal(toPort->mapToGlobal(to));
        // The pointer travels in stages so that the view sees a movement before the release. From
        // (10, 20) to (110, 220) it passes (16, 26), then (60, 120), then the target.
        QTest::mouseMove(fromPort, from + QPoint(6, 6));
        QTest::mouseMove(fromPort, from + (target - from) / 2);
        QTest::mouseMove(fromPort, target);
        QTest::mouseRelease(fromPort, Qt::LeftButton, {}, target);
    }

    // Reads the parent from the structure's records, not from the tree, so that a test can compare
    // the two. The key must exist, since at() needs a valid index.
    QString parentOf(const QString &key) const { return w->SystemStructure().at(w->FindIndex(key)).strParent; }
};

// ---------------------------------------------------------------------------
// Status list

TEST_F(GroupViewsTest, LoadCellsReadAsTheLoadAndItsLearnedWindowSay)
{
    // Fixes the locale until the test ends, so that the expected texts can be written with plain
    // digits and a decimal point.
    testenv::ProgramLocale locale("C");
    loadPlant();
    struct Case
    {
        // The three switches come before the numbers: off line, not connected or unable to
        // measure, the cell gives a word instead of a value, even when the load is an ordinary
        // 8.3.
        bool online, connected, canMeasure;
        float load, average;
        const char *text;
        bool red;
    };
    // The window is 20 percent either side of the average: 8 gives 9.6 to 6.4 and 20 gives 24 to
    // 16. An average of 30 reads "High Z - 20" instead. A load above 20 reads "High Z", but turns
    // red only when it lies outside its window: 25 is red against 8 and not against 30. Some of
    // the texts end in a space, which is part of what is compared.
    const Case cases[] = {
        {true, true, true, 655.35f, 655.35f, "Unknown (Learning)", false},
        {true, true, true, 12.3f, 8, "12.3 (9.6 - 6.4)", true},
        {true, true, true, 25, 8, "High Z (9.6 - 6.4)", true},
        {true, true, true, 8.3f, 8, "8.3 (9.6 - 6.4)", false},
        {true, true, true, 8.25f, 8, "8.2 (9.6 - 6.4)", false}, // halfway goes to the even digit
        {true, true, true, 25, 30, "High Z (High Z - 20)", false},
        {true, true, true, 20, 30, "20 (High Z - 20)", false}, // at the threshold: the number
        {true, true, true, 16, 20, "16 (24 - 16)", false},
        {true, true, true, 655.34f, 8, "Not available (9.6 - 6.4)", true},
        {true, true, true, 655.34f, 655.34f, "Not available ", false},
        {true, false, true, 8.3f, 8, "Unknown", false},
        {true, true, false, 8.3f, 8, "Not available ", false},
        {false, true, true, 8.3f, 8, "Unknown ", false},
    };
    // All cases reuse the same row, so they also check that a colour is taken back: the third case
    // leaves the cell red and the fourth, at 8.3, must clear it.
    for (const Case &c : cases) {
        w->setOnLine(c.online);
        ItemStatus st = healthy();
        st.blnConnection = c.connected;
        st.blnCanZ = c.canMeasure;
        st.sngLoadCh1 = c.load;
        st.sngAverageLoadCh1 = c.average;
        // The second channel stays in its learning state through all the cases, so a text or
        // colour leaking over from the first channel would show.
        st.sngLoadCh2 = st.sngAverageLoadCh2 = 655.35f;
        w->SetItemStatus(7, st);
        refresh();
        const QString what = QStringLiteral("load %1 average %2 online %3").arg(c.load).arg(c.average).arg(c.online);
        EXPECT_EQ(text("A7", Load1), c.text) << what.toStdString();
        EXPECT_EQ(red("A7", Load1), c.red) << what.toStdString();
        // The second channel has a window of its own.
        if (c.online && c.connected && c.canMeasure) {
            // Skipped for the last three cases, where being off line, not connected or unable to
            // measure takes the place of the learning text.
            EXPECT_EQ(text("A7", Load2), "Unknown (Learning)") << what.toStdString();
        }
    }
}

TEST_F(GroupViewsTest, LoadTextsUseTheUsersDigitsAndDecimalSeparator)
{
    loadPlant();
    // The first channel reads 12.3 against a learned 8 and the second 8.3 against a learned 30, so
    // between them the rows cover a window with two numbers and one with a word in it. The words
    // "High Z" are the same in both languages.
    const struct { const char *lang; const char *load1; const char *load2; } rows[] = {
        {"de_DE.UTF-8", "12,3 (9,6 - 6,4)", "8,3 (High Z - 20)"},
        {"ar_EG.UTF-8", "١٢٫٣ (٩٫٦ - ٦٫٤)",
         "٨٫٣ (High Z - ٢٠)"},
    };
    for (const auto &r : rows) {
        // The locale is set before the status and the refresh, because the texts are made while
        // the pass runs. It is put back at the end of each turn of the loop.
        testenv::ProgramLocale locale(r.lang);
        w->setOnLine(true);
        ItemStatus st = healthy();
        st.sngLoadCh1 = 12.3f;
        st.sngAverageLoadCh2 = 30;
        w->SetItemStatus(7, st);
        refresh();
        // The marks that keep the order of the parts (below) aside.
        EXPECT_EQ(withoutIsolates(text("A7", Load1)), QString::fromUtf8(r.load1)) << r.lang;
        EXPECT_EQ(withoutIsolates(text("A7", Load2)), QString::fromUtf8(r.load2)) << r.lang;
    }
}

// Under Arabic-Indic digits a load cell still reads as under C: the reading,
// then its learned window from the top down. The digits' own direction would
// otherwise draw "٨٫١ (٨٫٦ - ٦٫٧)" as "(٦٫٧ - ٨٫٦) ٨٫١". And the row's
// numbers, id and temperature included, share the locale's digits.
TEST_F(GroupViewsTest, LoadCellsKeepTheirOrderAndRowsOneDigitSystemUnderOtherDigits)
{
    loadPlant();
    // The C locale comes last as the plain case: the same order must hold there, where the digits
    // have no direction of their own to disturb it.
    for (const char *lang : {"ar_EG.UTF-8", "fa_IR.UTF-8", "C"}) {
        SCOPED_TRACE(lang);
        testenv::ProgramLocale locale(lang);
        w->setOnLine(true);
        ItemStatus st = healthy();
        st.sngLoadCh1 = 8.1f;
        st.sngAverageLoadCh1 = 7.7f;
        w->SetItemStatus(7, st);
        refresh();
        const Albero &a = w->SystemStructure().at(w->FindIndex(QStringLiteral("A7")));
        const QString cell = text("A7", Load1);
        // The pieces in reading order, with the bounds taken from the record and rounded as the
        // cell rounds them. A bound of 9.24 becomes 92 and then 9.2; a half goes to the even
        // digit, which is why nearbyint is used here.
        const QStringList parts = {platform::localeNumber(8.1), QStringLiteral("("),
                                   platform::localeNumber(std::nearbyint(a.sngMaxLoad1 * 10) / 10.0),
                                   QStringLiteral("-"),
                                   platform::localeNumber(std::nearbyint(a.sngMinLoad1 * 10) / 10.0),
                                   QStringLiteral(")")};
        // The order of the two bounds means something only if they differ, so the test stops here
        // when they do not.
        ASSERT_GT(a.sngMaxLoad1, a.sngMinLoad1);
        // Laid out as the list draws a cell: left to right.
        QTextLayout layout(cell, w->ListView1->font());
        QTextOption option;
        // The base direction is set by hand; left to itself the layout could choose one from the
        // text and the measured positions would not be those of the list.
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // The search moves on past each part found, so a bound that repeats earlier digits is not
        // matched twice. Direction marks between the parts are simply stepped over.
        qsizetype from = 0;
        // Starts below zero so that a first part drawn at exactly 0 still counts as being to the
        // right of it.
        qreal last = -1;
        for (const QString &part : parts) {
            const qsizetype at = cell.indexOf(part, from);
            ASSERT_GE(at, 0) << part.toStdString() << " in " << cell.toStdString();
            // The index is a place in the string, while cursorToX tells where that place is drawn.
            // In text of mixed direction the two can run opposite ways, and the check is that x
            // grows with the index.
            const qreal x = line.cursorToX(int(at));
            EXPECT_GT(x, last) << part.toStdString() << " drawn left of the part before it in " << cell.toStdString();
            last = x;
            from = at + part.size();
        }
        // Every number of the row in one system, the locale's.
        QList<testenv::ShownText> texts;
        // Every column goes in, with its number as the label, so a failure can name the cell that
        // used other digits.
        for (int c = 0; c < w->ListView1->columnCount(); ++c)
            texts.append({QString::number(c), text("A7", c)});
        const auto systems = testenv::digitSystems(texts);
        // Expects exactly one digit system, named by its zero. A single cell left in plain digits
        // under an Arabic locale would add a second key and fail.
        EXPECT_EQ(systems.keys(), QList<QChar>({QLocale().zeroDigit().at(0)})) << testenv::describe(systems).toStdString();
    }
}

TEST_F(GroupViewsTest, AnAmplifierRowShowsItsStateOnLineAndOffLine)
{
    loadPlant();
    ItemStatus st = healthy();
    // One channel of each pair is given a signal and an idle state, so a mix-up between the first
    // and the second would show in the cells.
    st.blnIdleCh1 = true;
    st.blnEnableParallel = true;
    st.blnChPres[0] = true;
    st.blnEthernet = true;
    st.strIpAddress = "127.0.0.7";
    w->SetItemStatus(7, st);
    w->SetScheduledAmp(7, "Mon 08:00", "");
    w->setActiveSolo(7);
    w->setOnLine(true);
    refresh();

    // The same status is read twice, on line and off line, so each column states what it shows in
    // both. A column with two equal texts must not change when the line goes down.
    struct Cell { int column; const char *online; const char *offline; };
    // Off line, the lamps for ready, mains, signal and idle and the temperature fall back, while
    // power, protection, solo, the parallel port, the address and the schedule stay. Channels 3
    // and 4 do not exist on a two-channel model and have no picture. The load columns are left to
    // the tests above.
    const Cell cells[] = {
        {Id, "07", "07"},
        {Channels, "2", "2"},
        {OnLineLamp, "12 The Amp. is connected", "14 The Amp. is not connected"},
        {OnLamp, "12 The Amp. is On", "12 The Amp. is On"},
        {Ready, "12 The Amp. is Ready", "14 Amp. is not Ready"},
        {Temp, "55°C", "-"},
        {Prot, "13 Amp. Ok", "13 Amp. Ok"},
        {Mains, "12 Mains present", "14 Mains not present"},
        {Solo, "12 The Amp. is in SOLO mode", "12 The Amp. is in SOLO mode"},
        {Ch1, "12 Signal present on ch1", "14 Signal is not present on ch1"},
        {Ch2, "14 Signal is not present on ch2", "14 Signal is not present on ch2"},
        {Ch3, "-1 ", "-1 "},
        {Ch4, "-1 ", "-1 "},
        {Idle1, "12 The Amp.'s ch1 is idle", "14 The Amp.'s ch1 is not idle"},
        {Idle2, "14 The Amp.'s ch2 is not idle", "14 The Amp.'s ch2 is not idle"},
        {Parallel, "12 Parallel port alert is enabled", "12 Parallel port alert is enabled"},
        {Ip, "127.0.0.7", "127.0.0.7"},
        {Task, "Next On: Mon 08:00   ", "Next On: Mon 08:00   "},
    };
    // One flag for each column from 0 to Task, 21 in all, telling whether the cell is read as text
    // or as a lamp. A new column in the enum needs a flag at the same place here, or the later
    // cells are read the wrong way.
    const bool textCells[] = {false, true, true, false, false, false, true, false, false, false,
                              false, false, false, false, true, true, false, false, false, true, true};
    auto check = [&](bool online) {
        for (const Cell &c : cells) {
            const QString got = textCells[c.column] ? text("A7", c.column) : lamp("A7", c.column);
            // The id, the channels and the temperature are numbers the list
            // shows in the locale's digits.
            const QString want = QString::fromUtf8(online ? c.online : c.offline);
            // Only these three are turned into the locale's digits. The address and the schedule
            // are expected as they were given, whatever the locale.
            const bool number = c.column == Id || c.column == Channels || c.column == Temp;
            EXPECT_EQ(got, number ? platform::localeDigits(want) : want)
                << "column " << c.column << (online ? " on" : " off");
        }
    };
    check(true);
    EXPECT_EQ(row("A7")->toolTip(Channels), platform::localeDigits(u"The amplifier has 2 channels"));
    EXPECT_EQ(row("A7")->toolTip(0), "Model: R2 DSP");
    EXPECT_EQ(StatusList::smallPicture(row("A7")), Pic::AmpOnline);
    EXPECT_EQ(GroupTree::image(w->tv1->nodeByKey("A7")), Pic::AmpOnline);

    // The status is not sent again: the refresh alone has to draw the other state from what is
    // already stored.
    w->setOnLine(false);
    refresh();
    check(false);
    EXPECT_EQ(StatusList::smallPicture(row("A7")), Pic::AmpOffline);
    EXPECT_EQ(GroupTree::image(w->tv1->nodeByKey("A7")), Pic::AmpOffline);

    // Temperatures: nothing below 1, red from 70 (on line).
    w->setOnLine(true);
    // The values sit on the edges: 69 is shown and not red, 70 is red, and 0 reads as a dash.
    for (const auto &[temp, shown, hot] : {std::tuple{0, "-", false}, std::tuple{69, "69°C", false},
                                           std::tuple{70, "70°C", true}}) {
        st.intTemperature = static_cast<qint16>(temp);
        w->SetItemStatus(7, st);
        refresh();
        EXPECT_EQ(text("A7", Temp), platform::localeDigits(QString::fromUtf8(shown))) << temp;
        EXPECT_EQ(red("A7", Temp), hot) << temp;
    }
    // A preset recalled names the row; a protection problem lights red.
    w->SetItemPreset(7, "Concert");
    // True means trouble in this flag, in spite of its name: the cell goes from "13 Amp. Ok" to
    // "11 Amp. Problem".
    w->SetItemOk(7, true);
    refresh();
    EXPECT_EQ(row("A7")->toolTip(0), "Concert");
    EXPECT_EQ(lamp("A7", Prot), "11 Amp. Problem");
}

TEST_F(GroupViewsTest, TheRowPictureStandsForTheAmplifiersOverallState)
{
    loadPlant();
    struct Case { bool alert, mismatch, connected, online; int picture; };
    // The order of precedence shows in the cases. A mismatch on a connected amplifier wins even
    // over an alert and even off line. An alert without a mismatch wins over the connection and
    // the line. What remains is on line only when both the amplifier is connected and the line is
    // up; the third case, alert and mismatch without a connection, is off line.
    const Case cases[] = {
        {true, false, true, true, Pic::AmpAlert},   {true, false, false, false, Pic::AmpAlert},
        {true, true, false, true, Pic::AmpOffline}, {true, true, true, true, Pic::AmpMismatch},
        {false, true, true, false, Pic::AmpMismatch}, {false, false, true, true, Pic::AmpOnline},
        {false, false, true, false, Pic::AmpOffline}, {false, false, false, true, Pic::AmpOffline},
    };
    for (const Case &c : cases) {
        ItemStatus st = healthy();
        st.blnConnection = c.connected;
        st.blnMismatch = c.mismatch;
        w->SetItemStatus(7, st);
        // The alert is kept apart from the status record, so it is set in each case, false
        // included; otherwise the one from the case before would stay on the row.
        w->SetAlertOnItem(7, c.alert);
        w->setOnLine(c.online);
        refresh();
        EXPECT_EQ(StatusList::smallPicture(row("A7")), c.picture) << c.alert << c.mismatch << c.connected << c.online;
        // The name is red with the alert picture and not merely with the alert: in the third case
        // the alert is set but the picture is off line, so the name must not be red.
        EXPECT_EQ(red("A7", 0), c.picture == Pic::AmpAlert);
        EXPECT_EQ(GroupTree::image(w->tv1->nodeByKey("A7")), c.picture);
        EXPECT_TRUE(StatusList::isAmpItem(row("A7")));
    }
}

TEST_F(GroupViewsTest, ChannelCellsFollowTheModel)
{
    loadPlant();
    w->setOnLine(true);
    // Four channels show 3, 4, 1, 2: channel 1 muted lights the third cell.
    ItemStatus st = healthy();
    st.intNumCanali = 4;
    st.blnMute[0] = true;
    // Index 2 lights the first cell, because the cells show the records in the order 2, 3, 0, 1.
    // The tooltip counts by cell and says ch1.
    st.blnChPres[2] = true;
    w->SetItemStatus(7, st);
    // The second pass runs over an unchanged status. If the reordering were written back into the
    // stored record, it would be swapped again here and the lamps would move.
    for (int pass = 0; pass < 2; ++pass) {
        refresh();
        EXPECT_EQ(lamp("A7", Ch1), "12 Signal present on ch1");
        EXPECT_EQ(lamp("A7", Ch2), "14 Signal is not present on ch2");
        EXPECT_EQ(lamp("A7", Ch3), "28 Mute on ch3");
        EXPECT_EQ(lamp("A7", Ch4), "14 Signal is not present on ch4");
    }
    // One channel: only the first cell.
    st = healthy();
    // The row showed four channels a moment ago, so this also checks that the cells no longer in
    // use are emptied.
    st.intNumCanali = 1;
    w->SetItemStatus(7, st);
    refresh();
    EXPECT_EQ(lamp("A7", Ch2), "-1 ");
    EXPECT_EQ(lamp("A7", Ch3), "-1 ");
    // A model that cannot go idle: a new row leaves the idle cells empty, an
    // old one keeps what they showed.
    st.blnIdle = false;
    w->SetItemStatus(7, st);
    refresh();
    EXPECT_EQ(lamp("A7", Idle1), "14 The Amp.'s ch1 is not idle");
    w->SetItemStatus(-101, st);
    // Takes effect at once, with no need to advance the clock. The cell then reads "0 " and not
    // "-1 ": no picture was ever set in it, which differs from a picture taken away.
    w->ForceRedraw();
    EXPECT_EQ(lamp("A-101", Idle1), "0 ");
    // No mains and no solo shown for models without them.
    st.blnShowMains = st.blnShowSolo = false;
    // Both flags drop together on a row that had these lamps, so the refresh has to clear them.
    w->SetItemStatus(7, st);
    refresh();
    EXPECT_EQ(lamp("A7", Mains), "-1 ");
    EXPECT_EQ(lamp("A7", Solo), "-1 ");
}

TEST_F(GroupViewsTest, APlaceholderShowsTheIdItStandsFor)
{
    loadPlant();
    ItemStatus st = healthy();
    st.intOrId = 5;
    // The stored number 5 is padded to two digits and put in brackets, "[05]", in place of the
    // placeholder's own negative id. An ordinary amplifier shows its id without brackets.
    w->SetItemStatus(-101, st);
    refresh();
    EXPECT_EQ(text("A-101", Id), platform::localeDigits(u"[05]"));
    EXPECT_EQ(text("A7", Id), platform::localeDigits(u"07"));
}

TEST_F(GroupViewsTest, ARefreshWritesOnlyTheCellsThatChanged)
{
    loadPlant();
    w->setOnLine(true);
    for (qint16 id : {7, -101})
        w->SetItemStatus(id, healthy());
    // A first pass fills the cells, and the spy is made after it, so the count starts from a list
    // that is already up to date.
    refresh();
    QSignalSpy changes(w->ListView1->model(), &QAbstractItemModel::dataChanged);
    refresh();
    EXPECT_EQ(changes.count(), 0) << "nothing changed, nothing written";

    ItemStatus st = healthy();
    st.intTemperature = 61;
    w->SetItemStatus(7, st);
    refresh();
    // One changed value must give one signal. The test stops if the count is wrong, because the
    // next lines read the first signal's arguments.
    ASSERT_EQ(changes.count(), 1);
    const QModelIndex cell = changes.at(0).at(0).value<QModelIndex>();
    EXPECT_EQ(cell.column(), Temp);
    EXPECT_EQ(w->ListView1->itemFromIndex(cell), row("A7"));

    // A status stream keeps arriving, a request every 250 ms: still one
    // redraw a second, never put off for good.
    QSignalSpy passes(w->tmrRefresh, &platform::Timer::timeout);
    // Requests fall at 0, 250 and so on up to 2250 ms, and the clock ends at 2500. The first is
    // served at 1000; the request made then is served at 2000, and the next would be due at 3000,
    // so two passes are counted. If each request restarted the wait, there would be none.
    for (int n = 0; n < 10; ++n) {
        w->RefreshList();
        clock.advance(250);
    }
    EXPECT_EQ(passes.count(), 2);
}

TEST_F(GroupViewsTest, TheRefreshAlsoDrawsTreeNodesThatAreNotInTheList)
{
    loadPlant();
    w->setOnLine(true);
    w->SetItemStatus(8, healthy()); // Foyer is in Hall, the list shows the root
    w->RefreshList();
    // Stops one millisecond short to show that the request by itself draws nothing, then takes the
    // last step.
    clock.advance(999);
    EXPECT_EQ(GroupTree::image(w->tv1->nodeByKey("A8")), Pic::AmpOffline);
    clock.advance(1);
    EXPECT_EQ(GroupTree::image(w->tv1->nodeByKey("A8")), Pic::AmpOnline);
    EXPECT_EQ(GroupTree::selectedImage(w->tv1->nodeByKey("A8")), Pic::AmpOnline);
    // The group above the amplifier keeps its own picture; an amplifier coming on line does not
    // change it.
    EXPECT_EQ(GroupTree::image(w->tv1->nodeByKey("G4")), Pic::Group);
}

// ---------------------------------------------------------------------------
// Tree and list by mouse and keys

TEST_F(GroupViewsTest, ClicksOnTheTreeSelectAndFillTheList)
{
    loadPlant();
    // Clicking an amplifier fills the list with the group it belongs to, so its neighbour Right
    // appears as well. Clicking a group fills the list with that group's own items.
    click(treePort(), nodePoint("A5"));
    EXPECT_EQ(events, (QStringList{"MouseDown(1)", "ItemClick"}));
    EXPECT_EQ(w->IdSelected(), "5");
    EXPECT_FALSE(w->blnGroupSelected);
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Left", "Right"}));
    // The list's tag holds the tree number of the group it shows; later tests use it to find out
    // which group is on display.
    EXPECT_EQ(w->ListView1->Tag(), QString::number(w->tv1->indexOf(w->tv1->nodeByKey("G3"))));

    events.clear();
    click(treePort(), nodePoint("G4"));
    EXPECT_EQ(events, (QStringList{"MouseDown(1)", "ItemClick"}));
    EXPECT_EQ(w->IdSelected(), "");
    EXPECT_TRUE(w->blnGroupSelected);
    EXPECT_EQ(listTexts(w->ListView1), QStringList{"Foyer"});

    // The right button selects and tells the host, and is no click.
    events.clear();
    click(treePort(), nodePoint("A7"), Qt::RightButton);
    EXPECT_EQ(events, QStringList{"MouseDown(2)"});
    EXPECT_EQ(GroupTree::key(w->tv1->selectedNode()), "A7");
    EXPECT_FALSE(w->blnGroupSelected);

    // Empty space below the nodes: nothing selected, the host still hears of the press.
    w->tv1->nodeByKey("G2")->setExpanded(false);
    const QPoint empty(20, w->tv1->visualItemRect(w->tv1->nodeByKey("A-101")).bottom() + 6);
    ASSERT_LT(empty.y(), treePort()->height());
    events.clear();
    // Press and release are sent apart, so that the selection and the events can be checked while
    // the button is still down.
    QTest::mousePress(treePort(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(w->tv1->selectedNode(), nullptr);
    EXPECT_EQ(events, QStringList{"MouseDown(1)"});
    QTest::mouseRelease(treePort(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(w->IdSelected(), "");
}

TEST_F(GroupViewsTest, DoubleClicksOnTheTreeOpenAmplifiersAndGroups)
{
    loadPlant();
    struct Case { const char *key; QStringList raised; };
    // (A double click also opens or closes a node with children, as trees do.)
    const Case cases[] = {
        {"G4", {"GroupSelected(Hall)"}},
        {"A7", {"AmpSelected(7)"}},
        {"A-101", {"AmpSelected(-101)"}},
        {"R", {}},
    };
    for (const Case &c : cases) {
        doubleClick(treePort(), nodePoint(c.key));
        QStringList raised;
        // The clicks inside a double click raise MouseDown and ItemClick too, so just the two
        // kinds of opening event are compared.
        for (const QString &e : std::as_const(events))
            if (e.startsWith("AmpSelected") || e.startsWith("GroupSelected"))
                raised << e;
        EXPECT_EQ(raised, c.raised) << c.key;
        events.clear();
    }
}

TEST_F(GroupViewsTest, ClicksOnTheListSelectRowsAndOpenGroups)
{
    loadPlant();
    click(listPort(), rowPoint("A7"));
    EXPECT_EQ(events, (QStringList{"MouseDown(1)", "ItemClick"}));
    EXPECT_EQ(w->IdSelected(), "7");
    EXPECT_FALSE(w->blnGroupSelected);

    events.clear();
    click(listPort(), rowPoint("G4"));
    EXPECT_EQ(w->IdSelected(), "");
    EXPECT_TRUE(w->blnGroupSelected);

    // Empty space: the selection goes, and the host hears nothing of the press.
    events.clear();
    // The bottom edge of the view lies below the five rows of the root. Unlike the tree, the list
    // does not report such a press.
    QTest::mousePress(listPort(), Qt::LeftButton, {}, QPoint(20, listPort()->height() - 5));
    EXPECT_EQ(w->ListView1->selectedItem(), nullptr);
    EXPECT_FALSE(w->blnGroupSelected);
    EXPECT_TRUE(events.isEmpty());
    QTest::mouseRelease(listPort(), Qt::LeftButton, {}, QPoint(20, listPort()->height() - 5));

    // A group row opens the group in the list; the tree keeps its selection.
    click(treePort(), nodePoint("A7"));
    // Stage is closed first, so that finding it open afterwards proves that the double click on
    // the row opened it.
    w->tv1->nodeByKey("G2")->setExpanded(false);
    events.clear();
    doubleClick(listPort(), rowPoint("G2"));
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Sub", "Wings"}));
    EXPECT_TRUE(w->tv1->nodeByKey("G2")->isExpanded());
    EXPECT_EQ(GroupTree::key(w->tv1->selectedNode()), "A7");
    EXPECT_TRUE(w->blnGroupSelected);
    // No part of "Selected" may appear: opening a group from the list raises no GroupSelected,
    // while a double click on a group in the tree does.
    EXPECT_FALSE(events.join(',').contains("Selected"));

    events.clear();
    doubleClick(listPort(), rowPoint("A1"));
    EXPECT_TRUE(events.contains("AmpSelected(1)"));
    EXPECT_FALSE(w->blnGroupSelected);
}

TEST_F(GroupViewsTest, PressesOnTheBackgroundReachTheHost)
{
    // No plant is loaded, as the background answers without one. The picture and the widget's own
    // surface each report the press, with the button's number.
    QTest::mouseClick(w->Image1, Qt::RightButton, {}, QPoint(400, 10));
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(events, (QStringList{"MouseDown(2)", "MouseDown(1)"}));
}

TEST_F(GroupViewsTest, TheKeysMoveThroughTheTreeAndTheList)
{
    loadPlant();
    click(treePort(), nodePoint("R"));
    events.clear();
    // Going down from the root reaches Stage and fills the list with its items; going down once
    // more reaches Sub, whose group is the one already shown, so the list stays the same.
    QTest::keyClick(w->tv1, Qt::Key_Down);
    EXPECT_EQ(GroupTree::key(w->tv1->selectedNode()), "G2");
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Sub", "Wings"}));
    EXPECT_TRUE(w->blnGroupSelected);
    QTest::keyClick(w->tv1, Qt::Key_Down);
    EXPECT_EQ(w->IdSelected(), "1");
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Sub", "Wings"}));
    // Moving by key raises ItemClick as a click does, but without a MouseDown, since no button was
    // pressed.
    EXPECT_EQ(events, (QStringList{"ItemClick", "ItemClick"}));
    QTest::keyClick(w->tv1, Qt::Key_Return);
    EXPECT_EQ(events.last(), "AmpSelected(1)");

    // The list has rows Sub and Wings here, so one step down selects the group Wings, and Enter
    // opens it as a double click would.
    click(listPort(), rowPoint("A1"));
    QTest::keyClick(w->ListView1, Qt::Key_Down);
    EXPECT_EQ(StatusList::tag(w->ListView1->selectedItem()), "G3");
    EXPECT_EQ(w->IdSelected(), "");
    EXPECT_TRUE(w->blnGroupSelected);
    QTest::keyClick(w->ListView1, Qt::Key_Enter);
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Left", "Right"}));
    // After the list has been filled anew, the first step down lands on its first row, Left, and
    // not on the second.
    QTest::keyClick(w->ListView1, Qt::Key_Down);
    EXPECT_EQ(w->IdSelected(), "5");
}

TEST_F(GroupViewsTest, TheViewOptionsShowTheStructureOrEveryAmplifier)
{
    loadPlant();
    events.clear();
    QTest::mouseClick(w->optButtonAll, Qt::LeftButton);
    EXPECT_EQ(events, QStringList{"AllSelected"});
    EXPECT_TRUE(w->ViewingModeAll());
    EXPECT_FALSE(w->optSubFolder->isEnabled());
    // The all view puts every amplifier straight under the root, in plant order, with its group's
    // name in brackets. Groups get no node of their own.
    EXPECT_EQ(treeTexts(w->tv1), (QStringList{"Arena", ".Sub (Stage)", ".Left (Wings)", ".Right (Wings)",
                                              ".Foyer (Hall)", ".Delay (Arena)", ".Ghost (Arena)"}));
    // The list names each amplifier alone.
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Sub", "Left", "Right", "Foyer", "Delay", "Ghost"}));
    EXPECT_EQ(w->ListView1->Tag(), "1");

    events.clear();
    QTest::mouseClick(w->OptionButton1, Qt::LeftButton);
    EXPECT_EQ(events, QStringList{"StructureSelected"});
    EXPECT_TRUE(w->optSubFolder->isEnabled());
    EXPECT_EQ(GroupTree::key(w->tv1->selectedNode()), "R");
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Stage", "Hall", "Stage", "Delay", "Ghost"}));
    // Back in the structure, node number n must again be record number n, both counted from 1.
    // Code that passes a tree number to the structure relies on this.
    for (int n = 1; n <= w->tv1->nodeCount(); ++n)
        EXPECT_EQ(w->FindIndex(GroupTree::key(w->tv1->nodeAt(n))), n);
}

// ---------------------------------------------------------------------------
// Drag and drop

TEST_F(GroupViewsTest, DraggingMovesAmplifiersAndGroupsByTheRules)
{
    enum View { Tree, List };
    struct Case
    {
        const char *what;
        View from;
        const char *source;
        View to;
        const char *target; // a node, or a row; for the list, empty for any point of it
        const char *show;   // the group the list shows before the drag (empty: the root)
        // The answers are queued before the drag, and the number of questions is stated apart from
        // them, so a move that should not ask shows up if it does.
        QList<MsgResult> answers;
        int questions;
        QStringList raised;
        const char *parent; // of the source afterwards
    };
    const QStringList moved5{"StructureChanged", "GroupChanged(5,Hall)"};
    // The rules the cases cover: dropping on an amplifier means dropping into its group; a move
    // into a group other than the root asks first; a move to the root does not ask. An amplifier's
    // move raises GroupChanged with its id and the new group's name, which is empty for the root;
    // a group's move raises StructureChanged alone. Groups are told apart by reference, so the two
    // named Stage count as different, and a group cannot go into itself or its own contents.
    const Case cases[] = {
        {"onto an amplifier of another group", Tree, "A5", Tree, "A8", "", {MsgResult::Yes}, 1, moved5, "G4"},
        {"onto another group, declined", Tree, "A5", Tree, "G4", "", {MsgResult::No}, 1, {}, "G3"},
        {"onto another amplifier of its group", Tree, "A5", Tree, "A6", "", {}, 0, {}, "G3"},
        {"onto its own group", Tree, "A5", Tree, "G3", "", {}, 0, {}, "G3"},
        {"onto itself", Tree, "A5", Tree, "A5", "", {}, 0, {}, "G3"},
        {"onto the root it is in", Tree, "A7", Tree, "R", "", {}, 0, {}, "R"},
        {"onto the root from a group", Tree, "A5", Tree, "R", "", {}, 0,
         {"StructureChanged", "GroupChanged(5,)"}, "R"},
        {"onto a group that shares its group's name", Tree, "A1", Tree, "G9", "", {MsgResult::Yes}, 1,
         {"StructureChanged", "GroupChanged(1,Stage)"}, "G9"},
        {"a row onto a group", List, "A7", Tree, "G4", "", {MsgResult::Yes}, 1,
         {"StructureChanged", "GroupChanged(7,Hall)"}, "G4"},
        {"a group row into a group inside it", List, "G2", Tree, "G3", "", {}, 0, {}, "R"},
        {"a group row onto an amplifier inside it", List, "G2", Tree, "A5", "", {}, 0, {}, "R"},
        {"a group row onto itself", List, "G2", Tree, "G2", "", {}, 0, {}, "R"},
        {"a group row into another group", List, "G4", Tree, "G2", "", {MsgResult::Yes}, 1,
         {"StructureChanged"}, "G2"},
        {"onto the list of another group", Tree, "A8", List, "", "", {}, 0,
         {"StructureChanged", "GroupChanged(8,)"}, "R"},
        {"onto the list of its own group", Tree, "A5", List, "", "G3", {}, 0, {}, "G3"},
        {"a row onto the list", List, "A7", List, "", "", {}, 0, {}, "R"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The plant is loaded again for each case, so a move made in one does not shift the
        // positions or parents the next one expects.
        loadPlant();
        if (*c.show)
            click(treePort(), nodePoint(c.show));
        events.clear();
        ui.clear();
        for (MsgResult a : c.answers)
            ui.answer(a);
        // Keeps the state before the drag as a value of its own, so that the widget's later
        // changes do not reach it.
        const QVector<Albero> before = w->SystemStructure();
        QWidget *fromPort = c.from == Tree ? treePort() : listPort();
        const QPoint from = c.from == Tree ? nodePoint(c.source) : rowPoint(c.source);
        QWidget *toPort = c.to == Tree ? treePort() : listPort();
        // A target in the list is a point near its bottom edge, below the rows: the drop counts
        // for the group on display, not for a row.
        const QPoint to = c.to == Tree ? nodePoint(c.target) : QPoint(30, listPort()->height() - 10);
        drag(fromPort, from, toPort, to);

        EXPECT_EQ(ui.shown().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(ui.shown().at(0).title, "Align amplifier to group?");
            EXPECT_EQ(ui.shown().at(0).prompt,
                      "Original device settings will be aligned to the group settings. Continue? ");
            EXPECT_EQ(ui.shown().at(0).icon, MsgIcon::Question);
        }
        // The press and the click that belong to the mouse work are left out; what remains is what
        // the move itself raised.
        QStringList raised;
        for (const QString &e : std::as_const(events))
            if (!e.startsWith("MouseDown") && e != "ItemClick")
                raised << e;
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(parentOf(c.source), c.parent);
        // The tree follows the structure, and so does the list when something moved.
        GroupTree::Node *node = w->tv1->nodeByKey(c.source);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(GroupTree::key(node->parent()), c.parent);
        if (!c.raised.isEmpty()) {
            EXPECT_NE(w->SystemStructure(), before);
            // After a move the list shows the group the item went to, found through the tag, and
            // the item has a row there.
            EXPECT_EQ(w->tv1->nodeAt(w->ListView1->Tag().toInt()), node->parent());
            EXPECT_NE(row(c.source), nullptr);
            // Rows built anew still need their lamps, so a refresh has to be waiting after a move.
            EXPECT_TRUE(w->tmrRefresh->isActive());
        } else {
            EXPECT_EQ(w->SystemStructure(), before);
        }
        // The drag cursor and the mark on the target must be gone whether the item was moved,
        // refused or declined.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(w->tv1->dropHighlight(), nullptr);
    }
}

TEST_F(GroupViewsTest, ADragShowsWhereItWouldDropAndCanBeCalledOff)
{
    loadPlant();
    // The steps are sent one by one instead of through drag(), because the checks belong in the
    // middle, before the release.
    QTest::mousePress(treePort(), Qt::LeftButton, {}, nodePoint("A5"));
    // Twelve pixels is enough to begin a drag; further down, a shift of 2 and 1 is not.
    QTest::mouseMove(treePort(), nodePoint("A5") + QPoint(0, 12));
    QTest::mouseMove(treePort(), nodePoint("G4"));
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(GroupTree::key(w->tv1->dropHighlight()), "G4");
    // Away from the tree nothing is marked.
    QTest::mouseMove(treePort(), treePort()->mapFromGlobal(listPort()->mapToGlobal(QPoint(30, 30))));
    EXPECT_EQ(w->tv1->dropHighlight(), nullptr);
    QTest::mouseMove(treePort(), nodePoint("G4"));
    // Escape ends the drag while the button is still down. The release that follows, over a valid
    // target, must move nothing, ask nothing and raise nothing.
    QTest::keyClick(w->tv1, Qt::Key_Escape);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    events.clear();
    QTest::mouseRelease(treePort(), Qt::LeftButton, {}, nodePoint("G4"));
    EXPECT_EQ(parentOf("A5"), "G3");
    EXPECT_TRUE(events.isEmpty()) << events.join(',').toStdString();
    EXPECT_TRUE(ui.shown().isEmpty());

    // A press that trembles a little is still a click.
    events.clear();
    QTest::mousePress(treePort(), Qt::LeftButton, {}, nodePoint("A5"));
    QTest::mouseMove(treePort(), nodePoint("A5") + QPoint(2, 1));
    QTest::mouseRelease(treePort(), Qt::LeftButton, {}, nodePoint("A5") + QPoint(2, 1));
    EXPECT_EQ(events, (QStringList{"MouseDown(1)", "ItemClick"}));
}

TEST_F(GroupViewsTest, NothingIsDraggedInTheAllView)
{
    loadPlant();
    QTest::mouseClick(w->optButtonAll, Qt::LeftButton);
    // Taken after the change of view, so that the comparison covers the two drags alone.
    const QVector<Albero> before = w->SystemStructure();
    drag(treePort(), nodePoint("A5"), treePort(), nodePoint("R"));
    drag(listPort(), rowPoint("A7"), treePort(), nodePoint("A5"));
    EXPECT_EQ(w->SystemStructure(), before);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------
// Network switches and the group command panel

TEST_F(GroupViewsTest, TheSwitchesRaiseTheirEventsAndTheHostsOwnChangeIsNoNews)
{
    // A switch changed by the operator raises its event; the same change made through setOnLine
    // below is silent, so a host that sets the state does not get it back as news.
    QTest::mouseClick(w->chkOnLine, Qt::LeftButton);
    EXPECT_TRUE(w->OnLine());
    QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{"OnLineChanged(1)", "SearchRequested"}));

    events.clear();
    w->setOnLine(false);
    w->setOnLine(true);
    EXPECT_TRUE(w->OnLine());
    EXPECT_TRUE(events.isEmpty());
    // Unlike setOnLine, forceOffline does tell the host. The second call finds the line already
    // down and adds no event.
    w->forceOffline();
    w->forceOffline();
    EXPECT_FALSE(w->OnLine());
    EXPECT_EQ(events, QStringList{"OnLineChanged(0)"});
    EXPECT_EQ(w->Progress(), w->prbAvanzamento);
}

TEST_F(GroupViewsTest, TheGroupPanelStaysHiddenButItsCommandsWork)
{
    loadPlant();
    click(treePort(), nodePoint("G2")); // the list shows Stage: Sub, Wings
    for (QWidget *c : std::initializer_list<QWidget *>{w->cmdPowerOn, w->cmdMuteOn, w->cmbVolume, w->VexaSlider1,
                                                       w->CheckBoxVolumeEnable, w->optSubFolder})
        EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();

    // Enabling the panel.
    w->CheckBoxVolumeEnable->setChecked(true);
    // One check box switches the slider, the buttons and the list box together, and turns the
    // labels white, or grey when it is cleared.
    EXPECT_TRUE(w->VexaSlider1->Enabled());
    EXPECT_TRUE(w->cmdMuteOff->isEnabled() && w->cmdPowerOn->isEnabled() && w->cmbVolume->isEnabled());
    EXPECT_EQ(w->lblMute->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // This switches the list box off and leaves the slider on, so the two do not have to agree.
    w->setSliderEnable(false);
    EXPECT_FALSE(w->cmbVolume->isEnabled());
    EXPECT_TRUE(w->VexaSlider1->Enabled());
    w->CheckBoxVolumeEnable->setChecked(false);
    EXPECT_FALSE(w->cmdMuteOff->isEnabled() || w->cmbVolume->isEnabled() || w->VexaSlider1->Enabled());
    EXPECT_EQ(w->lblPower->palette().color(QPalette::WindowText), QColor(155, 155, 155));
    // The label of the check box itself stays white while the others go grey, since the box can
    // still be used.
    EXPECT_EQ(w->LabelVolumeEnable[0]->palette().color(QPalette::WindowText), QColor(255, 255, 255));

    // Attenuation from the list box, after the question: -10 dB is 5 steps.
    events.clear();
    ui.answer(MsgResult::No);
    w->cmbVolume->setCurrentIndex(5);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit w->cmbVolume->activated(5);
    // After a No nothing is raised, although the list box already stands at the new entry.
    EXPECT_TRUE(events.isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).prompt, "Original single device attenuation settings  will be aligned to the group "
                                       "settings. Continue? ");
    EXPECT_EQ(ui.shown().at(0).title, "Warning!");
    EXPECT_EQ(ui.shown().at(0).icon, MsgIcon::Exclamation);
    ui.answer(MsgResult::Yes);
    emit w->cmbVolume->activated(5);
    EXPECT_EQ(events, QStringList{"VolumeChange(0 1;5)"}); // without sub-groups: Sub alone
    // The value is stored on the group itself, while Wings inside it stays at 0, because
    // sub-groups are not included at this point.
    EXPECT_EQ(w->SystemStructure().at(w->FindIndex("G2")).intVolume, 5);
    EXPECT_TRUE(w->SystemStructure().at(w->FindIndex("G2")).blnPresets);
    EXPECT_EQ(w->SystemStructure().at(w->FindIndex("G3")).intVolume, 0);

    // The fader settling at the top and at the bottom.
    events.clear();
    w->VexaSlider1->setValue(15);
    // SliderMove just rewrites the label, and SliderChange is what raises the event, so these four
    // signals give two events. The label runs from 0 at position 15 down to -30 at position 0, two
    // decibels a step.
    emit w->VexaSlider1->SliderMove();
    EXPECT_EQ(w->lblVolume->text(), platform::inWrittenOrder(QLatin1Char(' ') + platform::localeWhole(0) + QStringLiteral("db")));
    emit w->VexaSlider1->SliderChange();
    w->VexaSlider1->setValue(0);
    emit w->VexaSlider1->SliderMove();
    EXPECT_EQ(w->lblVolume->text(), platform::inWrittenOrder(platform::localeWhole(-30) + QStringLiteral("db")));
    emit w->VexaSlider1->SliderChange();
    EXPECT_EQ(events, (QStringList{"VolumeChange(0 1;15)", "VolumeChange(0 1;0)"}));

    // Mute off line is stored in the amplifiers' records; on line their own
    // replies bring it back, and only the group records take it.
    events.clear();
    // The buttons were switched off with the panel above, and click() does nothing on a disabled
    // button, so each is enabled before use.
    w->cmdMuteOn->setEnabled(true);
    w->cmdMuteOn->click();
    // Returns a copy of the record as it is at the moment of the call, so every check reads the
    // present state and not an earlier one.
    auto record = [&](const char *key) { return w->SystemStructure().at(w->FindIndex(key)); };
    EXPECT_TRUE(record("A1").blnMute1 && record("A1").blnMute6 && record("G2").blnMute1);
    // Left sits in Wings, a group inside Stage, and is not reached while sub-groups are left out.
    EXPECT_FALSE(record("A5").blnMute1);
    w->setOnLine(true);
    w->cmdMuteOff->setEnabled(true);
    w->cmdMuteOff->click();
    // On line, the unmute leaves Sub's record muted and clears the one of the group, where off
    // line the mute above changed both.
    EXPECT_TRUE(record("A1").blnMute1);
    EXPECT_FALSE(record("G2").blnMute1);
    EXPECT_EQ(events, (QStringList{"Mute(0 1;1)", "Mute(0 1;0)"}));

    // With sub-groups the commands carry the whole block; power stores nothing.
    w->optSubFolder->setChecked(true);
    events.clear();
    w->cmdPowerOff->setEnabled(true);
    // Copied just before the power command, to show that it raises its event and leaves all the
    // records as they were.
    const QVector<Albero> before = w->SystemStructure();
    w->cmdPowerOff->click();
    EXPECT_EQ(w->SystemStructure(), before);
    w->cmdMuteOff->click();
    EXPECT_EQ(events, (QStringList{"PowerOn(0 1 5 6;0)", "Mute(0 1 5 6;0)"}));

    // In the all view every command addresses the whole plant.
    QTest::mouseClick(w->optButtonAll, Qt::LeftButton);
    // Sub-groups are switched off again on purpose: the all view takes in every amplifier
    // regardless. The ids come in plant order, which puts 8 before 7.
    w->optSubFolder->setChecked(false);
    events.clear();
    w->cmdPowerOn->setEnabled(true);
    w->cmdPowerOn->click();
    EXPECT_EQ(events, QStringList{"PowerOn(0 1 5 6 8 7 -101;1)"});
}

TEST_F(GroupViewsTest, OnlyTheListsItemsCanBeTypedAsAnAttenuation)
{
    // Digits and the minus sign are dropped; the few characters whose codes
    // pass the filter stay.
    struct Case { char key; bool kept; };
    for (const Case &c : {Case{'5', false}, Case{'-', false}, Case{'a', false}, Case{'.', true}, Case{'%', true}}) {
        // Emptied before each key, so a character that was let through does not stay for the next
        // case.
        w->cmbVolume->setEditText(QString());
        QTest::keyClick(w->cmbVolume, c.key);
        EXPECT_EQ(w->cmbVolume->currentText(), c.kept ? QString(QLatin1Char(c.key)) : QString()) << c.key;
    }
}

TEST_F(GroupViewsTest, GroupSettingsStayInsideTheGroupWhenItIsTheLastOfItsParent)
{
    // Wings is the last child of Stage; Hall, Foyer and the rest follow it.
    loadPlant();
    click(treePort(), nodePoint("G3"));
    w->optSubFolder->setChecked(true);
    ui.answer(MsgResult::Yes);
    // Both steps are needed: the first sets the entry, the second acts as the operator's choice
    // and brings up the question answered above.
    w->cmbVolume->setCurrentIndex(15);
    emit w->cmbVolume->activated(15);
    w->cmdMuteOn->setEnabled(true);
    w->cmdMuteOn->click();
    const QVector<Albero> items = w->SystemStructure();
    // Everything inside the chosen group must have taken both the attenuation and the mute, with
    // the group's own record included.
    for (const char *key : {"G3", "A5", "A6"}) {
        const Albero &a = items.at(w->FindIndex(key));
        EXPECT_TRUE(a.intVolume == 15 && a.blnPresets && a.blnMute1) << key;
    }
    // Stage, the group around it, and its other amplifier Sub must be untouched, and so must
    // everything that follows. Hall comes straight after the last item of Wings, so a block that
    // ran on too far would show there first.
    for (const char *key : {"G2", "A1", "G4", "A8", "G9", "A7", "A-101"}) {
        const Albero &a = items.at(w->FindIndex(key));
        EXPECT_TRUE(a.intVolume == 0 && !a.blnPresets && !a.blnMute1) << key;
    }
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(GroupViewsTest, PicturesOfTheStructureAndTheAllView)
{
    loadPlant();
    w->setOnLine(true);
    w->setActiveSolo(5);
    struct Amp { qint16 id; qint16 channels; const char *model; int state; };
    // state: 0 healthy, 1 alarm, 2 not connected, 3 mismatch, 4 protection and hot, 5 standby, 6 muted
    const Amp amps[] = {{1, 4, "R4 DSP", 6}, {5, 2, "R2 DSP", 0}, {6, 2, "R2 DSP", 4}, {8, 2, "V2", 2},
                        {7, 4, "R4 DSP", 1}, {-101, 2, "V2", 3}};
    for (const Amp &a : amps) {
        ItemStatus st = healthy();
        st.intNumCanali = a.channels;
        st.strModelDesc = a.model;
        // Signals at both indexes, because a four-channel row takes its first cell from index 2
        // and a two-channel row from index 0. That way both kinds show a lit lamp.
        st.blnChPres[0] = st.blnChPres[2] = true;
        st.blnEthernet = a.id == 5;
        st.strIpAddress = "127.0.0.5";
        st.intOrId = 3;
        st.sngLoadCh2 = 12.5f;
        switch (a.state) {
        // An alarm is not part of the status record, so it goes to the widget directly; the other
        // states are written into the record that is sent after the switch.
        case 1: w->SetAlertOnItem(a.id, true); break;
        case 2: st.blnConnection = false; break;
        case 3: st.blnMismatch = true; break;
        // As in the protection cell above, true in this flag means trouble.
        case 4: st.blnOk = true; st.intTemperature = 78; break;
        case 5: st.blnOnOff = st.blnReady = false; break;
        case 6: st.blnMute[0] = st.blnMute[1] = true; break;
        default: break;
        }
        w->SetItemStatus(a.id, st);
    }
    w->SetScheduledAmp(5, "08/03/2024 18:00", "09/03/2024 01:00");
    w->SetTxStatus(1);
    refresh();
    click(treePort(), nodePoint("G3"));
    click(listPort(), rowPoint("A5"));
    // Checks just that a picture was saved and its name came back. Its contents are compared with
    // nothing here, so they have to be looked at.
    EXPECT_FALSE(testenv::saveScreenshot(w.get(), "group_views_structure").isEmpty());
    click(treePort(), nodePoint("R"));
    EXPECT_FALSE(testenv::saveScreenshot(w.get(), "group_views_structure_root").isEmpty());
    QTest::mouseClick(w->optButtonAll, Qt::LeftButton);
    refresh();
    EXPECT_FALSE(testenv::saveScreenshot(w.get(), "group_views_all").isEmpty());
    // The columns to the right, as the operator scrolls there.
    w->ListView1->horizontalScrollBar()->setValue(w->ListView1->horizontalScrollBar()->maximum() / 2);
    EXPECT_FALSE(testenv::saveScreenshot(w.get(), "group_views_all_scrolled").isEmpty());
}

} // namespace
