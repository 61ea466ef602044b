// What an amplifier window leaves behind once it has closed, opened and closed
// through the main window again and again: no widget, no open-window entry,
// and none of the pixmaps the style drew for it.
#include "PlantFixture.h"

#include "Amp_R.h"
#include "OpenWindows.h"
#include "ProgramLook.h"
#include "SharedPaletteStyle.h"
#include "SystemScheme.h"
#include "amp/AmpWindows.h"
#include "amp/frmAmp_R.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>

namespace {

class WindowMemoryTest : public PlantTest
{
protected:
    // Under the program's look, as it starts.
    void SetUp() override
    {
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
        widgets::applyProgramLook();
        PlantTest::SetUp();
    }
    void TearDown() override
    {
        PlantTest::TearDown();
        widgets::useClassicSystemScheme();
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
    }

    // The R window of amplifier 1 with the DSP windows of both channels, as
    // a double click on the plant and the window's "all DSP windows" open
    // them, shown and painted; then closed as the operator closes it.
    void openAndClose()
    {
        windowsBefore = platform::OpenWindows::list().size();
        emit GroupAdministrator1()->AmpSelected(1);
        const QList<QPointer<QWidget>> open = ampwindows::AmpWindowsOf(1);
        ASSERT_EQ(open.size(), 1);
        const QPointer<QWidget> w = open.first();
        auto *r = qobject_cast<frmAmp_R *>(w.data());
        ASSERT_NE(r, nullptr);
        emit r->Amplifiermonitor1->OpenAllDSPForms(1);
        if (w)
            emit r->Amplifiermonitor1->OpenAllDSPForms(2);
        settle();
        for (QWidget *window : platform::OpenWindows::list()) {
            if (window != main)
                window->grab(); // paints it, as the screen would
        }
        // The lists' viewports, drawn under the panels' style sheets.
        for (QWidget *window : platform::OpenWindows::list()) {
            if (window == main)
                continue;
            for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>())
                area->viewport()->installEventFilter(&viewportsGoing);
        }
        ASSERT_TRUE(w);
        w->close();
        // The equalizers close after their last send, half a second later.
        for (int step = 0; step < 40 && platform::OpenWindows::list().size() > windowsBefore; ++step)
            clock.advance(100);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }

    qsizetype windowsBefore = 1;

    // Whether each viewport, as it is deleted, is one the style sheet styles
    // itself: the style sheet forgets only those with them, and would keep the
    // others' entries for as long as the program runs.
    class ViewportsGoing : public QObject
    {
    public:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Destroy && watched->isWidgetType()) {
                ++gone;
                if (!static_cast<QWidget *>(watched)->testAttribute(Qt::WA_StyleSheet))
                    ++kept;
            }
            return false;
        }
        int gone = 0;
        int kept = 0;
    } viewportsGoing;

private:
    QString m_style;
    QPalette m_palette;
};

TEST_F(WindowMemoryTest, ClosedWindowsLeaveNoWidgetsEntriesOrStylePixmaps)
{
    openAndClose(); // the first open makes what the program keeps for good
    const qsizetype widgets = QApplication::allWidgets().size();
    const qsizetype windows = platform::OpenWindows::list().size();
    // The style names what it keeps after the palette it drew with: each
    // window drawing with the palettes the first one did leaves no new names.
    const auto *style = dynamic_cast<const widgets::SharedPaletteStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    const int palettes = style->heldPalettes();
    ASSERT_GT(palettes, 0);
    // Every cycle is checked exactly, so a few show any one a cycle leaves;
    // each costs seconds under the sanitizers.
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        QPixmap marker(4, 4);
        marker.fill(Qt::red);
        QPixmapCache::insert(QStringLiteral("window-memory-marker"), marker);
        openAndClose();
        if (HasFatalFailure())
            return;
        QPixmap found;
        EXPECT_FALSE(QPixmapCache::find(QStringLiteral("window-memory-marker"), &found))
            << "the pixmaps drawn before the window closed are still cached";
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
        EXPECT_EQ(platform::OpenWindows::list().size(), windows);
        EXPECT_EQ(style->heldPalettes(), palettes);
    }
    EXPECT_GT(viewportsGoing.gone, 0) << "the DSP windows' lists went with them";
    EXPECT_EQ(viewportsGoing.kept, 0) << "viewports the style sheet keeps for good";
}

TEST_F(WindowMemoryTest, WindowsStillOpenAreDrawnAgainAfterTheCacheIsEmptied)
{
    emit GroupAdministrator1()->AmpSelected(2);
    const QList<QPointer<QWidget>> kept = ampwindows::AmpWindowsOf(2);
    ASSERT_EQ(kept.size(), 1);
    const QImage before = kept.first()->grab().toImage();
    openAndClose();
    ASSERT_TRUE(kept.first());
    EXPECT_EQ(kept.first()->grab().toImage(), before);
}

} // namespace
