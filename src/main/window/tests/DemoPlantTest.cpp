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
#include "presets/PresetText.h"
#include "ProtocolTestSupport.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "plant/frmDialogPCMaster.h"

#include <amp/AmpInterf.h>
#include <GroupFile.h>
#include <GroupTree.h>
#include <ModelType.h>
#include <SafeFile.h>
#include <StatusList.h>

#include <QCheckBox>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

constexpr qint64 kDeadlineMs = 5000;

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
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != w && top->isVisible())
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
        platform::waitMs(600);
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
    platform::waitMs(600);
    ui.answerFileName(target);
    w->mnuGroupSaveAs_Click();
    EXPECT_EQ(messages(), QStringList());
}
