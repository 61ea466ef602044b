#include "public/Modulo1.h"
#include "public/Public.h"

#include "OpenWindows.h"
#include "Twips.h"
#include "Wait.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Open windows of the program, registered in the order they are made.
class Forms : public ::testing::Test
{
protected:
    QWidget *open(const QString &name, int amplifierId = -1, int channel = -1, bool show = true)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(name);
        if (amplifierId >= 0)
            w->setProperty("AmplifierId", amplifierId);
        if (channel >= 0)
            w->setProperty("Channel", channel);
        w->resize(200, 100);
        platform::OpenWindows::add(w.get());
        if (show)
            w->show();
        windows.push_back(std::move(w));
        return windows.back().get();
    }

    static void activate(QWidget *w)
    {
        w->activateWindow();
        platform::waitUntil([w] { return QApplication::activeWindow() == w; }, 2000);
    }

    void TearDown() override
    {
        windows.clear();
        LayoutIni.setFileName(QString());
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(Forms, FindOpenFormByNamePartAmplifierAndChannel)
{
    QWidget *group = open("frmGroup");
    QWidget *amp3 = open("frmAmplifier", 3, 0);
    QWidget *ampR5 = open("frmAmp_R", 5, 0);
    QWidget *tavo5 = open("frmAmpTAVO", 5, 1);
    QWidget *eq5ch1 = open("frmDspEqualizer", 5, 1);
    QWidget *eq5ch2 = open("frmDspEqualizer", 5, 2);
    QWidget *speaker = open("frmLoudspeaker", 7, 1);
    QWidget *noProps = open("frmDspEqualizerHelp");

    struct Row { const char *part; qint16 id; qint16 channel; QWidget *expected; };
    const Row rows[] = {
        {"frmAmp", 5, 0, ampR5},             // first amplifier window of any series with id 5
        {"frmAmp", 0, 0, amp3},              // first window whose name holds the part
        {"frmGroup", 0, 0, group},
        {"frmDspEqualizer", 5, 2, eq5ch2},   // passes over channel 1
        {"frmDspEqualizer", 5, 1, eq5ch1},
        {"FRMDSPEQUALIZER", 0, 2, eq5ch2},   // without regard to case
        {"frmLoudSpeaker", 7, 1, speaker},   // the containment test finds frmLoudspeaker
        {"frmAmp", 5, 1, tavo5},
        {"Help", 0, 0, noProps},
    };
    for (const Row &r : rows) {
        QWidget *found = nullptr;
        EXPECT_TRUE(FindOpenForm(r.part, r.id, r.channel, found)) << r.part;
        EXPECT_EQ(found, r.expected) << r.part << " " << r.id << " " << r.channel;
    }

    // No match: false, and the out window keeps what it held.
    for (const Row &r : {Row{"frmAmp", 9, 0, nullptr}, Row{"frmDspEqualizer", 5, 3, nullptr},
                         Row{"frmLimiter", 0, 0, nullptr}, Row{"Help", 5, 0, nullptr}}) {
        QWidget *found = group;
        EXPECT_FALSE(FindOpenForm(r.part, r.id, r.channel, found)) << r.part;
        EXPECT_EQ(found, group);
    }

    // A window that is gone is not found.
    windows.erase(windows.begin() + 2);  // ampR5
    QWidget *found = nullptr;
    EXPECT_TRUE(FindOpenForm("frmAmp", 5, 0, found));
    EXPECT_EQ(found, tavo5);
}

TEST_F(Forms, IsFormLoadedComparesWholeNamesWithoutCase)
{
    open("frmGroup");
    QWidget *panel = open("frmGroupDetails", -1, -1, false);  // loaded, not shown
    QWidget *found = nullptr;
    EXPECT_TRUE(IsFormLoaded("FRMGROUPDETAILS", found));
    EXPECT_EQ(found, panel);
    EXPECT_FALSE(IsFormLoaded("frmGroupDetail", found));
    EXPECT_EQ(found, nullptr);
    platform::OpenWindows::remove(panel);  // unloaded
    found = panel;
    EXPECT_FALSE(IsFormLoaded("frmGroupDetails", found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(Forms, CycleFormsMovesThroughWindowsOfTheActiveKind)
{
    QWidget *main = open("frmGroup");
    QWidget *amp = open("frmAmplifier", 3, 0);
    QWidget *panel1 = open("frmGroupDetails");
    QWidget *hidden = open("frmGroupDetails", -1, -1, false);
    QWidget *panel2 = open("frmGroupDetails");

    activate(main);
    ASSERT_EQ(QApplication::activeWindow(), main);
    QWidget *active = nullptr;
    EXPECT_EQ(GetActiveFormPrefix(active), "frmGro");
    EXPECT_EQ(active, main);

    EXPECT_EQ(NextFormOfKind(0, "frmGro"), 2);
    EXPECT_EQ(NextFormOfKind(4, "frmGro"), 0);
    EXPECT_EQ(PreviousFormOfKind(0, "frmGro"), 4);
    EXPECT_EQ(PreviousFormOfKind(1, "frmAmp"), 0);  // only itself: 0
    EXPECT_TRUE(FormHasPrefix(panel1, "frmGro"));
    EXPECT_FALSE(FormHasPrefix(panel1, "FRMGRO"));
    EXPECT_FALSE(FocusFormIfSameKind(3, "frmGro", main));  // invisible
    EXPECT_FALSE(FocusFormIfSameKind(0, "frmGro", main));  // the active one
    EXPECT_FALSE(FocusFormIfSameKind(99, "frmGro", main)); // no such window

    // Page Up from the main window: the first group panel after it.
    CycleForms(true);
    platform::waitUntil([&] { return QApplication::activeWindow() == panel1; }, 2000);
    EXPECT_EQ(QApplication::activeWindow(), panel1);

    // Again: the hidden panel is passed over.
    CycleForms(true);
    platform::waitUntil([&] { return QApplication::activeWindow() == panel2; }, 2000);
    EXPECT_EQ(QApplication::activeWindow(), panel2);

    // Page Down from the second panel: back to the first.
    CycleForms(false);
    platform::waitUntil([&] { return QApplication::activeWindow() == panel1; }, 2000);
    EXPECT_EQ(QApplication::activeWindow(), panel1);

    // The only amplifier window of its kind: nothing changes either way.
    activate(amp);
    ASSERT_EQ(QApplication::activeWindow(), amp);
    CycleForms(true);
    CycleForms(false);
    platform::processPendingEvents();
    EXPECT_EQ(QApplication::activeWindow(), amp);
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(Forms, PlaceFormMovesToTheStoredPositionKeepingTheSize)
{
    QTemporaryDir dir;
    LayoutIni.setFileName(dir.filePath("layout.lyt"));
    QWidget *eq = open("frmDspEqualizer", 12, 1);
    eq->move(40, 50);
    const QSize size = eq->size();

    // Nothing stored: the window stays.
    PlaceForm(eq, 12, 1);
    EXPECT_EQ(eq->pos(), QPoint(40, 50));

    const qint32 left = static_cast<qint32>(twips::fromPixelsX(120));
    const qint32 top = static_cast<qint32>(twips::fromPixelsY(20));
    SaveFormPosition("frmDspEqualizer", 12, 1, left, top);
    PlaceForm(eq, 12, 1);
    // The stored point is the frame's, as pos() gives it when the window closes.
    EXPECT_EQ(eq->pos(), QPoint(120, 20));
    EXPECT_EQ(eq->size(), size);
    // A title bar stored above the screen comes back inside it.
    SaveFormPosition("frmDspEqualizer", 12, 1, left, static_cast<qint32>(twips::fromPixelsY(-20)));
    PlaceForm(eq, 12, 1);
    EXPECT_EQ(eq->pos(), QPoint(120, eq->screen()->availableGeometry().top()));
    EXPECT_EQ(eq->size(), size);

    // Only Left stored for another instance: the top stays.
    LayoutIni.SetKey("frmDspEqualizer-12-2", "Left", QString::number(static_cast<qint32>(twips::fromPixelsX(300))));
    QWidget *eq2 = open("frmDspEqualizer", 12, 2);
    eq2->move(10, 70);
    PlaceForm(eq2, 12, 2);
    EXPECT_EQ(eq2->pos(), QPoint(300, 70));

    // A minimised window is not moved.
    eq2->showMinimized();
    PlaceForm(eq2, 12, 1);
    EXPECT_EQ(eq2->pos(), QPoint(300, 70));
    PlaceForm(nullptr, 0, 0);
}

TEST_F(Forms, TopMostAndCentring)
{
    QWidget *dialog = open("frmAbout");
    EXPECT_TRUE(SetTopMost(dialog, true));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(SetTopMost(dialog, false));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(SetTopMost(nullptr, true));

    QWidget *hiddenDialog = open("frmWaiting", -1, -1, false);
    EXPECT_TRUE(SetTopMost(hiddenDialog, true));
    EXPECT_FALSE(hiddenDialog->isVisible());
    // Not placed yet, so not pinned to where it was made: the window
    // placement still puts it when it is shown.
    EXPECT_FALSE(hiddenDialog->testAttribute(Qt::WA_Moved));

    CenterForm(dialog);
    const QRect screen = dialog->screen()->geometry();
    const QRect frame = dialog->frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
}
