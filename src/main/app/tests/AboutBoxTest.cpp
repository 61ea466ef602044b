// The about box, the test window of a development run and the report text
// window that closes itself.
#include "FaceFixture.h"

#include "EditionMarker.h"
#include "Screenshot.h"
#include "app/frmAbout.h"
#include "app/frmGeneralText.h"
#include "window/frmGroup.h"

#include <Timer.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using AboutBoxTest = FaceTest;

// Each row sets the edition through the marker file and builds a new about box, so no state passes
// from one row to the next.
TEST_F(AboutBoxTest, EachEditionShowsItsTitleReleaseAndLogo)
{
    struct Case
    {
        const char *marker;   // nullptr: no marker file
        const char *title;
        const char *caption;
        QColor back;
        bool makerLogo, editionLogo;
        const char *shot;
    };
    const Case cases[] = {
        {nullptr, "Corvanta", "About Corvanta", QColor(0, 0, 64), true, false, "main_about"},
        {EditionMarker::kBrevioCode, "Selvar Manager", "About Selvar Manager", QColor(0, 0, 128), false, true,
         "main_about_edition1"},
        {EditionMarker::kCastraneCode, "CastraneControl Manager", "About CastraneControl Manager", QColor(0, 0, 128),
         false, false, "main_about_edition2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The rows share one program folder, so the marker of the row before has to go; for a
        // nullptr row the file then really is missing.
        QFile::remove(path(QStringLiteral("oem")));
        if (c.marker)
            writeFile(QStringLiteral("oem"), c.marker);
        frmAbout about;
        EXPECT_EQ(about.lblTitle->text(), QLatin1String(c.title));
        EXPECT_EQ(about.windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Release 0.1.0"));
        EXPECT_FALSE(about.lblCopyright->text().isEmpty());
        EXPECT_FALSE(about.lblDescription->text().isEmpty());
        EXPECT_EQ(about.backColor(), c.back);
        // The box has not been shown, so isVisible would be false for every child. isVisibleTo
        // tells whether the child would appear together with its window.
        EXPECT_EQ(about.Image2->isVisibleTo(&about), c.makerLogo);
        EXPECT_EQ(about.picBrevio->isVisibleTo(&about), c.editionLogo);
        EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
        testenv::saveScreenshot(&about, QLatin1String(c.shot));
    }
}

TEST_F(AboutBoxTest, AboutIsModalOverTheMainWindowAndOkClosesIt)
{
    frmGroup *w = StartUp::ShowMainWindow();
    ASSERT_NE(w, nullptr);
    QString seen;
    // Queued before the menu action because the modal box keeps trigger() from returning. The
    // lambda runs inside the box's own event loop, checks it there and clicks OK to end that loop.
    QTimer::singleShot(0, [&] {
        auto *about = qobject_cast<frmAbout *>(window(QStringLiteral("frmAbout")));
        if (!about)
            return;
        seen = about->windowTitle();
        EXPECT_EQ(about->parentWidget(), w);
        EXPECT_EQ(QApplication::activeModalWidget(), about);
        about->cmdOK->click();
    });
    w->menuItem(QStringLiteral("mnuAbout"))->trigger();
    // seen stays empty if the lambda found no about box, so this also proves that its checks ran.
    EXPECT_EQ(seen, QStringLiteral("About Corvanta"));
    EXPECT_EQ(window("frmAbout"), nullptr);
}

TEST_F(AboutBoxTest, ADevelopmentRunOpensTheTestWindowInstead)
{
    frmGroup *w = StartUp::ShowMainWindow();
    ASSERT_NE(w, nullptr);
    qputenv("CORVANTA_DEVELOPMENT_RUN", "1");
    w->menuItem(QStringLiteral("mnuAbout"))->trigger();
    // Cleared before the assertions, so a failing one cannot leave the variable set for later
    // tests.
    qunsetenv("CORVANTA_DEVELOPMENT_RUN");
    QWidget *test = window("frmTest");
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->isVisible());
    EXPECT_FALSE(test->isModal());
    EXPECT_EQ(window("frmAbout"), nullptr);
}

TEST_F(AboutBoxTest, TheReportWindowClosesItselfAfterItsDelay)
{
    auto *report = new frmGeneralText();
    const QPointer<frmGeneralText> alive(report);
    report->show();
    report->setWindowTitle(QStringLiteral("Communication Report"));
    report->txt->appendPlainText(QStringLiteral("Sending e-mail to operator@example.invalid"));
    EXPECT_EQ(report->AutoCloseDelay(), 120);
    EXPECT_FALSE(report->AutoClose());
    EXPECT_EQ(report->tmrUnload->interval(), 5000);
    testenv::saveScreenshot(report, QStringLiteral("main_report_text"));

    // Left alone it stays, whatever the delay.
    report->setAutoCloseDelay(3);
    // 200 seconds pass, far more than the delay of 3, but auto-close is still off.
    clock.advance(200000);
    ASSERT_FALSE(alive.isNull());

    // Ticks each second instead of every five, so the edge between 3 and 4 seconds can be seen.
    report->tmrUnload->setInterval(1000);
    report->tmrUnload->start();
    report->setAutoClose(true);
    // Switching auto-close on starts the count afresh; the 200 seconds before it do not count.
    EXPECT_EQ(report->OpenedAt(), platform::currentDateTime());
    clock.advance(3000);
    // A closed window is only marked for deletion. Without carrying that out here, alive would
    // stay set even if the window had closed too early.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull()) << "3 whole seconds are not more than the delay";
    // 4 seconds have now passed, which is more than 3.
    clock.advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace
