// The main window's maintenance commands: the statistics window from the Tools
// menu, the firmware update window over the network control's own protocol
// object, and the settings sheet of an amplifier in the print preview.
#include "app/tests/FaceFixture.h"

#include "ControlFixture.h"

#include "GroupAdministrator.h"
#include "print/tests/PrintFixture.h"
#include "print/PrnPrv.h"
#include "print/PrintSurface.h"
#include "print/Printers.h"
#include "Screenshot.h"
#include "clsProtocol.h"
#include "maintenance/frmFirmwareUpdate.h"
#include "window/frmGroup.h"
#include "maintenance/frmNetworkStat.h"
#include "ocxTeranox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs each test against a real main window while keeping printing away from the machine: no
// installed printers are reported, and the current printer is a PDF file in a temporary folder.
// The tests trigger menu items or call the window directly, then inspect the window that results.
class MaintenanceMenuTest : public FaceTest
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(printDir.isValid());
        // QTemporaryDir::path() ends without a separator, so the slash is added here for file
        // names to be appended directly.
        PrintWorkFolder = printDir.path() + QStringLiteral("/");
        Printers::overrideInstalled(QList<PrinterSetup>{});
        Printers::setCurrent(Printers::pdfOutput(printDir.filePath(QStringLiteral("sheet.pdf"))));
        main = StartUp::ShowMainWindow();
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        ResetPrintList();
        flushDeletes();
        PrintWorkFolder.clear();
        // std::nullopt lifts the override, whereas the empty list in SetUp is itself an override
        // meaning that no printer is installed.
        Printers::overrideInstalled(std::nullopt);
    }

    // Removed with its contents when the fixture is destroyed, which is after TearDown has cleared
    // PrintWorkFolder.
    QTemporaryDir printDir;
    frmGroup *main = nullptr;
};

} // namespace

TEST_F(MaintenanceMenuTest, StatisticsOpensOneModelessWindowOwnedByTheMainWindow)
{
    QAction *item = main->menuItem(QStringLiteral("mnuStat"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // QPointer turns null when the window is destroyed, which lets the end of the test tell a
    // deleted window from a hidden one.
    QPointer<frmNetworkStat> stat = main->networkStatWindow();
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(window(QStringLiteral("frmNetworkStat")), stat.data());
    EXPECT_TRUE(stat->isVisible());
    EXPECT_FALSE(stat->isModal());
    EXPECT_EQ(stat->parentWidget(), main);

    item->trigger();
    EXPECT_EQ(main->networkStatWindow(), stat.data()) << "the open window comes to the front";

    stat->close();
    // Deletion on close is deferred, so it has to be flushed before the pointer can be checked.
    flushDeletes();
    EXPECT_TRUE(stat.isNull());
    EXPECT_EQ(window(QStringLiteral("frmNetworkStat")), nullptr);
}

TEST_F(MaintenanceMenuTest, FirmwareUpdateIsModalAndBorrowsTheNetworkControlsProtocolObject)
{
    clsProtocol *protocol = main->ocxTeranox1->ProtocollClass();
    ASSERT_NE(protocol, nullptr);
    // Start from off-line: the window must then be seen switching to on-line, and the state found
    // after closing differs from the one during the update.
    protocol->setOnLine(false);
    QAction *item = main->menuItem(QStringLiteral("mnuUpdateFw"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&UpdateFirmware");

    struct Seen
    {
        // The braces in the append below fill these by position, so both orders must match.
        bool visible = false, modal = false, online = false, fresh = false, polling = true;
    };
    QList<Seen> seen;
    ocxTeranoxProbe probe(*main->ocxTeranox1);
    // Must be called before each trigger(), which does not return until the modal window closes.
    // The zero timer fires inside that modal loop, records the state and closes the window; the
    // captured locals are still alive then.
    const auto closeWhenShown = [&] {
        QTimer::singleShot(0, main, [&] {
            frmFirmwareUpdate *fw = main->firmwareUpdateWindow();
            ASSERT_NE(fw, nullptr);
            seen.append({fw->isVisible(), QApplication::activeModalWidget() == fw, protocol->OnLine(),
                         fw->cmbDeviceID->count() == 99 && fw->cmbDeviceID->currentIndex() == -1
                             && fw->txtModel->text().isEmpty(),
                         probe.timer().enabled()});
            if (seen.size() == 1)
                testenv::saveScreenshot(fw, QStringLiteral("firmware_update_open"));
            // Dirty both fields after recording them: the second opening counts as fresh only if
            // the model is empty again and the index is back from 4 to -1.
            fw->txtModel->setText(QStringLiteral("left over"));
            fw->cmbDeviceID->setCurrentIndex(4);
            fw->Command1->click();
        });
    };

    closeWhenShown();
    item->trigger();
    // Closing only hides this window, unlike the statistics window, so the pointer stays valid for
    // comparison with the second opening.
    QPointer<frmFirmwareUpdate> first = main->firmwareUpdateWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(protocol->OnLine()) << "closing puts back the on-line state it found";
    EXPECT_TRUE(probe.timer().enabled()) << "the network control polls again";

    // The window exists once and starts afresh at every opening.
    closeWhenShown();
    item->trigger();
    EXPECT_EQ(main->firmwareUpdateWindow(), first.data());
    // Without this, a timer that never recorded anything would let the loop below pass on an empty
    // list.
    ASSERT_EQ(seen.size(), 2);
    for (const Seen &s : seen) {
        EXPECT_TRUE(s.visible);
        EXPECT_TRUE(s.modal);
        EXPECT_TRUE(s.online);
        EXPECT_TRUE(s.fresh);
        EXPECT_FALSE(s.polling) << "no poll while the window is open";
    }
}

TEST_F(MaintenanceMenuTest, PrintPresetShowsTheSheetOfAnAmplifierInThePreview)
{
    main->GroupAdministrator1->NewFolder(QStringLiteral("Delay line"));
    // Registered with its model before the plant's new item registers it.
    main->ocxTeranox1->AddDevice(3, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    main->GroupAdministrator1->NewAmp(3, QStringLiteral("Delay 1"), false, false, false, true, 2,
                                      QStringLiteral("R3 DSP Amplifier"));
    Amplifiers &r = ocxTeranoxProbe(*main->ocxTeranox1).record(3);
    ASSERT_TRUE(r.objDspConfig);
    // Stored as a positive 6, expected on the sheet as " -6 dB".
    r.intV1 = 6;

    main->PrintPreset(3);
    PrnPrv *preview = PrnPrv::existing();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->ePag()->count(), 1);
    const QStringList texts = preview->Prv()->texts();
    // QStringList::contains compares whole entries, so the leading and trailing spaces matter and
    // "Group: " and "Delay line" must be separate texts.
    for (const char *text : {"Delay 1", "Group: ", "Delay line", " -6 dB", "DSP Ch2: "})
        EXPECT_TRUE(texts.contains(QLatin1String(text))) << text;

    // An id the network control holds no amplifier for: no page, no message.
    main->PrintPreset(55);
    // Either outcome is accepted: no preview at all, or one left with no pages.
    EXPECT_EQ(PrnPrv::existing() ? PrnPrv::existing()->ePag()->count() : 0, 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}
