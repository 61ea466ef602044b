// The demo's system file against the demo's amplifiers: scripts/demo/Demo.grp
// loaded through System > Load while the emulator runs with the options of
// scripts/demo/plant.args (what scripts/run.sh --demo starts), on UDP
// loopback and the real clock. The demo must open every amplifier's window at
// the first double click: no amplifier of the file may be another model than
// the one on the line. When the emulator's plant changes, the file is written
// again by the program's own save path with
//   CORVANTA_WRITE_DEMO_SYSTEM=<path> ctest -R DemoPlant
// (the structure of the file kept, the preset blocks of the amplifiers found).
#include "plant/tests/ItemsFixture.h"

#include "PlantOptions.h"
#include "ProgramLocale.h"
#include "ShownTexts.h"
#include "presets/PresetText.h"
#include "ProtocolTestSupport.h"
#include "TestEnv.h"
#include "LocaleNumber.h"
#include "UdpBus.h"
#include "plant/frmDialogPCMaster.h"
#include "schedule/frmScheduler.h"
#include "maintenance/frmFirmwareUpdate.h"
#include "amp/AmpWindows.h"
#include "print/PrnPrv.h"
#include "tavo/TavoCommon.h"
#include "tavo/frmAmpTAVO.h"
#include "tavo/frmTavoPassword.h"
#include "window/frmGroupDetails.h"

#include <amp/AmpInterf.h>
#include <GroupFile.h>
#include <GroupTree.h>
#include <ModelType.h>
#include <SafeFile.h>
#include <StatusList.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

// Generous for a busy machine: a wait ends as soon as its condition holds.
constexpr qint64 kDeadlineMs = 30000;

QString sourceFile(const char *relative)
{
    return QStringLiteral(CORVANTA_SOURCE_DIR "/") + QLatin1String(relative);
}

// The window a double click opens for an amplifier of that family.
QString windowOf(const ampsim::PlantModel &m)
{
    switch (m.family) {
    case ampsim::Family::VW:
        return QStringLiteral("frmAmplifier");
    case ampsim::Family::TAVO:
        return QStringLiteral("frmAmpTAVO");
    case ampsim::Family::RSeries:
        break;
    }
    return QStringLiteral("frmAmp_R");
}

class DemoPlantTest : public ItemsTest
{
protected:
    DemoPlantTest() { platform::setClock(nullptr); }
    ~DemoPlantTest() override
    {
        for (const QPointer<QWidget> &top : topLevels()) {
            if (top && top != w && top->isVisible())
                top->close();
        }
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void SetUp() override
    {
        QByteArray args;
        ASSERT_TRUE(platform::readWholeFile(sourceFile("scripts/demo/plant.args"), args));
        QString why;
        ASSERT_TRUE(ampsim::readPlantOptions(QString::fromUtf8(args).simplified().split(QLatin1Char(' ')), demo, &why))
            << why.toStdString();
        const quint16 port = testenv::freeUdpPort();
        for (qint16 id : demo.ids) {
            ampsim::Amplifier *a = bus.addAmplifier(id, QHostAddress(QStringLiteral("127.0.0.%1").arg(70 + id)), port,
                                                    demo.modelOf(id).family);
            ASSERT_NE(a, nullptr) << id;
            demo.setUp(*a);
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        setEnv("CORVANTA_UDP_BROADCAST", "127.0.0.250");
        setEnv("CORVANTA_UDP_REMOTE_PORT", QByteArray::number(port));
        setEnv("CORVANTA_UDP_LOCAL_PORT", QByteArray::number(testenv::freeUdpPort()));
        writeFile(QStringLiteral("settings.ini"), "[Socket]\r\nUseSocket=1\r\n");
        ASSERT_TRUE(open());
        w->resize(1100, 640);
        net()->ProtocollClass()->setNetworkAliveQuery(&alive);
    }

    void setEnv(const char *name, const QByteArray &value)
    {
        env.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
    }

    // Lets every amplifier answer n more status polls: the n-th request
    // goes out once the reply to the one before it has been taken. On a busy
    // machine a round takes longer than on an idle one, so the rounds are
    // counted, not timed.
    bool statusRounds(int n = 2)
    {
        std::map<qint16, int> before;
        for (qint16 id : demo.ids)
            before[id] = bus.amplifier(id)->received('S');
        return platform::waitUntil(
            [&] {
                for (qint16 id : demo.ids) {
                    if (bus.amplifier(id)->received('S') < before[id] + n)
                        return false;
                }
                return true;
            },
            kDeadlineMs);
    }

    void load(const QByteArray &contents)
    {
        writeFile(QStringLiteral("Demo.grp"), contents);
        ui.answerFileName(path(QStringLiteral("Demo.grp")));
        w->mnuGroupLoad_Click();
        ASSERT_EQ(messages(), QStringList());
        ASSERT_EQ(g()->FileName(), path(QStringLiteral("Demo.grp")));
    }

    // On line as a slave (the program takes what the amplifiers hold), once
    // every amplifier has answered its status.
    void goOnLine()
    {
        auto slave = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"),
                                                  [](frmDialogPCMaster *d) { d->cmdSlave->click(); });
        g()->chkOnLine->click();
        ASSERT_TRUE(*slave);
        ASSERT_TRUE(net()->OnLine());
        ASSERT_TRUE(platform::waitUntil(
            [this] {
                for (qint16 id : demo.ids) {
                    Amplifiers r;
                    net()->ReadStatus(id, r);
                    if (!net()->IsConnected(id) || !r.deviceModel
                        || r.deviceModel->ID() == Real_Device_Model::REAL_MODEL_UNKNOWN)
                        return false;
                }
                return true;
            },
            kDeadlineMs));
        // One more status round, so that the rows show what it brought.
        ASSERT_TRUE(statusRounds());
    }

    const Albero *item(qint16 id) const
    {
        m_items = g()->SystemStructure();
        for (const Albero &a : m_items) {
            if (a.strReference == QStringLiteral("A%1").arg(id))
                return &a;
        }
        return nullptr;
    }

    // A click on a group in the tree, as a person does: the list shows its
    // members.
    void clickTreeNode(const QString &key)
    {
        GroupTree::Node *node = g()->tv1->nodeByKey(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        g()->tv1->scrollToItem(node);
        const QPoint p = g()->tv1->visualItemRect(node).center();
        QTest::mouseClick(g()->tv1->viewport(), Qt::LeftButton, {}, p);
        ASSERT_EQ(g()->GetSelectedKey(), key);
    }

    QPointer<QWidget> openByDoubleClick(qint16 id)
    {
        StatusList::Item *r = g()->ListView1->itemByTag(QStringLiteral("A%1").arg(id));
        EXPECT_NE(r, nullptr) << id;
        if (!r)
            return nullptr;
        QWidget *port = g()->ListView1->viewport();
        const QRect rect = g()->ListView1->visualItemRect(r);
        const QPoint p(rect.left() + 30, rect.center().y());
        QTest::mouseClick(port, Qt::LeftButton, {}, p);
        QTest::mouseDClick(port, Qt::LeftButton, {}, p);
        QTest::mouseRelease(port, Qt::LeftButton, {}, p);
        for (QWidget *x : platform::OpenWindows::list()) {
            auto *face = dynamic_cast<AmpInterf *>(x);
            if (x->objectName().startsWith(QLatin1String("frmAmp")) && face && face->AmpInterf_IdDevice() == id)
                return x;
        }
        return nullptr;
    }

    ampsim::PlantOptions demo;
    ampsim::UdpBus bus;
    FakeNetworkAlive alive;
    std::vector<std::unique_ptr<testenv::ScopedEnv>> env;
    mutable QVector<Albero> m_items;
};

} // namespace

TEST_F(DemoPlantTest, EveryDemoAmplifierIsTheModelTheDemoSystemSaysAndOpensItsWindow)
{
    QByteArray file;
    ASSERT_TRUE(platform::readWholeFile(sourceFile("scripts/demo/Demo.grp"), file));
    // Every amplifier of the emulated plant is in the file, with its settings.
    QMap<qint16, QByteArray> blocks;
    QString why;
    ASSERT_TRUE(preset::ReadSystemPresetBlocks(file, blocks, &why)) << why.toStdString();
    EXPECT_EQ(blocks.keys(), demo.ids);
    ASSERT_NO_FATAL_FAILURE(load(file));
    ASSERT_NO_FATAL_FAILURE(goOnLine());

    for (qint16 id : demo.ids) {
        SCOPED_TRACE(id);
        Amplifiers r;
        net()->ReadStatus(id, r);
        ASSERT_TRUE(r.deviceModel && r.uiDeviceModel);
        EXPECT_TRUE(r.deviceModel->IsEqual(*r.uiDeviceModel))
            << "on the line: " << r.deviceModel->Description().toStdString()
            << ", in the file: " << r.uiDeviceModel->Description().toStdString();
        if (demo.modelOf(id).family == ampsim::Family::RSeries) {
            EXPECT_EQ(r.uiDeviceModel->HasDSP(), demo.modelOf(id).dsp);
        }
        const Albero *a = item(id);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->blnMismatch);
        // Switched on, as the demo starts them.
        EXPECT_EQ(r.blnOn, demo.on);
    }
    for (qint16 id : demo.ids) {
        SCOPED_TRACE(id);
        // The list shows the amplifiers of the group chosen in the tree.
        const Albero *a = item(id);
        ASSERT_NE(a, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickTreeNode(a->strParent));
        const QPointer<QWidget> opened = openByDoubleClick(id);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->objectName(), windowOf(demo.modelOf(id)));
    }
    EXPECT_EQ(window(QStringLiteral("frmMismatchAdvanced")), nullptr);
    EXPECT_EQ(messages(), QStringList());
    // Nothing was added for a mismatch: the plant is as the file has it.
    EXPECT_EQ(plant(), QStringList({"G3<R:Main stage", "A1<G3:Front left", "A2<G3:Front right", "G2<R:Delay line",
                                    "A3<G2:Delay tower", "A4<G2:Subwoofers"}));
}

// Writes the demo's system file from the amplifiers found on the line: off
// unless CORVANTA_WRITE_DEMO_SYSTEM names the file to write.
TEST_F(DemoPlantTest, WriteTheDemoSystemFromTheAmplifiersFound)
{
    const QString target = qEnvironmentVariable("CORVANTA_WRITE_DEMO_SYSTEM");
    if (target.isEmpty())
        GTEST_SKIP() << "CORVANTA_WRITE_DEMO_SYSTEM is not set";
    QByteArray file;
    ASSERT_TRUE(platform::readWholeFile(sourceFile("scripts/demo/Demo.grp"), file));
    ASSERT_NO_FATAL_FAILURE(load(groupfile::iniPart(file)));
    ASSERT_NO_FATAL_FAILURE(goOnLine());
    for (qint16 id : demo.ids) {
        Amplifiers r;
        net()->ReadStatus(id, r);
        net()->SetDeviceModel(id, r.deviceModel->ID());
        net()->SetNChannel(id, r.deviceModel->Channels());
    }
    // With the models settled the status rounds bring the amplifiers' state
    // (on, volumes, mutes) into the records the file is written from.
    EXPECT_TRUE(platform::waitUntil(
        [this] {
            for (qint16 id : demo.ids) {
                Amplifiers r;
                net()->ReadStatus(id, r);
                if (r.blnOn != demo.on)
                    return false;
            }
            return true;
        },
        kDeadlineMs));
    ASSERT_TRUE(statusRounds());
    ui.answerFileName(target);
    w->mnuGroupSaveAs_Click();
    EXPECT_EQ(messages(), QStringList());
}

namespace {

// The demo under a locale of other digits than ASCII ones, the locale in force
// before the main window is built, as LANG gives it to the program.
class DemoDigitsTest : public DemoPlantTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        locale = std::make_unique<testenv::ProgramLocale>(GetParam());
        DemoPlantTest::SetUp();
    }
    void TearDown() override
    {
        DemoPlantTest::TearDown();
    }
    ~DemoDigitsTest() override = default;

    // Every number the window shows, on every page, in the locale's digits.
    void expectLocaleDigits(QWidget *window, const QString &what)
    {
        SCOPED_TRACE(what.toStdString());
        ASSERT_NE(window, nullptr);
        // Every text counts: fixed captions ("latency 28uS", "Eq 16/ XOver",
        // "Receiver Number (1)"), channel pairs, the assistants' signals and
        // lamps and every scale show their numbers in the locale's digits.
        const auto systems = testenv::digitSystems(testenv::shownTextsOfEveryPage(window));
        const QChar zero = QLocale().zeroDigit().at(0);
        EXPECT_LE(systems.size(), 1) << "the window mixes digit systems:\n" << testenv::describe(systems).toStdString();
        EXPECT_TRUE(systems.isEmpty() || systems.contains(zero))
            << "the window's numbers are not in the locale's digits:\n" << testenv::describe(systems).toStdString();
        EXPECT_FALSE(systems.isEmpty()) << "the window shows no number at all";
    }

    std::unique_ptr<testenv::ProgramLocale> locale;
};

} // namespace

// Under a locale of Arabic or Persian digits every window of the demo shows
// its numbers in one system, the locale's: ids, temperatures, levels, lists
// and the axes of the graphs included.
TEST_P(DemoDigitsTest, EveryWindowShowsItsNumbersInTheLocalesDigits)
{
    QByteArray file;
    ASSERT_TRUE(platform::readWholeFile(sourceFile("scripts/demo/Demo.grp"), file));
    ASSERT_NO_FATAL_FAILURE(load(file));
    ASSERT_NO_FATAL_FAILURE(goOnLine());
    // The list of the group with the amplifier whose loads are measured.
    // The group's key is kept by value: item() refills the list its answers
    // point into, so a later call leaves an earlier answer dangling.
    const Albero *delay = item(3);
    ASSERT_NE(delay, nullptr);
    const QString delayGroup = delay->strParent;
    ASSERT_NO_FATAL_FAILURE(clickTreeNode(delayGroup));
    ASSERT_TRUE(statusRounds(3));
    expectLocaleDigits(w, QStringLiteral("main window"));

    // Every amplifier's window: V/W, R with and without a processor, TAVO.
    int limiters = 0;
    for (qint16 id : demo.ids) {
        const Albero *a = item(id);
        ASSERT_NE(a, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickTreeNode(a->strParent));
        const QPointer<QWidget> opened = openByDoubleClick(id);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(statusRounds());
        expectLocaleDigits(opened, opened->objectName() + QStringLiteral(" of amplifier ") + QString::number(id));
        // The limiter window of a channel with a processor, opened from the
        // processing block of the amplifier's window.
        if (auto *limiter = opened->findChild<QLabel *>(QStringLiteral("lblLimiterCh1"))) {
            QTest::mouseClick(limiter, Qt::LeftButton);
            ASSERT_TRUE(statusRounds());
            expectLocaleDigits(window(QStringLiteral("frmLimiter")),
                               QStringLiteral("limiter window of amplifier ") + QString::number(id));
            ++limiters;
        }
    }
    EXPECT_GT(limiters, 0) << "no limiter window was looked at";

    // The TAVO window's dialogs, opened from its own controls: the modal ones
    // are looked at while they are up.
    for (qint16 id : demo.ids) {
        if (demo.modelOf(id).family != ampsim::Family::TAVO)
            continue;
        QPointer<frmAmpTAVO> tavo = qobject_cast<frmAmpTAVO *>(openByDoubleClick(id));
        ASSERT_TRUE(tavo);
        QStringList looked;
        const auto previous = tavoeditors::modalRunner();
        tavoeditors::modalRunner() = [&](QDialog *d) {
            if (auto *p = qobject_cast<frmTavoPassword *>(d)) {
                p->setConfirmed(true);
                return;
            }
            looked << d->objectName();
            d->show();
            QCoreApplication::processEvents();
            expectLocaleDigits(d, d->objectName());
            d->close();
        };
        tavo->imgLoudSpeaker_Click();
        ASSERT_TRUE(tavo);
        tavo->imgPressureMode_Click();
        ASSERT_TRUE(tavo);
        tavo->cmdAdvanced_Click();
        tavoeditors::modalRunner() = previous;
        EXPECT_EQ(looked, (QStringList{QStringLiteral("frmLoudspeaker"), QStringLiteral("frmPressureMode")}));
        expectLocaleDigits(window(QStringLiteral("frmAdvancedTavoParameters")), QStringLiteral("advanced parameters"));
    }

    // The damping dialog of an R-series channel.
    for (qint16 id : demo.ids) {
        if (demo.modelOf(id).family != ampsim::Family::RSeries)
            continue;
        Amplifiers r;
        net()->ReadStatus(id, r);
        ampwindows::ShowOutputForm(id, 1, r.deviceModel->Description());
        expectLocaleDigits(window(QStringLiteral("frmOutput")), QStringLiteral("damping dialog"));
        if (QWidget *d = window(QStringLiteral("frmOutput")))
            d->close();
        break;
    }

    // The assistants of both series.
    for (qint16 id : demo.ids) {
        if (demo.modelOf(id).family == ampsim::Family::TAVO)
            continue;
        QPointer<QWidget> assistant = ampwindows::OpenAssistant(id);
        ASSERT_TRUE(assistant);
        ASSERT_TRUE(statusRounds());
        ASSERT_TRUE(assistant);
        expectLocaleDigits(assistant, assistant->objectName() + QStringLiteral(" of amplifier ") + QString::number(id));
    }

    // The network statistics of one amplifier, counting.
    w->mnuStat_Click();
    {
        QWidget *stat = window(QStringLiteral("frmNetworkStat"));
        ASSERT_NE(stat, nullptr);
        auto *ids = stat->findChild<QComboBox *>(QStringLiteral("cmbIdToMonitor"));
        ASSERT_NE(ids, nullptr);
        ids->setCurrentIndex(1);
        auto *start = stat->findChild<QPushButton *>(QStringLiteral("cmdStart"));
        ASSERT_NE(start, nullptr);
        start->click();
        ASSERT_TRUE(statusRounds(4));
    }
    expectLocaleDigits(window(QStringLiteral("frmNetworkStat")), QStringLiteral("network statistics"));

    // A group's panel, opened from the tree.
    {
        GroupTree::Node *node = g()->tv1->nodeByKey(delayGroup);
        ASSERT_NE(node, nullptr);
        const QString name = node->text(0);
        const QPoint p = g()->tv1->visualItemRect(node).center();
        QTest::mouseClick(g()->tv1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g()->tv1->viewport(), Qt::LeftButton, {}, p);
        expectLocaleDigits(w->FindGroupDetailsForm(name), QStringLiteral("group panel"));
    }

    // The print preview of an amplifier's preset, with its zoom.
    w->PrintPreset(demo.ids.first());
    expectLocaleDigits(PrnPrv::existing(), QStringLiteral("print preview"));
    if (PrnPrv::existing())
        PrnPrv::existing()->close();

    // The equalizer of the amplifier with a processor, its band list and its graph.
    w->ShowDSPEq(3, 1);
    expectLocaleDigits(window(QStringLiteral("frmDspEqualizer")), QStringLiteral("equalizer"));

    w->mnuPreferences_Click();
    expectLocaleDigits(window(QStringLiteral("frmPreferences")), QStringLiteral("preferences"));

    // The scheduler with a programme: dates, times, periods and ids.
    w->mnuAmpProperties_Click();
    auto *scheduler = qobject_cast<frmScheduler *>(window(QStringLiteral("frmScheduler")));
    ASSERT_NE(scheduler, nullptr);
    scheduler->tv1->setCurrentItem(scheduler->tv1->topLevelItem(0));
    scheduler->tv1_NodeClick(scheduler->tv1->topLevelItem(0));
    ASSERT_GT(scheduler->ListView1->topLevelItemCount(), 0);
    QTreeWidgetItem *row = scheduler->ListView1->topLevelItem(0);
    scheduler->ListView1->setCurrentItem(row);
    scheduler->txtOn->setText(platform::localeDigits(QStringLiteral("08:30")));
    scheduler->txtOff->setText(platform::localeDigits(QStringLiteral("23:15")));
    scheduler->txtDays->setText(platform::localeWhole(2));
    scheduler->Timer1_Timer();
    ASSERT_TRUE(scheduler->cmdApplySelected->isEnabled());
    scheduler->cmdApplySelected->click();
    scheduler->ListView1_ItemClick(scheduler->ListView1->topLevelItem(0));
    expectLocaleDigits(scheduler, QStringLiteral("scheduler"));
    // What the programme file holds stays ASCII.
    qint32 id = 0;
    ASSERT_TRUE(platform::numericToInt32(scheduler->ListView1->topLevelItem(0)->text(2), &id));
    QString on, days;
    w->m_objIni.GetKey(QString::number(id), QStringLiteral("On"), on);
    w->m_objIni.GetKey(QString::number(id), QStringLiteral("Days"), days);
    EXPECT_EQ(on, QStringLiteral("08:30"));
    EXPECT_EQ(days, QStringLiteral("2"));

    // The firmware update with an amplifier chosen, last: it holds the polls
    // while it is up.
    auto firmware = whenShown<frmFirmwareUpdate>(QStringLiteral("frmFirmwareUpdate"), [this](frmFirmwareUpdate *d) {
        d->cmbDeviceID->setCurrentIndex(0);
        expectLocaleDigits(d, QStringLiteral("firmware update"));
        d->reject();
    });
    w->mnuUpdateFw_Click();
    EXPECT_TRUE(*firmware);
}

INSTANTIATE_TEST_SUITE_P(Locales, DemoDigitsTest, ::testing::Values("ar_EG.UTF-8", "fa_IR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return testenv::localeLabel(info.param).toStdString();
                         });
