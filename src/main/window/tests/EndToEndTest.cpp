// The whole program against emulated amplifiers on UDP loopback, on the real
// clock: a plant of one amplifier of each kind (V/W, R, R with DSP, TAVO) goes
// on line, its status shows in the group view, every kind of window opens as a
// double click opens it, the R window with DSP opens its equalizer, volumes
// travel both ways between the windows and the amplifiers, and a window goes
// with its amplifier. Every wait is for a condition, with a deadline.
#include "plant/tests/ItemsFixture.h"
#include "Readability.h"
#include "CodePageNames.h"

#include "amp/AmpHost.h"
#include "amp/AssistantWindow.h"
#include "app/Globals.h"
#include "tavo/TavoCommon.h"
#include "dsp/frmDspEqualizerHost.h"

#include "ProtocolConst.h"
#include "ProtocolTestSupport.h"
#include "LocaleNumber.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "UdpSocketControl.h"
#include "clsProtocol.h"
#include "amp/frmAssistant.h"
#include "amp/frmOutput.h"
#include "controls/ctlStatusButton.h"
#include "presets/PresetText.h"
#include "schedule/Schedule.h"
#include <Clock.h>
#include "plant/frmDialogPCMaster.h"
#include "plant/frmEdit.h"
#include "window/frmGroupDetails.h"
#include "plant/frmMismatchAdvanced.h"

#include <amp/AmpInterf.h>
#include <Amp_R.h>
#include <Amplifiermonitor.h>
#include <DspPictures.h>
#include <MonitorLook.h>
#include <PicToggle.h>
#include <StatusList.h>
#include <TransPicBox.h>
#include <VexaControlAssistant.h>
#include <VexaSlider.h>

#include <AnsiText.h>
#include <FrontPanel.h>
#include <ProgramFolder.h>
#include <ProgramLook.h>
#include <SystemScheme.h>
#include <UiFonts.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr qint16 kVw = 1;
constexpr qint16 kR = 2;
constexpr qint16 kRDsp = 3;
constexpr qint16 kTavo = 4;
// A few poll rounds over loopback; the conditions usually hold within 300 ms,
// on a busy machine (other builds, the sanitizers) within many times that. A
// wait ends as soon as its condition holds: the bound only says when to give up.
constexpr qint64 kDeadlineMs = 30000;

// Status list columns.
constexpr int kOnLineCell = 3;
constexpr int kOnCell = 4;
constexpr int kTempCell = 6;
constexpr int kIpCell = 19;

struct PlantAmp
{
    qint16 id;
    const char *name;
    ampsim::Family family;
    bool dsp;
    Real_Device_Model model;
    const char *modelText;
    const char *window;
    int channels = 2;
};

// A V/W amplifier of four channels, the other series' second model.
constexpr qint16 kVw4 = 7;

const PlantAmp kPlant[] = {
    {kVw, "FOH Left", ampsim::Family::VW, false, Real_Device_Model::REAL_MODEL_W_Amplifier, "W", "frmAmplifier"},
    {kR, "FOH Right", ampsim::Family::RSeries, false, Real_Device_Model::REAL_MODEL_R3_Amplifier, "R3", "frmAmp_R"},
    {kRDsp, "Delay", ampsim::Family::RSeries, true, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, "R3", "frmAmp_R"},
    {kTavo, "Sub", ampsim::Family::TAVO, false, Real_Device_Model::REAL_MODEL_TAVO, "TAVO", "frmAmpTAVO", 1},
};
// Joins the plant for the cases that need a second V/W amplifier.
const PlantAmp kMonitor{kVw4, "Monitor", ampsim::Family::VW, false, Real_Device_Model::REAL_MODEL_V_Amplifier, "V",
                        "frmAmplifier", 4};

int channelsOf(const PlantAmp &p)
{
    return p.channels;
}

// What the program decided to send each amplifier, told apart from the
// protocol's own tries of it. A request that no acknowledgement answered
// within its time-out is sent again, the same to the byte (up to
// C_NUM_RETRAY tries in all); on a busy machine the acknowledgement may
// still be on its way, and the amplifier then hears one command more than
// once. A frame counts as a try of the one before it to the same amplifier
// only when it is that frame again and the program had read no
// acknowledgement of that letter from that amplifier between sending the
// two; any other frame is one the program decided, and counts.
//
// Where the program stood when it read an acknowledgement is told by its
// own count of the requests it sent each amplifier: the n-th frame an
// amplifier hears from it is the n-th it sent (loopback keeps their order).
class DecidedFrames
{
public:
    // Processor writes ('x' of a parameter, H, or of a block, j) count as 'H'.
    static char keyOf(const ampsim::Request &r)
    {
        if (r.command == 'x' && r.params.size() >= 3 && (r.params.at(2) == 'H' || r.params.at(2) == 'j'))
            return 'H';
        return r.command;
    }

    // The amplifiers' frames from now on.
    void watch(ampsim::UdpBus &bus, const std::vector<qint16> &ids)
    {
        for (qint16 id : ids)
            m_amps.try_emplace(id);
        QObject::connect(&bus, &ampsim::UdpBus::requestSeen, &m_context,
                         [this](const ampsim::Request &r) { heard(r); });
    }
    // The program's protocol object, at each start of the program.
    void attach(clsProtocol *protocol)
    {
        m_protocol = protocol;
        for (auto &[id, a] : m_amps)
            a.base = protocol->NumComandi(id) - a.heard;
        auto *socket = protocol->findChild<platform::UdpSocketControl *>();
        if (!socket)
            return;
        QObject::connect(socket, &platform::UdpSocketControl::DataArrival, &m_context,
                         [this](const QByteArray &datagram, const QString &, quint16) { read(datagram); });
    }

    int count(qint16 id, char key) const
    {
        const auto a = m_amps.find(id);
        if (a == m_amps.end())
            return 0;
        const auto n = a->second.counts.find(key);
        return n == a->second.counts.end() ? 0 : n->second;
    }
    // The frames of that amplifier the protocol sent again as tries.
    int tries(qint16 id) const
    {
        const auto a = m_amps.find(id);
        return a == m_amps.end() ? 0 : a->second.retries;
    }

private:
    struct Amp
    {
        qint64 heard = 0;  // frames it heard addressed to it
        qint64 base = 0;   // the program's count of requests to it when it had heard none
        QByteArray last;   // the last frame it heard
        qint64 lastSent = -1; // that frame's place in the program's count
        int triesOfLast = 0;
        int retries = 0;
        // Acknowledgements the program read: its count of requests then, and the letter.
        std::vector<std::pair<qint64, char>> acks;
        std::map<char, int> counts;
    };


    void heard(const ampsim::Request &r)
    {
        if (!r.checksumOk || r.id < 0)
            return;
        if (r.id == ProtocolConst::C_BROADCAST_ID) {
            // To every amplifier, never tried again.
            for (auto &[id, a] : m_amps)
                ++a.counts[keyOf(r)];
            return;
        }
        const auto known = m_amps.find(r.id);
        if (known == m_amps.end())
            return;
        Amp &a = known->second;
        const qint64 sent = a.base + ++a.heard;
        const bool acknowledged = std::any_of(a.acks.begin(), a.acks.end(), [&](const auto &ack) {
            return ack.second == r.command && ack.first >= a.lastSent && ack.first < sent;
        });
        if (r.frame == a.last && !acknowledged && a.triesOfLast < ProtocolConst::C_NUM_RETRAY) {
            ++a.triesOfLast;
            ++a.retries;
        } else {
            a.triesOfLast = 1;
            ++a.counts[keyOf(r)];
        }
        a.last = r.frame;
        a.lastSent = sent;
        std::erase_if(a.acks, [&](const auto &ack) { return ack.first < sent; });
    }

    void read(const QByteArray &datagram)
    {
        if (!m_protocol)
            return;
        for (const QByteArray &frame : ampsim::wire::FrameCutter().feed(datagram)) {
            const ampsim::Request r = ampsim::wire::decode(frame);
            if (const auto known = r.checksumOk ? m_amps.find(r.id) : m_amps.end(); known != m_amps.end())
                known->second.acks.push_back({m_protocol->NumComandi(r.id), r.command});
        }
    }

    QPointer<clsProtocol> m_protocol;
    std::map<qint16, Amp> m_amps;
    QObject m_context;
};

class EndToEndTest : public ItemsTest
{
public:
    // The table rows below work the fixture from outside.
    using FaceTest::messages;
    using FaceTest::ui;
    using FaceTest::window;
    using FaceTest::writeFile;
    using ItemsTest::g;
    using ItemsTest::net;
    using FaceTest::path;
    using ItemsTest::netHolds;
    using ItemsTest::plant;
    using ItemsTest::select;
    using ItemsTest::w;
    using ItemsTest::whenShown;

    EndToEndTest()
    {
        // Replies come over real sockets in real time.
        platform::setClock(nullptr);
    }
    ~EndToEndTest() override
    {
        for (const QPointer<QWidget> &top : topLevels()) {
            if (top && top != w && top->isVisible())
                top->close();
        }
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The amplifiers live and switched on, the program set to UDP with its
    // broadcasts going to the emulator, and the plant in the main window.
    void SetUp() override
    {
        const quint16 port = testenv::freeUdpPort();
        amps = plantAmps();
        if (withMonitor)
            amps.push_back(kMonitor);
        for (const PlantAmp &p : amps) {
            const QHostAddress address(QStringLiteral("127.0.0.%1").arg(60 + p.id));
            ampsim::Amplifier *a = bus.addAmplifier(p.id, address, port, p.family);
            ASSERT_NE(a, nullptr) << address.toString().toStdString();
            // An amplifier leaves the factory with its processor set up: a
            // blank one would hold a loudspeaker model of zeros, which no
            // dialog can work from.
            a->loadFactorySettings();
            a->live().enabled = true;
            a->state().hasDsp = p.dsp;
            a->state().power = true;
            a->state().channels = channelsOf(p);
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        setEnv("CORVANTA_UDP_BROADCAST", "127.0.0.250");
        setEnv("CORVANTA_UDP_REMOTE_PORT", QByteArray::number(port));
        setEnv("CORVANTA_UDP_LOCAL_PORT", QByteArray::number(testenv::freeUdpPort()));
        writeFile(QStringLiteral("settings.ini"), "[Socket]\r\nUseSocket=1\r\n");
        ASSERT_TRUE(open());
        w->resize(1100, 640);
        net()->ProtocollClass()->setNetworkAliveQuery(&alive);
        std::vector<qint16> ids;
        for (const PlantAmp &p : amps)
            ids.push_back(p.id);
        decided.watch(bus, ids);
        decided.attach(net()->ProtocollClass());
        for (const PlantAmp &p : amps) {
            net()->AddDevice(p.id, p.model);
            ASSERT_TRUE(g()->NewAmp(p.id, QString::fromLatin1(p.name), false, false, true, true,
                                    static_cast<qint16>(channelsOf(p)), QString::fromLatin1(p.modelText)));
        }
    }

    // The amplifiers of the plant, the monitor apart.
    virtual std::vector<PlantAmp> plantAmps() const { return {std::begin(kPlant), std::end(kPlant)}; }

    void setEnv(const char *name, const QByteArray &value)
    {
        env.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
    }

    ampsim::Amplifier &amp(qint16 id) { return *bus.amplifier(id); }

    // The plant's structure, with its groups, saved with its amplifiers'
    // settings (what the program sends them as master) and opened as the
    // operator opens a system: System > Load.
    void openSystem(const QString &file, const QByteArray &text)
    {
        writeFile(file, text);
        ASSERT_TRUE(g()->LoadGroup(path(file))) << g()->LastFileError().toStdString();
        ui.answerFileName(path(file));
        w->menuItem(QStringLiteral("mnuGroupSaveAs"))->trigger();
        ui.clear();
        ui.answerFileName(path(file));
        w->menuItem(QStringLiteral("mnuGroupLoad"))->trigger();
        ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }

    // The program quits as the operator quits it and starts again (a new
    // main window and network control), while the amplifiers keep their
    // state.
    void restart()
    {
        const qsizetype endings = ended.size();
        ui.answer(platform::MsgResult::Yes); // "Are you sure you want to exit application?"
        w->close();
        ASSERT_TRUE(eventually([&] { return w->closingState() == frmGroup::Closing::Ended; }));
        ASSERT_EQ(ended.size(), endings + 1);
        StartUp::reset();
        StartUp::setEndProgramHook([this](int code) { ended.append(code); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.clear();
        ASSERT_TRUE(open());
        w->resize(1100, 640);
        net()->ProtocollClass()->setNetworkAliveQuery(&alive);
        decided.attach(net()->ProtocollClass());
    }

    // Goes on line as the operator does, answering the master/slave question
    // as a slave (the program takes the amplifiers' settings) unless asMaster
    // says otherwise: with the On-Line box, or (sooner found) with Find
    // amplifiers. Returns once every amplifier answers, but those away.
    void goOnLine(bool byTheBox = false, bool master = false)
    {
        auto answered = whenShown<frmDialogPCMaster>(QStringLiteral("frmDialogPCMaster"), [master](frmDialogPCMaster *d) {
            (master ? d->cmdMaster : d->cmdSlave)->click();
        });
        if (byTheBox) {
            g()->chkOnLine->click();
        } else {
            ui.answer(platform::MsgResult::Yes); // "Go online?"
            g()->cmdSearch->click();
        }
        ASSERT_TRUE(*answered);
        ASSERT_TRUE(net()->OnLine());
        ASSERT_TRUE(g()->chkOnLine->isChecked());
        ASSERT_TRUE(eventually([this] {
            for (const PlantAmp &p : amps) {
                if (!away.contains(p.id) && !net()->IsConnected(p.id))
                    return false;
            }
            return true;
        }));
        ui.clear();
    }

    static bool eventually(const std::function<bool()> &condition, qint64 deadlineMs = kDeadlineMs)
    {
        return platform::waitUntil(condition, deadlineMs);
    }

    // Every amplifier of the plant answers that many more status polls.
    bool everyAmplifierPolled(int polls)
    {
        std::map<qint16, int> before;
        for (const PlantAmp &p : amps)
            before[p.id] = amp(p.id).received('S');
        return eventually([&] {
            return std::all_of(amps.begin(), amps.end(),
                               [&](const PlantAmp &p) { return amp(p.id).received('S') >= before[p.id] + polls; });
        });
    }

    StatusList::Item *row(qint16 id) const { return g()->ListView1->itemByTag(QStringLiteral("A%1").arg(id)); }
    QString cellTip(qint16 id, int column) const
    {
        StatusList::Item *r = row(id);
        return r ? r->toolTip(column) : QString();
    }
    QString cellText(qint16 id, int column) const
    {
        StatusList::Item *r = row(id);
        return r ? r->text(column) : QString();
    }

    // Double-clicks the amplifier's row of the status list as a person does;
    // its amplifier window once it is open.
    QPointer<QWidget> openByDoubleClick(qint16 id)
    {
        StatusList::Item *r = row(id);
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
            if (x->objectName().startsWith(QLatin1String("frmAmp")) && face(x) && face(x)->AmpInterf_IdDevice() == id)
                return x;
        }
        return nullptr;
    }

    static AmpInterf *face(QWidget *window) { return dynamic_cast<AmpInterf *>(window); }
    static VexaSlider *fader(QWidget *window, int channel)
    {
        return monitor::findIndexed<VexaSlider>(window, QStringLiteral("ocxvolume"), channel);
    }
    static QTabWidget *tabs(QWidget *window) { return window->findChild<QTabWidget *>(QStringLiteral("SSTab1")); }

    // Clicks the equalizer block of channel 1 on the R window's DSP page.
    static void clickEqualizerBlock(QWidget *rWindow)
    {
        tabs(rWindow)->setCurrentIndex(Amp_R::TabDspCh1);
        auto *block = rWindow->findChild<TransPicBox *>(QStringLiteral("imgDspCh1Eq16"));
        ASSERT_NE(block, nullptr);
        QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
    }

    // The key of the plant item of that name.
    QString keyOf(const QString &name) const
    {
        for (const Albero &a : g()->SystemStructure()) {
            if (a.strName == name)
                return a.strReference;
        }
        return {};
    }

    // Clicks, or double-clicks, the tree node of the key as a person does.
    void doubleClickNode(const QString &key, bool twice = true)
    {
        GroupTree::Node *node = g()->tv1->nodeByKey(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        g()->tv1->scrollToItem(node);
        QWidget *port = g()->tv1->viewport();
        const QRect rect = g()->tv1->visualItemRect(node);
        const QPoint p(rect.left() + 30, rect.center().y());
        QTest::mouseClick(port, Qt::LeftButton, {}, p);
        if (!twice)
            return;
        QTest::mouseDClick(port, Qt::LeftButton, {}, p);
        QTest::mouseRelease(port, Qt::LeftButton, {}, p);
    }
    void clickNode(const QString &key) { doubleClickNode(key, false); }

    // Drags an amplifier of the tree onto a group, as a person does with the
    // mouse, answering the alignment question.
    void dragInto(const QString &item, const QString &group)
    {
        const auto spot = [this](const QString &key, bool scroll) {
            GroupTree::Node *node = g()->tv1->nodeByKey(key);
            EXPECT_NE(node, nullptr) << key.toStdString();
            if (!node)
                return QPoint();
            if (scroll)
                g()->tv1->scrollToItem(node);
            const QRect rect = g()->tv1->visualItemRect(node);
            return QPoint(rect.left() + 30, rect.center().y());
        };
        // Both in view, the source last scrolled to; the target where it then is.
        spot(keyOf(group), true);
        const QPoint from = spot(keyOf(item), true);
        const QPoint to = spot(keyOf(group), false);
        ASSERT_TRUE(g()->tv1->viewport()->rect().contains(to));
        ASSERT_FALSE(from.isNull() || to.isNull());
        QWidget *port = g()->tv1->viewport();
        ui.answer(platform::MsgResult::Yes);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(port, from + (to - from) * step / 4 + QPoint(step, 0));
        QTest::mouseMove(port, to);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    }

    // The amplifier of the id turns out to carry a DSP; a double click on it
    // brings up the mismatch dialog, answered "Add".
    void addTheMismatchedAmplifier(qint16 id)
    {
        ASSERT_NO_FATAL_FAILURE(makeMismatched(id));
        ASSERT_NO_FATAL_FAILURE(addFromTheMismatchDialog(id));
    }
    // The amplifier of the id turns out to carry a DSP: the program sees
    // another model than the one configured.
    void makeMismatched(qint16 id)
    {
        amp(id).state().hasDsp = true;
        ++amp(id).live().changeCounter;
        ASSERT_TRUE(eventually([this, id] {
            Amplifiers a;
            net()->ReadStatus(id, a);
            return a.deviceModel && a.uiDeviceModel && !a.deviceModel->IsEqual(*a.uiDeviceModel);
        }));
    }
    // A double click on the mismatched amplifier brings up the mismatch
    // dialog, answered "Add".
    void addFromTheMismatchDialog(qint16 id)
    {
        bool seen = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<frmMismatchAdvanced *>(QApplication::activeModalWidget())) {
                seen = true;
                answer.stop();
                d->OKButton->click();
            }
        });
        answer.start();
        openByDoubleClick(id);
        ASSERT_TRUE(eventually([&] { return seen; }));
        ASSERT_NE(g()->FindIndex(QStringLiteral("A-%1").arg(100 + id)), -1) << plant().join(' ').toStdString();
    }

    // What an amplifier holds as the group panel sets it: power, mute of its
    // first two channels and the attenuation of the first, in dB.
    QString held(qint16 id)
    {
        const ampsim::AmpState &st = amp(id).state();
        // The V/W series carries steps of 2 dB up from its 30 dB bottom.
        const int attenuation = amp(id).family() == ampsim::Family::VW ? 30 - 2 * st.volume[0] : st.volume[0];
        return QStringLiteral("%1 %2%3 %4dB")
            .arg(st.power ? "on" : "off")
            .arg(st.mute[0] ? 'M' : '-')
            .arg(st.mute[1] ? 'M' : '-')
            .arg(attenuation);
    }

    // Runs act and tells what followed: dialogs and windows by name (a
    // window that came and went included), messages as "title|prompt", file
    // dialogs as "open|title" or "save|title", documents handed to the
    // desktop as "document|file". What may come after act returns is looked
    // for a moment; with wanted given, until it shows (a busy machine may
    // take longer than that moment).
    QStringList evidenceOf(const std::function<void()> &act, const QString &wanted = QString())
    {
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                before.insert(top);
        }
        QStringList seen;
        const auto note = [&seen](const QString &name) {
            if (!seen.contains(name))
                seen << name;
        };
        const auto runner = frmGroup::modalRunner();
        frmGroup::modalRunner() = [&note](QDialog *d) {
            note(d->objectName());
            d->reject();
        };
        const auto opener = frmGroup::documentOpener();
        frmGroup::documentOpener() = [&note](const QUrl &url) {
            note(QStringLiteral("document|") + url.fileName());
            return true;
        };
        const auto look = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && !before.contains(top) && top->objectName() != QLatin1String("qt_scrollarea_viewport"))
                    note(top->objectName());
            }
        };
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            look();
            if (QWidget *modal = QApplication::activeModalWidget()) {
                note(modal->objectName());
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->reject();
                else
                    modal->close();
            }
        });
        const auto records = [&] {
            for (const platform::UiRecord &r : ui.shown()) {
                switch (r.kind) {
                case platform::UiRecord::Message:
                    note(r.title + QLatin1Char('|') + r.prompt);
                    break;
                case platform::UiRecord::OpenFile:
                    note(QStringLiteral("open|") + r.prompt);
                    break;
                case platform::UiRecord::SaveFile:
                    note(QStringLiteral("save|") + r.prompt);
                    break;
                case platform::UiRecord::Input:
                    note(QStringLiteral("input|") + r.prompt);
                    break;
                }
            }
        };
        closer.start();
        act();
        platform::waitUntil([] { return false; }, 200);
        look();
        if (!wanted.isEmpty()) {
            eventually([&] {
                look();
                records();
                return shows(seen, wanted);
            });
        }
        closer.stop();
        frmGroup::modalRunner() = runner;
        frmGroup::documentOpener() = opener;
        records();
        return seen;
    }
    // The network control's log.
    static QString controlLog()
    {
        QFile f(platform::programFilePath(QStringLiteral("CVXCommLog.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    static bool shows(const QStringList &seen, const QString &wanted)
    {
        for (const QString &e : seen) {
            if (e.startsWith(wanted))
                return true;
        }
        return false;
    }

    // The plant's amplifiers; the monitor joins them when withMonitor is set
    // before SetUp.
    std::vector<PlantAmp> amps;
    bool withMonitor = false;
    // Amplifiers that do not answer when the program goes on line.
    QSet<qint16> away;
    ampsim::UdpBus bus;
    // What the program decided to send, its protocol's tries told apart.
    DecidedFrames decided;
    FakeNetworkAlive alive;
    std::vector<std::unique_ptr<testenv::ScopedEnv>> env;
};

} // namespace

TEST_F(EndToEndTest, ThePlantsStatusShowsInTheGroupView)
{
    goOnLine();
    ASSERT_TRUE(eventually([this] {
        for (const PlantAmp &p : kPlant) {
            if (cellTip(p.id, kOnLineCell) != QLatin1String("The Amp. is connected"))
                return false;
        }
        return true;
    }));
    for (const PlantAmp &p : kPlant) {
        EXPECT_EQ(cellTip(p.id, kOnCell), QStringLiteral("The Amp. is On")) << p.id;
        EXPECT_EQ(cellText(p.id, kTempCell), platform::localeWhole(35) + QString::fromUtf8("°C")) << p.id;
        EXPECT_EQ(cellText(p.id, kIpCell), bus.endpointOf(p.id)) << p.id;
    }
    testenv::saveScreenshot(w, QStringLiteral("EndToEnd-group-view-on-line"));

    // Switched to standby at the amplifier, and a channel muted there.
    amp(kR).state().power = false;
    amp(kRDsp).state().mute[1] = true;
    ++amp(kR).live().changeCounter;
    ++amp(kRDsp).live().changeCounter;
    EXPECT_TRUE(eventually([this] { return cellTip(kR, kOnCell) == QLatin1String("The Amp. is Off"); }));
    EXPECT_TRUE(eventually([this] { return cellTip(kRDsp, 11) == QLatin1String("Mute on ch2"); }));
    EXPECT_EQ(cellTip(kRDsp, kOnCell), QStringLiteral("The Amp. is On"));

    // An amplifier that stops answering.
    ampsim::Fault silent;
    silent.silent = true;
    amp(kTavo).setFault(silent);
    QElapsedTimer t; t.start();
    EXPECT_TRUE(eventually([this] { return cellTip(kTavo, kOnLineCell) == QLatin1String("The Amp. is not connected"); }));
}

TEST_F(EndToEndTest, EveryKindOfWindowOpensFromTheGroupView)
{
    goOnLine(true);
    for (const PlantAmp &p : kPlant) {
        const QPointer<QWidget> window = openByDoubleClick(p.id);
        ASSERT_TRUE(window) << p.id << " " << messages().join('\n').toStdString();
        EXPECT_EQ(window->objectName(), QLatin1String(p.window));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowTitle().startsWith(QLatin1String(p.name) + QStringLiteral(" - ")))
            << window->windowTitle().toStdString();
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - ID %1").arg(p.id)))
            << window->windowTitle().toStdString();
        // (The TAVO window shows no power state.)
        EXPECT_TRUE(p.family == ampsim::Family::TAVO || face(window)->AmpInterf_PowerOn()) << p.id;
        // A second double click brings the same window forward.
        EXPECT_EQ(openByDoubleClick(p.id), window);
    }
    EXPECT_EQ(platform::OpenWindows::list().size(), 1 + static_cast<qsizetype>(std::size(kPlant)));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(EndToEndTest, TheRWindowWithDspOpensTheEqualizerOfItsChannel)
{
    goOnLine();
    const QPointer<QWidget> plain = openByDoubleClick(kR);
    const QPointer<QWidget> dsp = openByDoubleClick(kRDsp);
    ASSERT_TRUE(plain && dsp);
    ASSERT_NE(tabs(dsp), nullptr);
    EXPECT_FALSE(tabs(plain)->isTabEnabled(Amp_R::TabDspCh1)) << "an R amplifier without DSP";
    ASSERT_TRUE(tabs(dsp)->isTabEnabled(Amp_R::TabDspCh1));
    clickEqualizerBlock(dsp);
    QWidget *eq = window(QStringLiteral("frmDspEqualizer"));
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->property("AmplifierId").toInt(), kRDsp);
    EXPECT_EQ(eq->property("Channel").toInt(), 1);
    EXPECT_TRUE(eq->isVisible());
    EXPECT_TRUE(eq->windowTitle().contains(QStringLiteral("Delay"))) << eq->windowTitle().toStdString();
    testenv::saveScreenshot(dsp, QStringLiteral("EndToEnd-frmAmp_R-dsp"));
}

TEST_F(EndToEndTest, AVolumeMovedInAWindowReachesTheAmplifier)
{
    goOnLine();
    for (qint16 id : {kVw, kR, kRDsp}) {
        const QPointer<QWidget> window = openByDoubleClick(id);
        ASSERT_TRUE(window);
        VexaSlider *f = fader(window, 0);
        ASSERT_NE(f, nullptr) << id;
        // One step, as the arrow key on the fader moves it (up from the bottom).
        const qint16 before = face(window)->AmpInterf_Volume(0);
        f->setFocus();
        QTest::keyClick(f, f->Value() == 0 ? Qt::Key_Up : Qt::Key_Down);
        const qint16 shown = face(window)->AmpInterf_Volume(0);
        ASSERT_NE(shown, before) << id;
        // The V/W series carries steps of 2 dB up from its 30 dB bottom.
        const int onWire = id == kVw ? (30 - shown) / 2 : shown;
        EXPECT_TRUE(eventually([&] { return amp(id).state().volume[0] == onWire; }))
            << id << ": the amplifier holds " << int(amp(id).state().volume[0]) << ", the window shows " << shown;
        EXPECT_EQ(amp(id).state().volume[1], 0) << "the other channel stays";
        ASSERT_TRUE(window);
        EXPECT_EQ(face(window)->AmpInterf_Volume(0), shown) << "the next statuses agree with the window";
    }
}

// The amplifier's display holds single-byte text as the files do: a name it
// cannot hold is refused in the edit dialog and never reaches it as '?'; a
// name that fits arrives whole, byte for byte.
TEST_F(EndToEndTest, AnAmplifierRenamedShowsTheNameOnItsDisplayOrNothing)
{
    goOnLine();
    // Going on line gives the amplifier its name from the plant; on a busy
    // machine that frame may still be on its way when the line is up.
    ASSERT_TRUE(eventually([&] { return amp(kR).front().nickname() == "FOH Right"; }))
        << amp(kR).front().nickname().toStdString();
    QByteArray shown = amp(kR).front().nickname();
    for (const testenv::CodePageName &row : testenv::kCodePageNames) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(select(QStringLiteral("A%1").arg(kR)));
        auto seen = whenShown<frmEdit>(QStringLiteral("frmEdit"), [&](frmEdit *d) {
            d->txtName->selectAll();
            QApplication::clipboard()->setText(name);
            d->txtName->paste();
            QCoreApplication::processEvents();
            if (row.refused) {
                d->txtName->setText(name);
                d->cmdOK_Click();
                d->cmdAnnulla->click();
            } else {
                d->cmdOK->click();
            }
        });
        w->menuItem(QStringLiteral("mnuEdit"))->trigger();
        ASSERT_TRUE(*seen);
        if (row.refused) {
            EXPECT_EQ(messages(), QStringList(2, testenv::codePageWarning(row.refused)));
        } else {
            shown = platform::toAnsi(name);
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        }
        EXPECT_TRUE(eventually([&] { return amp(kR).front().nickname() == shown; }))
            << amp(kR).front().nickname().toStdString();
        EXPECT_FALSE(amp(kR).front().nickname().contains('?'));
    }
    EXPECT_EQ(shown, "Wedges");
}

TEST_F(EndToEndTest, WhatChangesAtAnAmplifierShowsInItsOpenWindow)
{
    goOnLine();
    const QPointer<QWidget> r = openByDoubleClick(kRDsp);
    const QPointer<QWidget> vw = openByDoubleClick(kVw);
    const QPointer<QWidget> tavo = openByDoubleClick(kTavo);
    ASSERT_TRUE(r && vw && tavo);

    // R series: the amplifier's own setting wins.
    amp(kRDsp).state().volume[1] = 17;
    ++amp(kRDsp).live().changeCounter;
    EXPECT_TRUE(eventually([&] { return r && face(r)->AmpInterf_Volume(1) == 17; }))
        << "the R window shows " << (r ? face(r)->AmpInterf_Volume(1) : -1);
    EXPECT_EQ(fader(r, 1)->Value(), fader(r, 1)->Valori() - 17) << "the fader stands there too";

    // The program holds the settings of a V/W amplifier: one changed at the
    // amplifier is set back, and its window keeps showing the program's.
    const quint8 held = amp(kVw).state().volume[0];
    const qint16 shown = face(vw)->AmpInterf_Volume(0);
    amp(kVw).state().volume[0] = held + 5;
    EXPECT_TRUE(eventually([&] { return amp(kVw).state().volume[0] == held; }));
    EXPECT_EQ(face(vw)->AmpInterf_Volume(0), shown);

    // Readings: a signal on the TAVO amplifier lights its window's lamp.
    auto *signal = tavo->findChild<PicToggle *>(QStringLiteral("ledSignal"));
    ASSERT_NE(signal, nullptr);
    EXPECT_FALSE(signal->Value());
    amp(kTavo).live().signal[0] = true;
    EXPECT_TRUE(eventually([&] { return signal->Value(); }));

    // Switched off at the amplifier.
    amp(kRDsp).state().power = false;
    ++amp(kRDsp).live().changeCounter;
    EXPECT_TRUE(eventually([&] { return r && !face(r)->AmpInterf_PowerOn(); }));
}

TEST_F(EndToEndTest, AnAmplifiersWindowClosesWhenItTurnsOutAnotherModelOrIsDeleted)
{
    goOnLine();
    const QPointer<QWidget> dsp = openByDoubleClick(kRDsp);
    const QPointer<QWidget> plain = openByDoubleClick(kR);
    const QPointer<QWidget> vw = openByDoubleClick(kVw);
    ASSERT_TRUE(dsp && plain && vw);
    // The amplifier behind the DSP window is swapped for one without DSP.
    amp(kRDsp).state().hasDsp = false;
    EXPECT_TRUE(eventually([&] { return dsp.isNull() || !dsp->isVisible(); }));
    EXPECT_TRUE(messages().isEmpty()) << "no dialog until the amplifier is selected again";

    select(QStringLiteral("A%1").arg(kR));
    ui.answer(platform::MsgResult::Yes);
    w->mnuDelete_Click();
    EXPECT_TRUE(plain.isNull() || !plain->isVisible());
    EXPECT_FALSE(netHolds(kR));
    EXPECT_TRUE(vw && vw->isVisible()) << "the other amplifiers keep theirs";
}

TEST_F(EndToEndTest, ScreenshotsOfThePlantWithItsWindowsOpen)
{
    goOnLine();
    // Something to show: signal on one amplifier, a muted channel on another.
    amp(kR).live().signal = {true, true};
    amp(kRDsp).state().mute[1] = true;
    ++amp(kRDsp).live().changeCounter;
    QList<QPointer<QWidget>> windows{w};
    for (const PlantAmp &p : kPlant)
        windows.append(openByDoubleClick(p.id));
    for (const QPointer<QWidget> &x : windows)
        ASSERT_TRUE(x);
    clickEqualizerBlock(windows[3]);
    windows.append(window(QStringLiteral("frmDspEqualizer")));
    ASSERT_TRUE(windows.last());
    // The mute and the signal have reached the list and the windows.
    ASSERT_TRUE(eventually([&] {
        return cellTip(kRDsp, 11) == QLatin1String("Mute on ch2")
               && cellTip(kR, 10) == QLatin1String("Signal present on ch1");
    }));

    // As an operator would place them: the main window behind, the others cascaded.
    w->move(0, 30);
    QPoint next(260, 90);
    QList<QWidget *> screen{w};
    for (int i = 1; i < windows.size(); ++i) {
        windows[i]->move(next);
        next += QPoint(150, 70);
        screen.append(windows[i]);
        testenv::saveScreenshot(windows[i], QStringLiteral("EndToEnd-%1-%2").arg(i).arg(windows[i]->objectName()));
    }
    testenv::saveScreenshot(w, QStringLiteral("EndToEnd-frmGroup"));
    EXPECT_FALSE(testenv::saveScreenScreenshot(screen, QStringLiteral("EndToEnd-screen")).isEmpty());
}

// ---- the group panel ---------------------------------------------------------
// The plant with a group "Stage" holding two amplifiers and a sub-group
// "Wedges" holding a third; the other two stay under the root (a group file). Each row works
// the panel of Stage, opened by a double click on the group, as an operator
// would.

namespace {

class GroupPanelEndToEnd;

struct PanelRow
{
    const char *name;
    std::function<void(GroupPanelEndToEnd &)> run;
    // Goes on line as PC master (the program's settings win) rather than slave.
    bool master = false;
    // Done to the plant before it goes on line.
    std::function<void(GroupPanelEndToEnd &)> prepare = {};
};

class GroupPanelEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<PanelRow>
{
public:
    void SetUp() override
    {
        withMonitor = true;
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(openSystem(QStringLiteral("Stage.grp"), plantText()));
        ASSERT_EQ(plant(), plantItems());
        if (GetParam().prepare)
            GetParam().prepare(*this);
        goOnLine(false, GetParam().master);
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(openPanel());
    }

    virtual const char *plantText() const { return kStagePlant; }
    virtual QStringList plantItems() const { return kStageItems; }

    inline static const QStringList kStageItems{"G2<R:Stage",   "A1<G2:FOH Left", "A2<G2:FOH Right", "G3<G2:Wedges",
                                                "A3<G3:Delay", "A4<R:Sub",       "A7<R:Monitor"};

    virtual void openPanel() { ASSERT_NO_FATAL_FAILURE(openPanelOf(QStringLiteral("Stage"), panel)); }
    void openPanelOf(const QString &group, QPointer<frmGroupDetails> &opened)
    {
        ASSERT_NO_FATAL_FAILURE(doubleClickNode(keyOf(group)));
        opened = w->FindGroupDetailsForm(group);
        ASSERT_TRUE(opened) << "a double click on the group opens its panel";
        ASSERT_TRUE(opened->isVisible());
    }

    // System > Save As, then System > Load of what was saved, and on line
    // again as the row goes; the Stage panel opened anew.
    void saveAsAndLoad()
    {
        ui.clear();
        ui.answerFileName(path(QStringLiteral("Held.grp")));
        w->menuItem(QStringLiteral("mnuGroupSaveAs"))->trigger();
        ASSERT_FALSE(w->m_blnDaSalvare);
        ui.answerFileName(path(QStringLiteral("Held.grp")));
        w->menuItem(QStringLiteral("mnuGroupLoad"))->trigger();
        ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        ASSERT_TRUE(!panel || !panel->isVisible()) << "loading a system closes its panels";
        ASSERT_EQ(plant(), plantItems());
        ASSERT_NO_FATAL_FAILURE(goOnLine(false, GetParam().master));
        ASSERT_NO_FATAL_FAILURE(openPanel());
    }

    // System > Save As; the program quits as the operator quits it and
    // starts again (a new main window and network control), while the
    // amplifiers keep their state; System > Load, on line, the panel opened.
    void saveAsRestartAndLoad()
    {
        ui.clear();
        ui.answerFileName(path(QStringLiteral("Held.grp")));
        w->menuItem(QStringLiteral("mnuGroupSaveAs"))->trigger();
        ASSERT_FALSE(w->m_blnDaSalvare);
        ASSERT_NO_FATAL_FAILURE(restart());
        ui.answerFileName(path(QStringLiteral("Held.grp")));
        w->menuItem(QStringLiteral("mnuGroupLoad"))->trigger();
        ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        ASSERT_EQ(plant(), plantItems());
        ASSERT_NO_FATAL_FAILURE(goOnLine(false, GetParam().master));
        ASSERT_NO_FATAL_FAILURE(openPanel());
    }

    static constexpr const char *kStagePlant =
        "[PLANT INFORMATIONS]\r\nPlantName=Stage test\r\nEnableAutoSearch=0\r\n"
        "[ITEMS NUMBER]\r\nItemsNumber=8\r\n"
        "[ITEM1]\r\nName=Stage test\r\nReference=R\r\nParent=\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM2]\r\nName=Stage\r\nReference=G2\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM3]\r\nName=FOH Left\r\nReference=A1\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM4]\r\nName=FOH Right\r\nReference=A2\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM5]\r\nName=Wedges\r\nReference=G3\r\nParent=G2\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM6]\r\nName=Delay\r\nReference=A3\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM7]\r\nName=Sub\r\nReference=A4\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM8]\r\nName=Monitor\r\nReference=A7\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n";

    // Checks "Enable" as the operator does, answering Yes.
    void enable() { ASSERT_NO_FATAL_FAILURE(enable(panel)); }
    void enable(frmGroupDetails *of)
    {
        ui.answer(platform::MsgResult::Yes);
        of->chkEnable->click();
        ASSERT_TRUE(of->chkEnable->isChecked());
    }
    static void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }
    bool groupHolds(const QString &state, std::initializer_list<qint16> ids = {kVw, kR, kRDsp})
    {
        return eventually([&] {
            for (qint16 id : ids) {
                if (held(id) != state)
                    return false;
            }
            return true;
        });
    }
    QString heldByGroup()
    {
        QStringList out;
        for (qint16 id : group)
            out << QStringLiteral("%1: %2").arg(id).arg(held(id));
        return out.join(QStringLiteral(", "));
    }

    // Lets every amplifier of the group answer a few more status polls, as
    // they come while an operator takes a moment between two clicks.
    bool statusPollsRun(int polls = 3)
    {
        std::map<qint16, int> before;
        for (qint16 id : group)
            before[id] = amp(id).received('S');
        return eventually([&] {
            for (qint16 id : group) {
                if (amp(id).received('S') < before[id] + polls)
                    return false;
            }
            return true;
        });
    }
    // Two rounds of a group switch set and released, with status polls after
    // each click: held is what the set switch holds the amplifiers in, isSet
    // the panel's own reading of the switch.
    void switchWithPollsBetween(QWidget *box, const QString &held, bool (frmGroupDetails::*isSet)() const,
                                bool enableFirst = true)
    {
        if (enableFirst) {
            ASSERT_NO_FATAL_FAILURE(enable());
        }
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            click(box);
            ASSERT_TRUE(groupHolds(held)) << heldByGroup().toStdString();
            ASSERT_TRUE(statusPollsRun());
            click(box);
            EXPECT_FALSE((panel->*isSet)());
            EXPECT_TRUE(groupHolds(QStringLiteral("on -- 30dB"))) << heldByGroup().toStdString();
            ASSERT_TRUE(statusPollsRun());
        }
    }
    QString groupOf(qint16 id)
    {
        Amplifiers a;
        net()->ReadStatus(id, a);
        return a.strGroupName;
    }

    // FOH Right does not answer when the program goes on line.
    static void awayAtOnLine(GroupPanelEndToEnd &t)
    {
        t.away.insert(kR);
        ampsim::Fault silent;
        silent.silent = true;
        t.amp(kR).setFault(silent);
    }
    // With FOH Right away, the group set as set does it; FOH Right answers
    // again and holds the group's settings within two polls, and keeps them.
    // It gets no frame that would change what the group leaves alone.
    void answersAgain(const std::function<void()> &set, const QString &state)
    {
        ASSERT_NO_FATAL_FAILURE(enable());
        set();
        ASSERT_TRUE(groupHolds(state, {kVw, kRDsp})) << heldByGroup().toStdString();
        EXPECT_EQ(held(kR), QStringLiteral("on -- 0dB")) << "away, it took nothing";
        const int polls = amp(kR).received('S');
        const int power = amp(kR).received('p');
        amp(kR).clearFault();
        ASSERT_TRUE(eventually([&] { return held(kR) == state; }, 30000)) << held(kR).toStdString();
        // Its first status after the silence differs from the last one taken:
        // it is asked again at once to confirm it.
        EXPECT_LE(amp(kR).received('S') - polls, 3) << "within two polls and the confirming status";
        if (state.startsWith(QLatin1String("on"))) {
            EXPECT_EQ(amp(kR).received('p'), power) << "no power frame to an amplifier that is on";
        }
        ASSERT_TRUE(statusPollsRun());
        EXPECT_EQ(held(kR), state);
    }

    // The group enabled, muted and in standby, saved; after reopen (a Load,
    // or a restart and Load) Enable is ticked anew and the group releases
    // and sets again: every amplifier ends on and unmuted.
    void releasesAfter(void (GroupPanelEndToEnd::*reopen)())
    {
        ASSERT_NO_FATAL_FAILURE(enable());
        click(panel->chkMuteStatus);
        click(panel->chkSBy);
        ASSERT_TRUE(groupHolds(QStringLiteral("off MM 30dB"))) << heldByGroup().toStdString();
        ASSERT_TRUE(statusPollsRun());
        ASSERT_NO_FATAL_FAILURE((this->*reopen)());
        ASSERT_TRUE(statusPollsRun());
        ASSERT_EQ(heldByGroup(), QStringLiteral("1: off MM 30dB, 2: off MM 30dB, 3: off MM 30dB"));
        // Ticked anew: unticked first where the group kept its function on.
        if (panel->chkEnable->isChecked())
            panel->chkEnable->click();
        ASSERT_FALSE(panel->chkEnable->isChecked());
        ASSERT_NO_FATAL_FAILURE(enable());
        ASSERT_TRUE(statusPollsRun());
        if (panel->Mute()) {
            click(panel->chkMuteStatus);
            ASSERT_TRUE(statusPollsRun());
        }
        if (panel->Standby())
            click(panel->chkSBy);
        EXPECT_TRUE(groupHolds(QStringLiteral("on -- 30dB"))) << heldByGroup().toStdString();
        ASSERT_TRUE(statusPollsRun());
        ASSERT_NO_FATAL_FAILURE(
            switchWithPollsBetween(panel->chkMuteStatus, QStringLiteral("on MM 30dB"), &frmGroupDetails::Mute, false));
        ASSERT_NO_FATAL_FAILURE(
            switchWithPollsBetween(panel->chkSBy, QStringLiteral("off -- 30dB"), &frmGroupDetails::Standby, false));
    }

    // The same, Enable left ticked as the reopened panel shows it: one click
    // releases each.
    void releasesWithEnableLeftTicked()
    {
        ASSERT_NO_FATAL_FAILURE(enable());
        click(panel->chkMuteStatus);
        click(panel->chkSBy);
        ASSERT_TRUE(groupHolds(QStringLiteral("off MM 30dB"))) << heldByGroup().toStdString();
        ASSERT_TRUE(statusPollsRun());
        ASSERT_NO_FATAL_FAILURE(saveAsAndLoad());
        ASSERT_TRUE(statusPollsRun());
        ASSERT_EQ(heldByGroup(), QStringLiteral("1: off MM 30dB, 2: off MM 30dB, 3: off MM 30dB"));
        ASSERT_TRUE(panel->chkEnable->isChecked());
        ASSERT_TRUE(panel->Standby());
        ASSERT_TRUE(panel->Mute());
        click(panel->chkSBy);
        EXPECT_TRUE(groupHolds(QStringLiteral("on MM 30dB"))) << heldByGroup().toStdString();
        ASSERT_TRUE(statusPollsRun());
        click(panel->chkMuteStatus);
        EXPECT_TRUE(groupHolds(QStringLiteral("on -- 30dB"))) << heldByGroup().toStdString();
        ASSERT_TRUE(statusPollsRun());
        EXPECT_EQ(heldByGroup(), QStringLiteral("1: on -- 30dB, 2: on -- 30dB, 3: on -- 30dB"));
    }

    static constexpr qint16 kGroup[] = {kVw, kR, kRDsp};
    // The amplifiers in the group and its sub-group, whose polls the rows wait for.
    QList<qint16> group{kVw, kR, kRDsp};
    QPointer<frmGroupDetails> panel;
};

const PanelRow kPanelRows[] = {
    {"AttenuationReachesTheGroupAndItsSubGroup",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         // The fader let go ten steps up from its bottom: 20 dB.
         VexaSlider *fader = t.panel->sldOutputAtt;
         fader->setValue(10);
         emit fader->SliderChange();
         EXPECT_EQ(t.panel->lblLevel->text(), platform::localeWhole(-20));
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 20dB"))) << t.heldByGroup().toStdString();
         EXPECT_EQ(t.amp(kTavo).state().volume[0], 0) << "outside the group";
         EXPECT_EQ(t.amp(kVw4).state().volume[0], 0) << "outside the group";
     }},
    {"MuteReachesTheGroupAndItsSubGroup",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.panel->Mute());
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
         EXPECT_FALSE(t.amp(kVw4).state().mute[0]) << "outside the group";
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
     }},
    {"StandbyReachesTheGroupAndItsSubGroup",
     [](GroupPanelEndToEnd &t) {
         // Stored while the function is off, sent when it is enabled.
         t.click(t.panel->chkSBy);
         EXPECT_TRUE(t.panel->Standby());
         EXPECT_TRUE(t.amp(kVw).state().power) << "nothing sent while disabled";
         ASSERT_NO_FATAL_FAILURE(t.enable());
         EXPECT_TRUE(t.groupHolds(QStringLiteral("off -- 30dB"))) << t.heldByGroup().toStdString();
         EXPECT_TRUE(t.amp(kTavo).state().power) << "outside the group";
         t.click(t.panel->chkSBy);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
     }},
    // Polls between the clicks bring the group's own mute and standby back
    // in every status; they stay the group's, and its release undoes them.
    {"MuteAndUnmuteWithStatusPollsBetween",
     [](GroupPanelEndToEnd &t) {
         t.switchWithPollsBetween(t.panel->chkMuteStatus, QStringLiteral("on MM 30dB"), &frmGroupDetails::Mute);
     }},
    {"StandbyAndReleaseWithStatusPollsBetween",
     [](GroupPanelEndToEnd &t) {
         t.switchWithPollsBetween(t.panel->chkSBy, QStringLiteral("off -- 30dB"), &frmGroupDetails::Standby);
     }},
    // "Add" in the mismatch dialog registers the amplifier that answers
    // afresh under its id, in the group; the group mutes it before its first
    // status. It is taken over as it is (on), and the group's unmute, with
    // polls between, reaches it.
    {"AnAmplifierAddedFromTheMismatchDialogStaysOnAndIsUnmuted",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         ASSERT_NO_FATAL_FAILURE(t.addTheMismatchedAmplifier(kR));
         // Its own change counter not ahead of the one the program starts
         // the new record with, as after the amplifier was switched on.
         t.amp(kR).live().changeCounter = 0;
         t.click(t.panel->chkMuteStatus);
         ASSERT_TRUE(t.eventually([&] { return t.net()->IsConnected(kR); }));
         ASSERT_TRUE(t.statusPollsRun());
         EXPECT_TRUE(t.amp(kR).state().power) << "an amplifier that is on stays on";
         EXPECT_EQ(t.groupOf(kR), QStringLiteral("Stage"));
         EXPECT_EQ(t.groupOf(-100 - kR), QString()) << "the placeholder's item is in the root";
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
         // And once more, now that it answers.
         t.click(t.panel->chkMuteStatus);
         ASSERT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
         ASSERT_TRUE(t.statusPollsRun());
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
     }},
    {"AnAmplifierMovedIntoTheEnabledGroupTakesItsSettings",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         t.click(t.panel->chkMuteStatus);
         ASSERT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
         ASSERT_FALSE(t.amp(kVw4).state().mute[0]);
         ASSERT_NO_FATAL_FAILURE(t.dragInto(QStringLiteral("Monitor"), QStringLiteral("Stage")));
         EXPECT_TRUE(t.plant().contains(QStringLiteral("A7<G2:Monitor"))) << t.plant().join(' ').toStdString();
         EXPECT_TRUE(t.eventually([&] { return t.held(kVw4) == QLatin1String("on MM 30dB"); })) << t.held(kVw4).toStdString();
     }},
    // An amplifier away while the group is set gets the group's setting
    // when it answers again.
    {"AnAmplifierAwayDuringTheGroupsMuteTakesItWhenItAnswersAgain",
     [](GroupPanelEndToEnd &t) {
         t.answersAgain([&] { t.click(t.panel->chkMuteStatus); }, QStringLiteral("on MM 30dB"));
     },
     false, &GroupPanelEndToEnd::awayAtOnLine},
    {"AnAmplifierAwayDuringTheGroupsStandbyTakesItWhenItAnswersAgain",
     [](GroupPanelEndToEnd &t) { t.answersAgain([&] { t.click(t.panel->chkSBy); }, QStringLiteral("off -- 30dB")); },
     false, &GroupPanelEndToEnd::awayAtOnLine},
    {"AnAmplifierAwayDuringTheGroupsAttenuationTakesItWhenItAnswersAgain",
     [](GroupPanelEndToEnd &t) {
         t.answersAgain(
             [&] {
                 t.panel->sldOutputAtt->setValue(10);
                 emit t.panel->sldOutputAtt->SliderChange();
             },
             QStringLiteral("on -- 20dB"));
     },
     false, &GroupPanelEndToEnd::awayAtOnLine},
    // The amplifier of another model than the one configured takes no group
    // command; once "Add" takes it in under its id, it takes the group's mute.
    {"AnAmplifierAddedFromTheMismatchDialogTakesTheGroupsMute",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         ASSERT_NO_FATAL_FAILURE(t.makeMismatched(kR));
         t.click(t.panel->chkMuteStatus);
         ASSERT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"), {kVw, kRDsp})) << t.heldByGroup().toStdString();
         ASSERT_EQ(t.held(kR), QStringLiteral("on -- 30dB"));
         const int power = t.amp(kR).received('p');
         ASSERT_NO_FATAL_FAILURE(t.addFromTheMismatchDialog(kR));
         t.amp(kR).live().changeCounter = 0;
         EXPECT_TRUE(t.eventually([&] { return t.held(kR) == QLatin1String("on MM 30dB"); }, 15000))
             << t.held(kR).toStdString();
         ASSERT_TRUE(t.statusPollsRun());
         EXPECT_EQ(t.held(kR), QStringLiteral("on MM 30dB"));
         EXPECT_EQ(t.amp(kR).received('p'), power) << "no power frame to an amplifier that is on";
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
     }},
    // Set, saved, opened again: Enable aligns, and the group releases what it set.
    {"AfterSaveAsAndLoadTheGroupReleasesWhatItSet",
     [](GroupPanelEndToEnd &t) { t.releasesAfter(&GroupPanelEndToEnd::saveAsAndLoad); }},
    {"AfterSaveAsAndLoadTheGroupReleasesWhatItSetAsMaster",
     [](GroupPanelEndToEnd &t) { t.releasesAfter(&GroupPanelEndToEnd::saveAsAndLoad); }, true},
    {"AfterSaveAsAndLoadOneClickReleasesWithEnableLeftTicked",
     [](GroupPanelEndToEnd &t) { t.releasesWithEnableLeftTicked(); }},
    {"AfterSaveAsAndLoadOneClickReleasesWithEnableLeftTickedAsMaster",
     [](GroupPanelEndToEnd &t) { t.releasesWithEnableLeftTicked(); }, true},
    {"AfterARestartAndLoadTheGroupReleasesWhatItSet",
     [](GroupPanelEndToEnd &t) { t.releasesAfter(&GroupPanelEndToEnd::saveAsRestartAndLoad); }},
    {"AfterARestartAndLoadTheGroupReleasesWhatItSetAsMaster",
     [](GroupPanelEndToEnd &t) { t.releasesAfter(&GroupPanelEndToEnd::saveAsRestartAndLoad); }, true},
    // Out of the muted group, an amplifier is its own again; back in, the
    // group mutes it, and its unmute releases it.
    {"AnAmplifierMovedOutOfTheMutedGroupAndBackIsReleasedByItsUnmute",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         t.click(t.panel->chkMuteStatus);
         ASSERT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
         ASSERT_TRUE(t.statusPollsRun());
         ASSERT_NO_FATAL_FAILURE(t.dragInto(QStringLiteral("FOH Left"), QStringLiteral("Stage test")));
         ASSERT_TRUE(t.plant().contains(QStringLiteral("A1<R:FOH Left"))) << t.plant().join(' ').toStdString();
         EXPECT_TRUE(t.eventually([&] { return t.held(kVw) == QLatin1String("on -- 30dB"); })) << t.held(kVw).toStdString();
         ASSERT_TRUE(t.statusPollsRun());
         EXPECT_EQ(t.held(kVw), QStringLiteral("on -- 30dB")) << "its own state, in the root";
         ASSERT_NO_FATAL_FAILURE(t.dragInto(QStringLiteral("FOH Left"), QStringLiteral("Stage")));
         ASSERT_TRUE(t.plant().contains(QStringLiteral("A1<G2:FOH Left"))) << t.plant().join(' ').toStdString();
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
         ASSERT_TRUE(t.statusPollsRun());
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
     }},
    // Into a sub-group of the muted group: the mute still holds, and nothing
    // lifts it even for a moment.
    {"AnAmplifierMovedWhereTheSameMuteHoldsIsNeverUnmuted",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.enable());
         t.click(t.panel->chkMuteStatus);
         ASSERT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
         const int mutes = t.amp(kVw).received('m');
         ASSERT_NO_FATAL_FAILURE(t.dragInto(QStringLiteral("FOH Left"), QStringLiteral("Wedges")));
         ASSERT_TRUE(t.plant().contains(QStringLiteral("A1<G3:FOH Left"))) << t.plant().join(' ').toStdString();
         ASSERT_TRUE(t.statusPollsRun());
         EXPECT_EQ(t.amp(kVw).received('m'), mutes) << "no mute frame at all";
         EXPECT_EQ(t.held(kVw), QStringLiteral("on MM 30dB"));
         t.click(t.panel->chkMuteStatus);
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on -- 30dB"))) << t.heldByGroup().toStdString();
     }},
    {"RenamingTheGroupCarriesItsPanelAndSettings",
     [](GroupPanelEndToEnd &t) {
         t.click(t.panel->chkMuteStatus); // stored only
         ASSERT_NO_FATAL_FAILURE(t.select(t.keyOf(QStringLiteral("Stage"))));
         auto seen = t.whenShown<frmEdit>(QStringLiteral("frmEdit"), [](frmEdit *d) {
             d->txtName->setText(QStringLiteral("Band"));
             d->cmdOK->click();
         });
         t.w->menuItem(QStringLiteral("mnuEdit"))->trigger();
         ASSERT_TRUE(*seen);
         ASSERT_TRUE(t.panel);
         EXPECT_EQ(t.panel->windowTitle(), QStringLiteral("Band"));
         EXPECT_EQ(t.w->FindGroupSettings(QStringLiteral("Stage")), 0);
         const frmGroup::GroupSettings *record = t.w->groupSettings(t.w->FindGroupSettings(QStringLiteral("Band")));
         ASSERT_NE(record, nullptr);
         EXPECT_TRUE(record->Mute) << "the record went with the name";
         // Its panel is the one the renamed group opens.
         ASSERT_NO_FATAL_FAILURE(t.doubleClickNode(t.keyOf(QStringLiteral("Band"))));
         EXPECT_EQ(t.w->FindGroupDetailsForm(QStringLiteral("Band")), t.panel.data());
         // Enabled under its new name, it reaches the same amplifiers.
         ASSERT_NO_FATAL_FAILURE(t.enable());
         EXPECT_TRUE(t.groupHolds(QStringLiteral("on MM 30dB"))) << t.heldByGroup().toStdString();
     }},
    {"DeletingTheGroupClosesItsPanel",
     [](GroupPanelEndToEnd &t) {
         ASSERT_NO_FATAL_FAILURE(t.select(t.keyOf(QStringLiteral("Stage"))));
         t.ui.answer(platform::MsgResult::Yes);
         t.w->menuItem(QStringLiteral("mnuDelete"))->trigger();
         EXPECT_TRUE(t.panel.isNull() || !t.panel->isVisible());
         EXPECT_EQ(t.w->FindGroupDetailsForm(QStringLiteral("Stage")), nullptr);
         for (qint16 id : GroupPanelEndToEnd::kGroup)
             EXPECT_FALSE(t.netHolds(id)) << id;
         EXPECT_TRUE(t.netHolds(kTavo));
     }},
    // The panel's texts as Qt draws them, while its commands are off and once
    // they are enabled: every value and caption reads on its background.
    {"ItsTextsCanBeReadWithItsCommandsOffOrOn",
     [](GroupPanelEndToEnd &t) {
         for (const bool on : {false, true}) {
             if (on) {
                 ASSERT_NO_FATAL_FAILURE(t.enable());
             }
             ASSERT_TRUE(t.panel);
             QList<readability::Finding> found = readability::unreadableTexts(t.panel);
             for (QTreeWidget *list : t.panel->findChildren<QTreeWidget *>()) {
                 if (list->isVisibleTo(t.panel))
                     found += readability::unreadableCells(list);
             }
             EXPECT_TRUE(found.isEmpty()) << (on ? "enabled: " : "off: ")
                                          << readability::describe(found).toStdString();
             EXPECT_TRUE(readability::cutNumbers(t.panel).isEmpty())
                 << readability::cutNumbers(t.panel).join('\n').toStdString();
         }
     }},
};

} // namespace

TEST_P(GroupPanelEndToEnd, Row)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Panel, GroupPanelEndToEnd, ::testing::ValuesIn(kPanelRows),
                         [](const ::testing::TestParamInfo<PanelRow> &info) { return std::string(info.param.name); });

// ---- what nested groups hold -------------------------------------------------
// "Wedges" inside "Stage" holds Delay (R with DSP) and Sub (TAVO); FOH Left
// (V/W) and FOH Right (R) sit directly in Stage, Monitor (a four-channel V)
// in the root. Both panels are open and enabled, the polls running; each row
// works them as an operator would and reads what the amplifiers hold.

namespace {

class GroupHoldsEndToEnd : public GroupPanelEndToEnd
{
public:
    void SetUp() override
    {
        group = {kVw, kR, kRDsp, kTavo};
        ASSERT_NO_FATAL_FAILURE(GroupPanelEndToEnd::SetUp());
        ASSERT_NO_FATAL_FAILURE(enable(panel));
        ASSERT_NO_FATAL_FAILURE(enable(wedges));
        ASSERT_TRUE(statusPollsRun());
        ASSERT_EQ(holds(), QStringLiteral("on- on- on- on-"));
    }
    // Wedges' panel first: its settings are the first the program keeps.
    void openPanel() override
    {
        ASSERT_NO_FATAL_FAILURE(openPanelOf(QStringLiteral("Wedges"), wedges));
        ASSERT_NO_FATAL_FAILURE(openPanelOf(QStringLiteral("Stage"), panel));
    }
    const char *plantText() const override { return kNestedPlant; }
    QStringList plantItems() const override
    {
        return {"G2<R:Stage", "A1<G2:FOH Left", "A2<G2:FOH Right", "G3<G2:Wedges",
                "A3<G3:Delay", "A4<G3:Sub",       "A7<R:Monitor"};
    }
    static constexpr const char *kNestedPlant =
        "[PLANT INFORMATIONS]\r\nPlantName=Hold test\r\nEnableAutoSearch=0\r\n"
        "[ITEMS NUMBER]\r\nItemsNumber=8\r\n"
        "[ITEM1]\r\nName=Hold test\r\nReference=R\r\nParent=\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM2]\r\nName=Stage\r\nReference=G2\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM3]\r\nName=FOH Left\r\nReference=A1\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM4]\r\nName=FOH Right\r\nReference=A2\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM5]\r\nName=Wedges\r\nReference=G3\r\nParent=G2\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM6]\r\nName=Delay\r\nReference=A3\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM7]\r\nName=Sub\r\nReference=A4\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM8]\r\nName=Monitor\r\nReference=A7\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n";

    // Power and mute of channel 1 of FOH Left and FOH Right (Stage), Delay
    // and Sub (Wedges): "onM" is on and muted, "off-" in standby, unmuted.
    QString holds()
    {
        QStringList out;
        for (qint16 id : group) {
            const ampsim::AmpState &st = amp(id).state();
            out << QString::fromLatin1(st.power ? "on" : "off") + QLatin1Char(st.mute[0] ? 'M' : '-');
        }
        return out.join(QLatin1Char(' '));
    }
    // One click of the operator: "S+M" mutes Stage, "W-B" releases Wedges'
    // standby, "SE" unticks Stage's Enable and ticks it again.
    void step(const QString &what)
    {
        frmGroupDetails *of = what.startsWith(QLatin1Char('S')) ? panel.data() : wedges.data();
        ASSERT_NE(of, nullptr) << what.toStdString();
        if (what.mid(1) == QLatin1String("E")) {
            of->chkEnable->click();
            ASSERT_FALSE(of->chkEnable->isChecked());
            ASSERT_NO_FATAL_FAILURE(enable(of));
            return;
        }
        const bool set = what.at(1) == QLatin1Char('+');
        const bool mute = what.at(2) == QLatin1Char('M');
        const auto shown = [&] { return mute ? of->Mute() : of->Standby(); };
        ASSERT_EQ(shown(), !set) << what.toStdString();
        click(mute ? static_cast<QWidget *>(of->chkMuteStatus) : static_cast<QWidget *>(of->chkSBy));
        ASSERT_EQ(shown(), set) << what.toStdString();
    }
    // Steps and what the amplifiers hold after each, with polls between.
    void run(std::initializer_list<std::pair<const char *, const char *>> script)
    {
        for (const auto &line : script) {
            // Named, not bound: clang before 16 cannot capture a structured
            // binding in a lambda.
            const char *const what = line.first;
            const char *const expected = line.second;
            SCOPED_TRACE(what);
            ASSERT_NO_FATAL_FAILURE(step(QString::fromLatin1(what)));
            EXPECT_TRUE(eventually([&] { return holds() == QLatin1String(expected); })) << holds().toStdString();
            ASSERT_TRUE(statusPollsRun());
            EXPECT_EQ(holds(), QLatin1String(expected)) << "after polls";
        }
    }
    // The setting frames (power, mute, attenuation) an amplifier received.
    int settingFrames(qint16 id)
    {
        int n = 0;
        for (char c : {'p', 'm', 'v', 'w'})
            n += amp(id).received(c);
        return n;
    }
    // The amplifiers stop answering until the program notices, then answer
    // again and are polled a few times. Returns the setting frames each got
    // from its answering again on.
    std::map<qint16, int> answerAgain(const QList<qint16> &ids)
    {
        ampsim::Fault silent;
        silent.silent = true;
        for (qint16 id : ids)
            amp(id).setFault(silent);
        EXPECT_TRUE(eventually(
            [&] { return std::none_of(ids.begin(), ids.end(), [&](qint16 id) { return net()->IsConnected(id); }); },
            30000));
        std::map<qint16, int> before;
        for (qint16 id : ids) {
            before[id] = settingFrames(id);
            amp(id).clearFault();
        }
        EXPECT_TRUE(eventually(
            [&] { return std::all_of(ids.begin(), ids.end(), [&](qint16 id) { return net()->IsConnected(id); }); },
            30000));
        EXPECT_TRUE(statusPollsRun(4));
        std::map<qint16, int> got;
        for (qint16 id : ids)
            got[id] = settingFrames(id) - before[id];
        return got;
    }
    // Off line with the On-Line box and on line again as the row goes;
    // returns the setting frames each amplifier got from going on line on.
    std::map<qint16, int> offAndOnLine()
    {
        g()->chkOnLine->click();
        EXPECT_TRUE(eventually([&] { return !net()->OnLine(); }));
        std::map<qint16, int> before;
        for (qint16 id : group)
            before[id] = settingFrames(id);
        goOnLine(true, GetParam().master);
        EXPECT_TRUE(statusPollsRun(4));
        std::map<qint16, int> got;
        for (qint16 id : group)
            got[id] = settingFrames(id) - before[id];
        return got;
    }
    // Sets Stage's fader to an attenuation, as a let-go drag does.
    void fade(int dB)
    {
        panel->sldOutputAtt->setValue(30 - dB);
        emit panel->sldOutputAtt->SliderChange();
    }
    QPointer<frmGroupDetails> wedges;
};

GroupHoldsEndToEnd &holding(GroupPanelEndToEnd &t)
{
    return static_cast<GroupHoldsEndToEnd &>(t);
}

const std::map<qint16, int> kNoFrames{{kVw, 0}, {kR, 0}, {kRDsp, 0}, {kTavo, 0}};

const PanelRow kHoldRows[] = {
    // Each group's release lifts only what no other group holds, in either order.
    {"NestedMuteTheOuterReleasedWhileTheInnerHolds",
     [](GroupPanelEndToEnd &t) {
         holding(t).run({{"S+M", "onM onM onM onM"},
                         {"W+M", "onM onM onM onM"},
                         {"S-M", "on- on- onM onM"},
                         {"W-M", "on- on- on- on-"}});
     }},
    {"NestedMuteTheInnerReleasedWhileTheOuterHolds",
     [](GroupPanelEndToEnd &t) {
         holding(t).run({{"W+M", "on- on- onM onM"},
                         {"S+M", "onM onM onM onM"},
                         {"W-M", "onM onM onM onM"},
                         {"S-M", "on- on- on- on-"}});
     }},
    {"NestedStandbyTheOuterReleasedWhileTheInnerHolds",
     [](GroupPanelEndToEnd &t) {
         holding(t).run({{"W+B", "on- on- off- off-"},
                         {"S+B", "off- off- off- off-"},
                         {"S-B", "on- on- off- off-"},
                         {"W-B", "on- on- on- on-"}});
     }},
    {"NestedStandbyTheInnerReleasedWhileTheOuterHolds",
     [](GroupPanelEndToEnd &t) {
         holding(t).run({{"S+B", "off- off- off- off-"},
                         {"W+B", "off- off- off- off-"},
                         {"W-B", "off- off- off- off-"},
                         {"S-B", "on- on- on- on-"}});
     }},
    // The outer group, holding nothing, set and released, and enabled again.
    {"TheOuterGroupsEnableLeavesWhatTheInnerHolds",
     [](GroupPanelEndToEnd &t) {
         holding(t).run({{"W+M", "on- on- onM onM"},
                         {"SE", "on- on- onM onM"},
                         {"W+B", "on- on- offM offM"},
                         {"SE", "on- on- offM offM"},
                         {"S+M", "onM onM offM offM"},
                         {"S-M", "on- on- offM offM"}});
     }},
    {"AnAmplifierDraggedIntoTheOuterGroupLeavesWhatTheInnerHolds",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"W+M", "on- on- onM onM"}, {"W+B", "on- on- offM offM"}});
         ASSERT_NO_FATAL_FAILURE(h.dragInto(QStringLiteral("Monitor"), QStringLiteral("Stage")));
         ASSERT_TRUE(h.plant().contains(QStringLiteral("A7<G2:Monitor"))) << h.plant().join(' ').toStdString();
         ASSERT_TRUE(h.statusPollsRun());
         EXPECT_EQ(h.holds(), QStringLiteral("on- on- offM offM"));
         EXPECT_EQ(h.held(kVw4), QStringLiteral("on -- 30dB")) << "Stage holds nothing";
     }},
    // Amplifiers that stop answering and answer again get nothing that they
    // did not miss: no unmute or switch-on where the outer group holds, no
    // switch-on and off again where the inner one does.
    {"AmplifiersAnsweringAgainKeepWhatTheOuterGroupHolds",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"S+M", "onM onM onM onM"}, {"S+B", "offM offM offM offM"}});
         const auto frames = h.answerAgain({kRDsp, kTavo});
         EXPECT_EQ(frames, (std::map<qint16, int>{{kRDsp, 0}, {kTavo, 0}}));
         EXPECT_EQ(h.holds(), QStringLiteral("offM offM offM offM"));
     }},
    {"AmplifiersAnsweringAgainKeepWhatTheInnerGroupHolds",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"W+M", "on- on- onM onM"}, {"W+B", "on- on- offM offM"}});
         const auto frames = h.answerAgain({kRDsp, kTavo});
         EXPECT_EQ(frames, (std::map<qint16, int>{{kRDsp, 0}, {kTavo, 0}}));
         EXPECT_EQ(h.holds(), QStringLiteral("on- on- offM offM"));
     }},
    {"OffAndOnLineTheGroupsKeepWhatTheyHoldAndSendNothing",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"S+M", "onM onM onM onM"}, {"W+B", "onM onM offM offM"}});
         EXPECT_EQ(h.offAndOnLine(), kNoFrames);
         EXPECT_EQ(h.holds(), QStringLiteral("onM onM offM offM"));
         h.run({{"S-M", "on- on- off- off-"}, {"W-B", "on- on- on- on-"}});
     }},
    {"OffAndOnLineTheGroupsKeepWhatTheyHoldAndSendNothingAsMaster",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"S+M", "onM onM onM onM"}, {"W+B", "onM onM offM offM"}});
         // As master the program sends its settings as it goes on line:
         // what the groups hold among them.
         h.offAndOnLine();
         EXPECT_EQ(h.holds(), QStringLiteral("onM onM offM offM"));
         h.run({{"S-M", "on- on- off- off-"}, {"W-B", "on- on- on- on-"}});
     },
     true},
    // The release's frames lost on the way to the TAVO, every try of them:
    // it stays held and is released as it answers.
    {"AReleaseWhoseFramesAreLostReachesTheTavoAsItAnswers",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"S+M", "onM onM onM onM"}});
         h.amp(kTavo).dropNext(ProtocolConst::C_NUM_RETRAY, 'm');
         h.run({{"S-M", "on- on- on- on-"}});
         h.run({{"S+B", "off- off- off- off-"}});
         h.amp(kTavo).dropNext(ProtocolConst::C_NUM_RETRAY, 'p');
         h.run({{"S-B", "on- on- on- on-"}});
         // A set whose frames are lost is given as well.
         h.amp(kTavo).dropNext(ProtocolConst::C_NUM_RETRAY, 'm');
         h.run({{"S+M", "onM onM onM onM"}, {"S-M", "on- on- on- on-"}});
     }},
    // Replies of the TAVO lost or damaged at random: each group setting
    // still ends on it as the groups say.
    {"UnderLinkFaultsTheTavoEndsAsTheGroupsSay",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         ampsim::LinkFaults faults;
         faults.rate = 0.3;
         faults.delay = false;
         faults.foreignId = false;
         faults.seed = 7;
         h.amp(kTavo).setLinkFaults(faults);
         h.run({{"S+M", "onM onM onM onM"},
                {"W+B", "onM onM offM offM"},
                {"S-M", "on- on- off- off-"},
                {"W+M", "on- on- offM offM"},
                {"W-B", "on- on- onM onM"},
                {"W-M", "on- on- on- on-"}});
         EXPECT_GT(h.amp(kTavo).linkFaultCounts().total(), 0);
     }},
    // Saved and loaded again with both groups holding standby and Stage
    // mute: the reopened panels show them set, and one click releases each.
    {"AfterSaveAsAndLoadEachPanelReleasesWithOneClick",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"W+B", "on- on- off- off-"}, {"S+B", "off- off- off- off-"}, {"S+M", "offM offM offM offM"}});
         ASSERT_NO_FATAL_FAILURE(h.saveAsAndLoad());
         ASSERT_TRUE(h.statusPollsRun());
         ASSERT_EQ(h.holds(), QStringLiteral("offM offM offM offM"));
         ASSERT_TRUE(h.panel->chkEnable->isChecked());
         ASSERT_TRUE(h.wedges->chkEnable->isChecked());
         h.run({{"S-B", "onM onM offM offM"}, {"W-B", "onM onM onM onM"}, {"S-M", "on- on- on- on-"}});
     }},
    {"AfterSaveAsAndLoadEachPanelReleasesWithOneClickAsMaster",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"S+B", "off- off- off- off-"}, {"W+B", "off- off- off- off-"}, {"W+M", "off- off- offM offM"}});
         ASSERT_NO_FATAL_FAILURE(h.saveAsAndLoad());
         ASSERT_TRUE(h.statusPollsRun());
         ASSERT_EQ(h.holds(), QStringLiteral("off- off- offM offM"));
         h.run({{"W-B", "off- off- offM offM"}, {"S-B", "on- on- onM onM"}, {"W-M", "on- on- on- on-"}});
     },
     true},
    // A solo mutes every other amplifier for its while; ended, the group's
    // mute is still the group's, and its release lifts it.
    {"ASoloEndedLeavesTheGroupsMuteForItsRelease",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"S+M", "onM onM onM onM"}});
         // Its row in the status list, as a click on Stage's node shows it.
         ASSERT_NO_FATAL_FAILURE(h.doubleClickNode(h.keyOf(QStringLiteral("Stage"))));
         const QPointer<QWidget> window = h.openByDoubleClick(kR);
         ASSERT_TRUE(window);
         auto *solo = window->findChild<QWidget *>(QStringLiteral("check1"));
         ASSERT_NE(solo, nullptr);
         h.click(solo);
         ASSERT_TRUE(h.eventually([&] { return h.amp(kVw4).state().mute[0]; })) << "the others muted";
         ASSERT_TRUE(h.statusPollsRun());
         h.click(solo);
         ASSERT_TRUE(h.eventually([&] { return !h.amp(kVw4).state().mute[0]; })) << "and back";
         ASSERT_TRUE(h.statusPollsRun());
         EXPECT_EQ(h.holds(), QStringLiteral("onM onM onM onM"));
         h.run({{"S-M", "on- on- on- on-"}});
     }},
    // Put in standby at their front panels, a TAVO and an R amplifier stay
    // so: when they answer again, and through the group's standby and release.
    {"AmplifiersInStandbyByTheirFrontPanelsStaySo",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.amp(kTavo).setPowerAtFrontPanel(false);
         h.amp(kR).setPowerAtFrontPanel(false);
         ASSERT_TRUE(h.statusPollsRun());
         ASSERT_EQ(h.holds(), QStringLiteral("on- off- on- off-"));
         EXPECT_EQ(h.answerAgain({kR, kTavo}), (std::map<qint16, int>{{kR, 0}, {kTavo, 0}}));
         EXPECT_EQ(h.holds(), QStringLiteral("on- off- on- off-"));
         h.run({{"S+B", "off- off- off- off-"}, {"S-B", "on- off- on- off-"}});
         h.run({{"W+B", "on- off- off- off-"}, {"W-B", "on- off- on- off-"}});
     }},
    // 25 dB and other odd values a V/W amplifier holds as the next even step:
    // sent once, never again at the polls that report the step.
    {"AnAttenuationAVwAmplifierCannotHoldGoesOutOnce",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         ASSERT_NO_FATAL_FAILURE(h.dragInto(QStringLiteral("Monitor"), QStringLiteral("Stage")));
         ASSERT_TRUE(h.plant().contains(QStringLiteral("A7<G2:Monitor"))) << h.plant().join(' ').toStdString();
         h.group.append(kVw4);
         for (const int dB : {17, 20, 3, 25}) {
             SCOPED_TRACE(dB);
             h.fade(dB);
             const QString step = QStringLiteral("on -- %1dB").arg(dB + dB % 2);
             EXPECT_TRUE(h.eventually([&] { return h.held(kVw) == step && h.held(kVw4) == step; }))
                 << h.held(kVw).toStdString() << ", " << h.held(kVw4).toStdString();
             ASSERT_TRUE(h.statusPollsRun());
             std::map<qint16, int> before;
             for (qint16 id : h.group)
                 before[id] = h.settingFrames(id);
             const int polls = h.amp(kVw).received('S');
             // The last for as long as an operator leaves it, the others a few polls.
             if (dB == 25)
                 platform::waitUntil([] { return false; }, 8000);
             else
                 ASSERT_TRUE(h.statusPollsRun(6));
             // A busy machine polls less often in those seconds: six polls
             // however long they take.
             EXPECT_TRUE(h.eventually([&] { return h.amp(kVw).received('S') - polls >= 6; }))
                 << "polled all the while: " << h.amp(kVw).received('S') - polls;
             for (qint16 id : h.group)
                 EXPECT_EQ(h.settingFrames(id) - before[id], 0) << id;
             EXPECT_EQ(h.held(kVw), step);
         }
     }},
    // What an amplifier's own window set after the group's stays when it
    // answers again: its attenuation, its unmute while the group holds mute.
    {"WhatAnAmplifiersOwnWindowSetStaysWhenItAnswersAgain",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.fade(20);
         ASSERT_TRUE(h.groupHolds(QStringLiteral("on -- 20dB"))) << h.heldByGroup().toStdString();
         // Its row in the status list, as a click on Stage's node shows it.
         ASSERT_NO_FATAL_FAILURE(h.doubleClickNode(h.keyOf(QStringLiteral("Stage"))));
         const QPointer<QWidget> window = h.openByDoubleClick(kR);
         ASSERT_TRUE(window);
         VexaSlider *f = h.fader(window, 0);
         ASSERT_NE(f, nullptr);
         // One step, as the arrow key on the fader moves it.
         f->setFocus();
         QTest::keyClick(f, f->Value() == 0 ? Qt::Key_Up : Qt::Key_Down);
         ASSERT_TRUE(window);
         const qint16 shown = h.face(window)->AmpInterf_Volume(0);
         ASSERT_NE(shown, 20);
         ASSERT_TRUE(h.eventually([&] { return h.amp(kR).state().volume[0] == shown; })) << h.held(kR).toStdString();
         // Its own unmute while the group holds mute.
         h.run({{"S+M", "onM onM onM onM"}});
         auto *muteAll = window->findChild<QWidget *>(QStringLiteral("cmdMuteAll"));
         ASSERT_NE(muteAll, nullptr);
         h.click(muteAll);
         ASSERT_TRUE(h.eventually([&] { return !h.amp(kR).state().mute[0]; })) << h.held(kR).toStdString();
         const QString own = h.held(kR);
         ASSERT_TRUE(h.statusPollsRun());
         EXPECT_EQ(h.answerAgain({kR}), (std::map<qint16, int>{{kR, 0}}));
         EXPECT_EQ(h.held(kR), own);
         EXPECT_EQ(h.offAndOnLine(), kNoFrames);
         EXPECT_EQ(h.held(kR), own);
     }},
    // Wedges muted and deleted, Stage renamed "Wedges": nothing of the
    // deleted group reaches Stage's amplifiers or shows on its panel.
    {"AGroupRenamedAfterADeletedOneStartsClean",
     [](GroupPanelEndToEnd &t) {
         GroupHoldsEndToEnd &h = holding(t);
         h.run({{"W+M", "on- on- onM onM"}});
         ASSERT_NO_FATAL_FAILURE(h.select(h.keyOf(QStringLiteral("Wedges"))));
         h.ui.answer(platform::MsgResult::Yes);
         h.w->menuItem(QStringLiteral("mnuDelete"))->trigger();
         ASSERT_EQ(h.keyOf(QStringLiteral("Wedges")), QString());
         h.group = {kVw, kR};
         ASSERT_NO_FATAL_FAILURE(h.select(h.keyOf(QStringLiteral("Stage"))));
         auto seen = h.whenShown<frmEdit>(QStringLiteral("frmEdit"), [](frmEdit *d) {
             d->txtName->setText(QStringLiteral("Wedges"));
             d->cmdOK->click();
         });
         h.w->menuItem(QStringLiteral("mnuEdit"))->trigger();
         ASSERT_TRUE(*seen);
         EXPECT_EQ(h.answerAgain({kVw, kR}), (std::map<qint16, int>{{kVw, 0}, {kR, 0}}));
         EXPECT_EQ(h.heldByGroup(), QStringLiteral("1: on -- 30dB, 2: on -- 30dB"));
         h.panel->close();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         ASSERT_NO_FATAL_FAILURE(h.openPanelOf(QStringLiteral("Wedges"), h.panel));
         EXPECT_TRUE(h.panel->chkEnable->isChecked()) << "Stage's own settings";
         EXPECT_FALSE(h.panel->Mute());
         h.click(h.panel->chkMuteStatus);
         EXPECT_TRUE(h.groupHolds(QStringLiteral("on MM 30dB"), {kVw, kR})) << h.heldByGroup().toStdString();
         h.click(h.panel->chkMuteStatus);
         EXPECT_TRUE(h.groupHolds(QStringLiteral("on -- 30dB"), {kVw, kR})) << h.heldByGroup().toStdString();
     }},
};

} // namespace

TEST_P(GroupHoldsEndToEnd, Row)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Holds, GroupHoldsEndToEnd, ::testing::ValuesIn(kHoldRows),
                         [](const ::testing::TestParamInfo<PanelRow> &info) { return std::string(info.param.name); });

// ---- releases lost again and again --------------------------------------------
// The TAVO first in Wedges: a release goes to it before Delay's, and Delay's
// takes its time (its first frames lost, as a long plant keeps a release
// busy), so the amplifiers released first answer their polls, and are given
// what they missed, while their group's release is still going out.

namespace {

class ReleaseUnderWayEndToEnd : public GroupHoldsEndToEnd
{
public:
    const char *plantText() const override { return kTavoFirstPlant; }
    QStringList plantItems() const override
    {
        return {"G2<R:Stage", "A1<G2:FOH Left", "A2<G2:FOH Right", "G3<G2:Wedges",
                "A4<G3:Sub",  "A3<G3:Delay",    "A7<R:Monitor"};
    }
    static constexpr const char *kTavoFirstPlant =
        "[PLANT INFORMATIONS]\r\nPlantName=Hold test\r\nEnableAutoSearch=0\r\n"
        "[ITEMS NUMBER]\r\nItemsNumber=8\r\n"
        "[ITEM1]\r\nName=Hold test\r\nReference=R\r\nParent=\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM2]\r\nName=Stage\r\nReference=G2\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM3]\r\nName=FOH Left\r\nReference=A1\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM4]\r\nName=FOH Right\r\nReference=A2\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM5]\r\nName=Wedges\r\nReference=G3\r\nParent=G2\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM6]\r\nName=Sub\r\nReference=A4\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM7]\r\nName=Delay\r\nReference=A3\r\nParent=G3\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
        "[ITEM8]\r\nName=Monitor\r\nReference=A7\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n";

    // Releases Stage's mute with `lost` mute frames of each of `ids` lost in
    // a row, Delay's first three among them; the amplifiers keep answering
    // their polls. Each ends released, having been sent every lost frame
    // and one more, and neither held nor missing anything; the mute the
    // group left on it meanwhile did not become its own.
    void releaseLosing(const QList<qint16> &ids, int lost)
    {
        run({{"S+M", "onM onM onM onM"}});
        std::map<qint16, int> before;
        for (qint16 id : group)
            before[id] = amp(id).received('m');
        for (qint16 id : ids)
            amp(id).dropNext(lost, 'm');
        if (!ids.contains(kRDsp))
            amp(kRDsp).dropNext(ProtocolConst::C_NUM_RETRAY, 'm');
        ASSERT_NO_FATAL_FAILURE(step(QStringLiteral("S-M")));
        EXPECT_TRUE(eventually([&] { return holds() == QLatin1String("on- on- on- on-"); }, 60000))
            << holds().toStdString();
        ASSERT_TRUE(statusPollsRun());
        EXPECT_EQ(holds(), QStringLiteral("on- on- on- on-")) << "after polls";
        for (qint16 id : ids) {
            SCOPED_TRACE(id);
            EXPECT_GT(amp(id).received('m') - before[id], lost) << "every lost frame was sent, and one more";
            Amplifiers rec;
            net()->ReadStatus(id, rec);
            EXPECT_FALSE(rec.udtGroupMissed.any());
            EXPECT_FALSE(rec.blnMuteHeldByGroup[1]) << "nothing held any more";
            EXPECT_FALSE(rec.blnMuteStatusBeforeGroupOperation[1]) << "the group's mute is not its own";
        }
        // Muted and released again, each ends unmuted: its own mute is off.
        run({{"S+M", "onM onM onM onM"}, {"S-M", "on- on- on- on-"}});
    }
};

ReleaseUnderWayEndToEnd &releasing(GroupPanelEndToEnd &t)
{
    return static_cast<ReleaseUnderWayEndToEnd &>(t);
}

const PanelRow kReleaseRows[] = {
    // The release out twice (panel and a give while it is under way), and
    // still two frames to lose.
    {"TheTavoLosingItsNextEightMuteFrames",
     [](GroupPanelEndToEnd &t) { releasing(t).releaseLosing({kTavo}, 8); }},
    // Two channels each for the others: a release and a give are four sends.
    {"EveryFamilyLosingItsNextFourteenMuteFrames",
     [](GroupPanelEndToEnd &t) { releasing(t).releaseLosing({kVw, kR, kRDsp, kTavo}, 14); }},
};

} // namespace

TEST_P(ReleaseUnderWayEndToEnd, Row)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(ReleaseUnderWay, ReleaseUnderWayEndToEnd, ::testing::ValuesIn(kReleaseRows),
                         [](const ::testing::TestParamInfo<PanelRow> &info) { return std::string(info.param.name); });

// ---- the technical assistant retargeted, a mismatch resolved by Add ----------

namespace {

class WithMonitor : public EndToEndTest
{
protected:
    void SetUp() override
    {
        withMonitor = true;
        EndToEndTest::SetUp();
    }
};

} // namespace

TEST_F(WithMonitor, TheAssistantFollowsTheAmplifierAskedForNext)
{
    goOnLine();
    const auto assistant = [] { return qobject_cast<frmAssistant *>(window(QStringLiteral("frmAssistant"))); };
    // The toolbar button with the two-channel V/W amplifier selected.
    select(QStringLiteral("A%1").arg(kVw));
    w->toolbarButton(12)->trigger();
    const QPointer<frmAssistant> first = assistant();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->windowTitle().endsWith(QStringLiteral("(ID: %1)").arg(kVw))) << first->windowTitle().toStdString();
    QTabWidget *pages = first->VexaControlAssistant1->tabStrip();
    EXPECT_FALSE(pages->isTabEnabled(2)) << "two channels: no second pair";

    // Then the four-channel one, from the pop-up menu.
    select(QStringLiteral("A%1").arg(kVw4));
    w->menuItem(QStringLiteral("mnuPopupAssistant"))->trigger();
    EXPECT_EQ(assistant(), first.data()) << "the same window, retargeted";
    ASSERT_TRUE(first);
    EXPECT_EQ(first->VexaControlAssistant1->IdDevice(), kVw4);
    EXPECT_TRUE(first->windowTitle().endsWith(QStringLiteral("(ID: %1)").arg(kVw4))) << first->windowTitle().toStdString();
    EXPECT_TRUE(pages->isTabEnabled(2)) << "four channels: the second pair";
    first->close();
}

TEST_F(EndToEndTest, AMismatchResolvedByAddKeepsThePlaceholderRowWithItsOriginalId)
{
    goOnLine();
    // The amplifier behind "FOH Right" turns out to carry a DSP.
    ASSERT_NO_FATAL_FAILURE(addTheMismatchedAmplifier(kR));
    ASSERT_TRUE(eventually([&] { return row(-100 - kR) != nullptr; }));
    EXPECT_EQ(cellText(-100 - kR, 1), QLatin1Char('[') + platform::localeWhole(kR, 2) + QLatin1Char(']'));
    EXPECT_EQ(g()->GetDeviceName(kR), QStringLiteral("FOH Right*"));
    // The amplifier that answers is taken under its own id, as its own model.
    EXPECT_TRUE(eventually([this] { return cellTip(kR, kOnLineCell) == QLatin1String("The Amp. is connected"); }));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// ---- every menu item, pop-up item and toolbar button -------------------------
// Each row triggers one item on the plant, as a click on it does, and names
// what shows that it did its work: the window or dialog it opened (by name),
// the question or file dialog it asked (by title), or, for an item the
// program hides, why.

namespace {

class MenuEndToEnd;

struct MenuRow
{
    const char *item;      // the item's name; a toolbar button by its key
    const char *selected;  // the plant item selected first; nullptr: none
    const char *evidence;  // nullptr for an item the program hides
    const char *hiddenBecause = nullptr;
    // What the operator answers or prepares for the item.
    std::function<void(MenuEndToEnd &)> prepare = {};
};

class MenuEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<MenuRow>
{
public:
    QAction *item(const QString &name) const
    {
        for (int index = 1; index <= frmGroup::ToolbarButtons; ++index) {
            if (w->toolbarButton(index) && w->toolbarButton(index)->objectName() == name)
                return w->toolbarButton(index);
        }
        return w->menuItem(name);
    }

    using EndToEndTest::evidenceOf;
    QStringList evidenceOf(QAction *action, const QString &wanted)
    {
        return evidenceOf(std::function<void()>([action] { action->trigger(); }), wanted);
    }
};

void answerNo(MenuEndToEnd &t)
{
    t.ui.answer(platform::MsgResult::No);
}

void writeRevisionHistory(MenuEndToEnd &t)
{
    t.writeFile(QStringLiteral("RevisionHistory.txt"), "rel. 0.1.0\r\n");
}

constexpr const char *kPartHides = "hidden in this edition of the program";

const MenuRow kMenuRows[] = {
    // System
    {"mnuNewGroup", nullptr, "frmPlantInfo"},
    {"mnuGroupLoad", nullptr, "open|"},
    {"mnuGroupSave", nullptr, "save|"},
    {"mnuGroupSaveAs", nullptr, "save|"},
    {"mnuLoadPresets", nullptr, nullptr, kPartHides},
    {"mnuSavePresets", nullptr, nullptr, kPartHides},
    {"mnuPreferences", nullptr, "frmPreferences"},
    {"mnuLogNone", nullptr, "log level 0"},
    {"mnuLogErrors", nullptr, "log level 1"},
    {"mnuLogAll", nullptr, "log level 2"},
    {"mnuLogDebug", nullptr, "log level 3"},
    {"mnuExit", nullptr, "Exit application?|", nullptr, answerNo},
    // Items
    {"mnuAddGroup", "R", "frmNewfol"},
    {"mnuAddDevice", "R", "frmNewDev"},
    {"mnuEdit", "A2", "frmEdit"},
    {"mnuDelete", "A2", "Delete group?|Are you sure to delete 'FOH Right'?", nullptr, answerNo},
    {"mnuSearch", nullptr, "Go online?|", nullptr, answerNo},
    // Simulator and Window: hidden menus
    {"mnuViewSimulator", nullptr, nullptr, kPartHides},
    {"mnuTileO", nullptr, nullptr, kPartHides},
    {"menuTileV", nullptr, nullptr, kPartHides},
    {"mnuCascade", nullptr, nullptr, kPartHides},
    // Tools
    {"mnuAmpProperties", "A1", "frmScheduler"},
    {"mnuAmplifierTest", nullptr, "frmReport"},
    {"mnuAssistant", "A2", "frmAssistant_R"},
    {"mnuStat", nullptr, "frmNetworkStat"},
    {"mnuEqualizer", nullptr, nullptr, kPartHides},
    {"mnuUpdateFw", nullptr, "frmFirmwareUpdate"},
    // Users
    {"mnuUserManager", nullptr, "frmUsers"},
    // ?
    {"mnuAbout", nullptr, "frmAbout"},
    {"mnuRevision", nullptr, "document|RevisionHistory.txt", nullptr, writeRevisionHistory},
    {"mnuHelp", nullptr, nullptr, kPartHides},
    // The plant tree's pop-up menu
    {"mnuPopupEdit", "A1", "frmEdit"},
    {"mnuPopupDelete", "A1", "Delete group?|Are you sure to delete 'FOH Left'?", nullptr, answerNo},
    {"mnupopupAddAmpl", "R", "frmNewDev"},
    {"mnuPopupAddGroup", "R", "frmNewfol"},
    {"mnuPopupTest", nullptr, "frmReport"},
    {"mnuPopupTestGroup", "R", "frmReport"},
    {"mnuPopupScheduled", "A1", "frmScheduler"},
    {"mnuPopupAssistant", "A1", "frmAssistant"},
    // The toolbar
    {"loadSystem", nullptr, "open|"},
    {"newSystem", nullptr, "frmPlantInfo"},
    {"saveSystem", nullptr, "save|"},
    {"newAmp", "R", "frmNewDev"},
    {"NewGroup", "R", "frmNewfol"},
    {"EditAmp", "A3", "frmEdit"},
    {"DelAmp", "A3", "Delete group?|Are you sure to delete 'Delay'?", nullptr, answerNo},
    {"TestAmps", nullptr, "frmReport"},
    {"Scheduler", "A1", "frmScheduler"},
    {"Assistant", "A4", "frmAssistant_R"},
};

} // namespace

TEST_P(MenuEndToEnd, Row)
{
    const MenuRow &r = GetParam();
    QAction *action = item(QLatin1String(r.item));
    ASSERT_NE(action, nullptr) << r.item;
    if (!r.evidence) {
        // Hidden (itself or its menu), with the reason the row gives.
        ASSERT_NE(r.hiddenBecause, nullptr);
        bool shown = action->isVisible();
        for (QObject *place : action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(place))
                shown = shown && menu->menuAction()->isVisible();
        }
        EXPECT_FALSE(shown) << r.item << " is shown";
        return;
    }
    if (r.selected)
        select(QLatin1String(r.selected));
    // The selection's own notice enables what an item click enables.
    emit g()->ItemClick();
    if (r.prepare)
        r.prepare(*this);
    EXPECT_TRUE(action->isEnabled()) << r.item << " is disabled";
    EXPECT_TRUE(action->isVisible()) << r.item << " is hidden";
    for (QObject *place : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(place)) {
            EXPECT_TRUE(menu->menuAction()->isEnabled()) << r.item << ": its menu is disabled";
        }
    }
    const QString wanted = QLatin1String(r.evidence);
    // A log level is no window to wait for.
    const QStringList seen = evidenceOf(action, wanted.startsWith(QLatin1String("log level ")) ? QString() : wanted);
    bool found = shows(seen, wanted);
    if (wanted.startsWith(QLatin1String("log level "))) {
        found = action->isChecked() && net()->LogLevel() == wanted.mid(10).toInt();
    }
    EXPECT_TRUE(found) << r.item << ": wanted " << r.evidence << ", seen: " << seen.join(" / ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuEndToEnd, ::testing::ValuesIn(kMenuRows),
                         [](const ::testing::TestParamInfo<MenuRow> &info) { return std::string(info.param.item); });

// ---- the program's hooks in the window libraries -----------------------------
// The amplifier, DSP and TAVO window libraries reach the program through
// hooks the main window fills when it is built. The main window here is built
// as the start-up builds it; every hook is filled, and each road through one
// is driven once from a window, as an operator would.

TEST_F(EndToEndTest, TheMainWindowFillsEveryHookOfTheWindowLibraries)
{
    const ampwindows::Host &amp = ampwindows::host();
    const dspeditors::Host &dsp = dspeditors::host();
    const tavoeditors::Host &tavo = tavoeditors::host();
    const std::pair<const char *, bool> hooks[] = {
        {"amplifier windows: control", amp.control == net()},
        {"amplifier windows: group", amp.group == g()},
        {"amplifier windows: main window", amp.mainWindow == w},
        {"amplifier windows: assistantReadOnly", bool(amp.assistantReadOnly)},
        {"amplifier windows: savePreset", bool(amp.savePreset)},
        {"amplifier windows: loadPreset", bool(amp.loadPreset)},
        {"amplifier windows: printPreset", bool(amp.printPreset)},
        {"amplifier windows: copyDspOtherSettings", bool(amp.copyDspOtherSettings)},
        {"amplifier windows: createTavoWindow", bool(amp.createTavoWindow)},
        {"amplifier windows: updateTavoWindow", bool(amp.updateTavoWindow)},
        {"amplifier windows: setEvents", bool(amp.setEvents)},
        {"amplifier windows: changeLockLevel", bool(amp.changeLockLevel)},
        {"DSP editors: control", dsp.control == net()},
        {"DSP editors: main window", dsp.mainWindow == w},
        {"DSP editors: amplifierName", bool(dsp.amplifierName)},
        {"DSP editors: userIsAdministrator", bool(dsp.userIsAdministrator)},
        {"TAVO editors: control", tavo.control == net()},
        {"TAVO editors: main window", tavo.mainWindow == w},
        {"TAVO editors: userIsAdministrator", bool(tavo.userIsAdministrator)},
        {"TAVO editors: debugEnabled", bool(tavo.debugEnabled)},
        {"TAVO editors: loadPreset", bool(tavo.loadPreset)},
        {"TAVO editors: savePreset", bool(tavo.savePreset)},
        {"TAVO editors: safeMode", bool(tavo.safeMode)},
    };
    for (const auto &[name, filled] : hooks)
        EXPECT_TRUE(filled) << name;
}

namespace {

class HookEndToEnd;

struct HookRow
{
    const char *name;
    std::function<void(HookEndToEnd &)> run;
};

class HookEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<HookRow>
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        goOnLine();
    }
    template <typename T = QPushButton>
    static T *control(QWidget *window, const char *name)
    {
        return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QStringList clicked(QAbstractButton *button, const QString &wanted = QString())
    {
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        return evidenceOf(std::function<void()>([button] { button->click(); }), wanted);
    }
};

const HookRow kHookRows[] = {
    {"AnAdministratorGetsTheAssistantToWorkWith",
     [](HookEndToEnd &t) {
         UserIsAdministrator = true;
         t.select(QStringLiteral("A%1").arg(kR));
         t.w->toolbarButton(12)->trigger();
         auto *assistant = qobject_cast<AssistantWindow *>(t.window(QStringLiteral("frmAssistant_R")));
         UserIsAdministrator = false;
         ASSERT_NE(assistant, nullptr);
         EXPECT_FALSE(assistant->readOnly());
         assistant->close();
     }},
    {"TheRWindowSavesLoadsAndPrintsItsPreset",
     [](HookEndToEnd &t) {
         const QPointer<QWidget> r = t.openByDoubleClick(kR);
         ASSERT_TRUE(r);
         t.tabs(r)->setCurrentIndex(Amp_R::TabSettings);
         QStringList seen = t.clicked(HookEndToEnd::control(r, "cmdSave"), QStringLiteral("save|"));
         EXPECT_TRUE(t.shows(seen, QStringLiteral("save|"))) << seen.join(" / ").toStdString();
         t.ui.clear();
         seen = t.clicked(HookEndToEnd::control(r, "cmdLoadPreset"), QStringLiteral("open|"));
         EXPECT_TRUE(t.shows(seen, QStringLiteral("open|"))) << seen.join(" / ").toStdString();
         t.ui.clear();
         seen = t.clicked(HookEndToEnd::control(r, "cmdPrintSettings"));
         EXPECT_FALSE(seen.isEmpty()) << "the settings sheet in the print preview";
     }},
    {"TheRWindowCopiesTheOtherDspChannel",
     [](HookEndToEnd &t) {
         const QPointer<QWidget> r = t.openByDoubleClick(kRDsp);
         ASSERT_TRUE(r);
         t.tabs(r)->setCurrentIndex(Amp_R::TabDspCh1);
         t.ui.answer(platform::MsgResult::Yes); // "Overwrite?"
         const int before = t.amp(kRDsp).received('x');
         const QStringList seen = t.clicked(HookEndToEnd::control(r, "cmdDspCopyFrom2"), QStringLiteral("Overwrite?|"));
         EXPECT_TRUE(t.shows(seen, QStringLiteral("Overwrite?|"))) << seen.join(" / ").toStdString();
         // The copied channel's settings were written to the amplifier.
         EXPECT_GT(t.amp(kRDsp).received('x'), before);
         EXPECT_FALSE(t.net()->LoadingPreset());
         EXPECT_FALSE(t.controlLog().contains(QStringLiteral("Errore in CopyDspOtherSettings")))
             << t.controlLog().toStdString();
     }},
    {"TheTavoWindowLoadsAndSavesItsPresetFile",
     [](HookEndToEnd &t) {
         const QPointer<QWidget> tavo = t.openByDoubleClick(kTavo);
         ASSERT_TRUE(tavo);
         QStringList seen = t.clicked(HookEndToEnd::control(tavo, "cmdLoadPreset"), QStringLiteral("open|"));
         EXPECT_TRUE(t.shows(seen, QStringLiteral("open|"))) << seen.join(" / ").toStdString();
         t.ui.clear();
         seen = t.clicked(HookEndToEnd::control(tavo, "cmdSave"), QStringLiteral("save|"));
         EXPECT_TRUE(t.shows(seen, QStringLiteral("save|"))) << seen.join(" / ").toStdString();
     }},
    {"TheLoudspeakerDialogRefusesAModelItCannotSendAndSendsOneItCan",
     [](HookEndToEnd &t) {
         UserIsAdministrator = true;
         const QPointer<QWidget> tavo = t.openByDoubleClick(kTavo);
         ASSERT_TRUE(tavo);
         // The dialog shows the model the amplifier holds, from its channel
         // block as read. The read queues behind the polls and comes in late
         // on a busy machine; opened before it, the dialog would show the
         // program's starting model instead, and the case would depend on
         // the two being alike.
         ASSERT_TRUE(HookEndToEnd::eventually([&t] {
             Amplifiers record;
             t.net()->ReadStatus(kTavo, record);
             return record.objTAVOConfig && record.objTAVOConfig->Count() >= 1 && record.objTAVOConfig->Item(1)
                    && record.objTAVOConfig->Item(1)->Initialized();
         })) << "the TAVO's channel block never came in";
         auto *picture = tavo->findChild<QWidget *>(QStringLiteral("imgLoudSpeaker"));
         ASSERT_NE(picture, nullptr);
         QPointer<QDialog> d;
         tavoeditors::modalRunner() = [&d](QDialog *shown) {
             d = shown;
             shown->show();
         };
         if (picture->parentWidget())
             picture->parentWidget()->show();
         picture->show();
         QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
         tavoeditors::modalRunner() = [](QDialog *) {};
         UserIsAdministrator = false;
         ASSERT_TRUE(d && d->objectName() == QLatin1String("frmLoudspeaker"));
         // The TAVO parameter frames the amplifier was sent since it last
         // forgot, every one of them: the amplifier's own history keeps only
         // the latest requests, and polls and broadcasts fill it.
         QList<QByteArray> frames;
         const QObject counting;
         QObject::connect(&t.bus, &ampsim::UdpBus::requestSeen, &counting, [&frames](const ampsim::Request &r) {
             if (r.id == kTavo && r.command == 'x' && r.params.startsWith("04H"))
                 frames.append(r.params);
         });
         const auto parametersSet = [&frames] { return static_cast<int>(QSet<QByteArray>(frames.begin(), frames.end()).size()); };
         const auto enter = [&d](const char *box, const QString &text) {
             auto *e = d->findChild<QLineEdit *>(QLatin1String(box));
             ASSERT_NE(e, nullptr) << box;
             e->setFocus();
             e->selectAll();
             QTest::keyClick(e, Qt::Key_Backspace);
             QTest::keyClicks(e, text);
             QTest::keyClick(e, Qt::Key_Return);
         };
         auto *ok = HookEndToEnd::control(d, "cmdOk");
         auto *error = d->findChild<QLabel *>(QStringLiteral("lblError"));
         ASSERT_TRUE(ok && error);
         enter("txtTSVAS", QStringLiteral("0"));
         frames.clear();
         QTest::mouseClick(ok, Qt::LeftButton);
         EXPECT_EQ(frames.size(), 0) << "nothing goes, not even the safe-mode request";
         EXPECT_TRUE(d && d->isVisible());
         EXPECT_FALSE(error->isHidden());
         EXPECT_TRUE(error->text().contains(QStringLiteral("Vas is 0"))) << error->text().toStdString();

         enter("txtTSVAS", QStringLiteral("0.31"));
         // Each send waits for its reply within the program's own time-out
         // and goes again once when none came in time. On a busy machine the
         // program may not get to the emulator's reply before that time is
         // up: a frame sent again is one of those, and each counts as a time-out.
         clsProtocol *line = t.net()->ProtocollClass();
         const qint32 timeOutsBefore = line->NumTimeOut(kTavo);
         QTest::mouseClick(ok, Qt::LeftButton);
         const qint32 timeOuts = line->NumTimeOut(kTavo) - timeOutsBefore;
         EXPECT_EQ(parametersSet(), 14) << "the safe-mode request and the thirteen values; "
                                        << (d ? error->text().toStdString() : std::string()) << " "
                                        << t.messages().join('\n').toStdString();
         EXPECT_LE(frames.size() - parametersSet(), timeOuts) << "a frame sent again without a time-out";
         EXPECT_TRUE(!d || !d->isVisible());
     }},
};

} // namespace

TEST_P(HookEndToEnd, Row)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Hook, HookEndToEnd, ::testing::ValuesIn(kHookRows),
                         [](const ::testing::TestParamInfo<HookRow> &info) { return std::string(info.param.name); });

// ---- what the operator reads ---------------------------------------------------
// The program in its own look, as the operator sees it: the main window with
// its status list in both row states, each kind of amplifier window on every
// page, and the dialogs they open in the states they are shown in. Every text
// has the contrast the look promises against what it is drawn on, and no box
// cuts its number.

namespace {

class ReadableWindows : public EndToEndTest
{
public:
    void SetUp() override
    {
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
        widgets::applyProgramLook();
        // A four-channel V/W amplifier too, for every caption of the status lamps.
        withMonitor = true;
        EndToEndTest::SetUp();
    }
    void TearDown() override
    {
        UserIsAdministrator = false;
        tavoeditors::modalRunner() = [](QDialog *) {};
        widgets::useClassicSystemScheme();
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
        EndToEndTest::TearDown();
    }

    // Reads the window on each page of its tabs.
    void walk(QWidget *window, const QString &state)
    {
        if (!window) {
            ADD_FAILURE() << "no window to read: " << state.toStdString();
            return;
        }
        walked << window->objectName() + QStringLiteral(" ") + state;
        const auto read = [&](const QString &page) {
            const QString where = QStringLiteral(" [%1%2]").arg(state, page);
            for (readability::Finding f : readability::unreadableTexts(window)) {
                f.where += where;
                found << f;
            }
            for (QTreeWidget *list : window->findChildren<QTreeWidget *>()) {
                if (!list->isVisibleTo(window))
                    continue;
                for (readability::Finding f : readability::unreadableCells(list)) {
                    f.where += where;
                    found << f;
                }
            }
            for (const QString &c : readability::cutNumbers(window))
                cut << c + where;
        };
        const QList<QTabWidget *> pages = window->findChildren<QTabWidget *>();
        if (pages.isEmpty()) {
            read(QString());
            return;
        }
        for (QTabWidget *t : pages) {
            if (!t->isVisibleTo(window))
                continue;
            const int was = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabEnabled(i))
                    continue;
                t->setCurrentIndex(i);
                read(QStringLiteral(", page %1").arg(t->tabText(i)));
            }
            t->setCurrentIndex(was);
        }
    }

    QList<readability::Finding> found;
    QStringList cut;
    QStringList walked;

private:
    QString m_style;
    QPalette m_palette;
};

} // namespace

TEST_F(ReadableWindows, EveryWindowCanBeReadAndShowsItsNumbersWhole)
{
    // The measure itself: near-black on the list's dark grey, near-white on
    // light grey and a number wider than its box are caught; black on white
    // passes.
    {
        QWidget probe;
        probe.setObjectName(QStringLiteral("probe"));
        probe.resize(300, 120);
        probe.setStyleSheet(QStringLiteral("QWidget#probe { background: #202328; }"));
        auto *faint = new QLabel(QStringLiteral("8,3 (8,9 - 6,9)"), &probe);
        faint->setStyleSheet(QStringLiteral("color: #060607;"));
        faint->setGeometry(4, 4, 200, 20);
        auto *grey = new QLineEdit(QStringLiteral("0"), &probe);
        grey->setStyleSheet(QStringLiteral("background: #e0e0e0; color: #f4f4f4;"));
        grey->setGeometry(4, 30, 80, 20);
        auto *plain = new QLineEdit(QStringLiteral("96,8507152610379"), &probe);
        plain->setStyleSheet(QStringLiteral("background: white; color: black;"));
        plain->setGeometry(4, 60, 60, 20);
        probe.show();
        const QList<readability::Finding> seen = readability::unreadableTexts(&probe);
        ASSERT_EQ(seen.size(), 2) << readability::describe(seen).toStdString();
        EXPECT_LT(seen[0].ratio, 1.5);
        EXPECT_LT(seen[1].ratio, 1.5);
        EXPECT_EQ(readability::cutNumbers(&probe).size(), 1);

        // A small grey unit that reads at 4.5:1 with solid stems (2x) and
        // not as a 1x screen draws it: the lower reading counts.
        auto *unit = new QLabel(QStringLiteral("us"), &probe);
        unit->setFont(widgets::designFont(QStringLiteral("Arial"), 7.0));
        unit->setStyleSheet(QStringLiteral("color: #8d96a3; background: #2b2e34;"));
        unit->setGeometry(100, 60, 40, 20);
        unit->show();
        const auto blank = [unit](bool b) { unit->setText(b ? QString() : QStringLiteral("us")); };
        const QRect at = unit->geometry();
        EXPECT_GE(readability::measureAt(&probe, at, blank, 2), widgets::TextContrast);
        EXPECT_LT(readability::measureAt(&probe, at, blank, 1), widgets::TextContrast);
        EXPECT_EQ(readability::measure(&probe, at, blank).density, 1);
    }

    UserIsAdministrator = true;
    goOnLine();
    // The list filled: every amplifier's temperature in.
    ASSERT_TRUE(eventually([this] {
        for (const PlantAmp &p : kPlant) {
            if (cellText(p.id, kTempCell).isEmpty())
                return false;
        }
        return true;
    }));
    // A group beside the amplifiers, with the four-channel one in it: the
    // list shows the group's row, the amplifier's window the group's name.
    g()->NewFolder(QStringLiteral("Stage"));
    ASSERT_NO_FATAL_FAILURE(dragInto(QStringLiteral("Monitor"), QStringLiteral("Stage")));
    ASSERT_TRUE(plant().contains(QStringLiteral("A%1<%2:Monitor").arg(kVw4).arg(keyOf(QStringLiteral("Stage")))))
        << plant().join(' ').toStdString();
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(clickNode(QStringLiteral("R")));
    // The main window, each row of its list in turn the selected one.
    QTreeWidget *list = g()->ListView1;
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(std::size(kPlant)) + 1);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        list->setCurrentItem(list->topLevelItem(i));
        walk(w, QStringLiteral("row %1 selected").arg(list->topLevelItem(i)->text(0)));
    }

    QMap<qint16, QPointer<QWidget>> windows;
    for (const PlantAmp &p : kPlant) {
        windows[p.id] = openByDoubleClick(p.id);
        walk(windows[p.id], QStringLiteral("amplifier %1").arg(p.id));
    }
    ASSERT_NO_FATAL_FAILURE(clickNode(keyOf(QStringLiteral("Stage"))));
    windows[kVw4] = openByDoubleClick(kVw4);
    walk(windows[kVw4], QStringLiteral("amplifier %1 in a group").arg(kVw4));
    ASSERT_TRUE(windows[kVw4]);
    EXPECT_EQ(windows[kVw4]->findChild<QLabel *>(QStringLiteral("lblGroup"))->text(), QStringLiteral("Stage"));
    ASSERT_NO_FATAL_FAILURE(clickNode(QStringLiteral("R")));
    // The solo key lit, in each kind of window that has one.
    for (const qint16 id : {kVw, kR}) {
        ASSERT_TRUE(windows[id]);
        auto *solo = windows[id]->findChild<PicToggle *>(QStringLiteral("check1"));
        ASSERT_NE(solo, nullptr) << id;
        QTest::mouseClick(solo, Qt::LeftButton, {}, solo->rect().center());
        ASSERT_TRUE(eventually([&] { return solo->Value(); })) << id;
        walk(windows[id], QStringLiteral("amplifier %1 in solo").arg(id));
        QTest::mouseClick(solo, Qt::LeftButton, {}, solo->rect().center());
        ASSERT_TRUE(eventually([&] { return !solo->Value(); })) << id;
    }

    // The R window's DSP: the equalizer, and the damping dialog off, on, and
    // opened again on.
    ASSERT_TRUE(windows[kRDsp]);
    clickEqualizerBlock(windows[kRDsp]);
    walk(window(QStringLiteral("frmDspEqualizer")), QStringLiteral("channel 1"));
    const auto openOutput = [&]() -> QPointer<frmOutput> {
        tabs(windows[kRDsp])->setCurrentIndex(Amp_R::TabDspCh1);
        for (QLabel *l : windows[kRDsp]->findChildren<QLabel *>()) {
            if (l->property("requestBlock").isValid() && l->property("requestChannel").toInt() == 1
                && static_cast<dsppictures::Block>(l->property("requestBlock").toInt()) == dsppictures::Block::Output) {
                QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
                break;
            }
        }
        return qobject_cast<frmOutput *>(window(QStringLiteral("frmOutput")));
    };
    QPointer<frmOutput> output = openOutput();
    ASSERT_TRUE(output);
    if (output->chkEnableDamping->Value())
        QTest::mouseClick(output->chkEnableDamping, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return output && !output->txtROut->isEnabled(); }));
    walk(output, QStringLiteral("damping off"));
    QTest::mouseClick(output->chkEnableDamping, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return output && output->txtROut->isEnabled(); }));
    walk(output, QStringLiteral("damping on"));
    output->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    output = openOutput();
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->txtROut->isEnabled());
    walk(output, QStringLiteral("damping on, opened again"));
    output->close();

    // The TAVO window's model dialogs, as it shows them.
    ASSERT_TRUE(windows[kTavo]);
    tavoeditors::modalRunner() = [this](QDialog *d) {
        d->show();
        walk(d, QStringLiteral("as opened"));
        d->reject();
    };
    for (const char *picture : {"imgLoudSpeaker", "imgPressureMode"}) {
        auto *p = windows[kTavo]->findChild<QWidget *>(QString::fromLatin1(picture));
        ASSERT_NE(p, nullptr) << picture;
        const QPointer<QWidget> shownOn = p->parentWidget();
        if (shownOn)
            shownOn->show();
        p->show();
        QTest::mouseClick(p, Qt::LeftButton, {}, p->rect().center());
    }
    UserIsAdministrator = false;

    // The dialogs and windows of the main window's menus, each as it opens:
    // their disabled buttons, boxes and captions stand on the faces the style
    // lightens from the button colour, and are held to the look as well.
    select(QStringLiteral("A%1").arg(kR));
    const auto runner = frmGroup::modalRunner();
    frmGroup::modalRunner() = [this](QDialog *d) {
        d->show();
        walk(d, QStringLiteral("from the menu"));
        d->reject();
    };
    for (const char *item : {"mnuPreferences", "mnuEdit", "mnuAmpProperties",
                             "mnuAmplifierTest", "mnuAssistant", "mnuStat", "mnuEqualizer", "mnuUserManager"}) {
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                before.insert(top);
        }
        QAction *action = w->menuItem(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        // The amplifier's edit dialog runs modal until it is closed (or
        // closes itself after a minute): read it as it opens.
        if (QLatin1String(item) == QLatin1String("mnuEdit")) {
            whenShown<frmEdit>(QStringLiteral("frmEdit"), [this](frmEdit *d) {
                walk(d, QStringLiteral("from mnuEdit"));
                d->reject();
            });
        }
        action->trigger();
        for (const QPointer<QWidget> &opened : topLevels()) {
            if (opened && opened->isVisible() && !before.contains(opened) && !qobject_cast<QMenu *>(opened)) {
                walk(opened, QStringLiteral("from %1").arg(QLatin1String(item)));
                if (opened)
                    opened->close();
            }
        }
        ui.clear();
    }
    frmGroup::modalRunner() = runner;

    for (const QString &name : {QStringLiteral("frmGroup"), QStringLiteral("frmAmplifier"), QStringLiteral("frmAmp_R"),
                                QStringLiteral("frmEdit"),
                                QStringLiteral("frmAmpTAVO"), QStringLiteral("frmDspEqualizer"),
                                QStringLiteral("frmOutput"), QStringLiteral("frmLoudspeaker"),
                                QStringLiteral("frmPressureMode"), QStringLiteral("frmPreferences"),
                                QStringLiteral("frmScheduler"), QStringLiteral("frmReport"),
                                QStringLiteral("frmAssistant_R"), QStringLiteral("frmNetworkStat"),
                                QStringLiteral("frmUsers")}) {
        EXPECT_TRUE(std::any_of(walked.cbegin(), walked.cend(), [&](const QString &x) { return x.startsWith(name + ' '); }))
            << name.toStdString() << " was not read; read: " << walked.join(" / ").toStdString();
    }
    std::cout << "read: " << walked.join(QStringLiteral(" / ")).toStdString() << std::endl;
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts too faint:\n" << readability::describe(found).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

// The assistant opened by an operator who may only look: the keys that act on
// the amplifier are out of use, and drawn as plain Fusion draws a disabled key
// under the program's palette, among the keys of the same colours still in
// use. A key drawn with the enabled face reads as one to press.
TEST_F(ReadableWindows, TheAssistantsKeysOutOfUseAreDrawnDimmed)
{
    select(QStringLiteral("A%1").arg(kR));
    w->menuItem(QStringLiteral("mnuAssistant"))->trigger();
    const QPointer<QWidget> assistant = window(QStringLiteral("frmAssistant_R"));
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    auto *inUse = assistant->findChild<QPushButton *>(QStringLiteral("cmdReadInData"));
    ASSERT_NE(inUse, nullptr);
    EXPECT_TRUE(inUse->isEnabled());
    inUse->grab(); // a key in use drawn first

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto &[name, caption] : {std::pair{"cmdOnOff", "Power"}, std::pair{"Command17", "Mute"},
                                        std::pair{"Command1", "Reset Log File"}}) {
        SCOPED_TRACE(caption);
        auto *key = assistant->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text(), QLatin1String(caption));
        ASSERT_FALSE(key->isEnabled());
        const QImage drawn = key->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Plain Fusion, on a cache of its own.
        QPixmapCache::clear();
        key->setStyle(fusion.get());
        const QImage plain = key->grab().toImage().convertToFormat(QImage::Format_RGB32);
        key->setStyle(nullptr);
        QPixmapCache::clear();
        EXPECT_TRUE(drawn == plain) << "the key is not drawn as Fusion draws a disabled one";
        // Not one pixel of the text in use: the caption is dimmed.
        const QRgb enabledText = key->palette().color(QPalette::Active, QPalette::ButtonText).rgb();
        ASSERT_NE(enabledText, key->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb());
        int bright = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                bright += drawn.pixel(x, y) == enabledText;
        }
        EXPECT_EQ(bright, 0);
    }
    assistant->close();
}

// ---- a plant of every family held by nested groups, at the polls ------------
// Stage holds mute and Sidefill standby; inside each an enabled group (Wedges,
// Fills) holds nothing but an attenuation of 25 dB, which a V/W amplifier
// holds as 26. What the groups hold costs the polls nothing, and going on
// line sends no more than it does with nothing held.

namespace {

class HeldPlantEndToEnd : public EndToEndTest
{
public:
    static constexpr qint16 kAmplifiers = 12;
    // How many status polls of each amplifier one look at the polls spans.
    static constexpr int kPolls = 20;

    // R, W, TAVO, R, V (four channels), TAVO, and again: by the id's
    // remainder by six.
    std::vector<PlantAmp> plantAmps() const override
    {
        using F = ampsim::Family;
        using M = Real_Device_Model;
        static const PlantAmp kinds[] = {
            {0, "", F::TAVO, false, M::REAL_MODEL_TAVO, "TAVO", "frmAmpTAVO", 1},
            {0, "", F::RSeries, false, M::REAL_MODEL_R3_Amplifier, "R3", "frmAmp_R"},
            {0, "", F::VW, false, M::REAL_MODEL_W_Amplifier, "W", "frmAmplifier"},
            {0, "", F::TAVO, false, M::REAL_MODEL_TAVO, "TAVO", "frmAmpTAVO", 1},
            {0, "", F::RSeries, false, M::REAL_MODEL_R3_Amplifier, "R3", "frmAmp_R"},
            {0, "", F::VW, false, M::REAL_MODEL_V_Amplifier, "V", "frmAmplifier", 4},
        };
        static const QByteArray names[kAmplifiers] = {"Amp 1", "Amp 2", "Amp 3", "Amp 4",  "Amp 5",  "Amp 6",
                                                      "Amp 7", "Amp 8", "Amp 9", "Amp 10", "Amp 11", "Amp 12"};
        std::vector<PlantAmp> out;
        for (qint16 id = 1; id <= kAmplifiers; ++id) {
            PlantAmp p = kinds[id % 6];
            p.id = id;
            p.name = names[id - 1].constData();
            out.push_back(p);
        }
        return out;
    }

    // Where an amplifier sits: in Stage (G2), its Wedges (G3), Sidefill's
    // Fills (G5) or under the root; every family lands in each.
    static QByteArray placeOf(qint16 id)
    {
        static const char *const places[] = {"R", "G2", "G3", "G5"};
        return places[id % 4];
    }

    QByteArray plantText() const
    {
        QByteArray items;
        int n = 0;
        const auto item = [&](const QByteArray &name, const QByteArray &key, const QByteArray &parent, bool isGroup) {
            ++n;
            items += "[ITEM" + QByteArray::number(n) + "]\r\nName=" + name + "\r\nReference=" + key + "\r\nParent=" +
                     parent + "\r\nIsGroup=" + (isGroup ? "1" : "0") + "\r\nBridged12=0\r\nBridged34=0\r\n";
        };
        // In the tree's order: each group followed by what it holds.
        const auto ampsIn = [&](const QByteArray &parent) {
            for (const PlantAmp &p : amps) {
                if (placeOf(p.id) == parent)
                    item(p.name, "A" + QByteArray::number(p.id), parent, false);
            }
        };
        item("Held plant", "R", "", true);
        item("Stage", "G2", "R", true);
        ampsIn("G2");
        item("Wedges", "G3", "G2", true);
        ampsIn("G3");
        item("Sidefill", "G4", "R", true);
        item("Fills", "G5", "G4", true);
        ampsIn("G5");
        ampsIn("R");
        return "[PLANT INFORMATIONS]\r\nPlantName=Held plant\r\nEnableAutoSearch=0\r\n[ITEMS NUMBER]\r\nItemsNumber=" +
               QByteArray::number(n) + "\r\n" + items;
    }

    // The plant opened as a system, on line as slave.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(openSystem(QStringLiteral("Held.grp"), plantText()));
        ASSERT_NO_FATAL_FAILURE(goOnLine());
        ASSERT_TRUE(statusPollsRun(3));
    }

    // Every group's panel, enabled; Stage mutes, Sidefill goes to standby,
    // Wedges' and Fills' faders to 25 dB.
    void holdAndAttenuate()
    {
        std::map<QString, QPointer<frmGroupDetails>> panels;
        for (const QString name : {"Stage", "Wedges", "Sidefill", "Fills"}) {
            ASSERT_NO_FATAL_FAILURE(doubleClickNode(keyOf(name)));
            QPointer<frmGroupDetails> panel = w->FindGroupDetailsForm(name);
            ASSERT_TRUE(panel && panel->isVisible()) << name.toStdString();
            ui.answer(platform::MsgResult::Yes);
            panel->chkEnable->click();
            ASSERT_TRUE(panel->chkEnable->isChecked());
            panels[name] = panel;
        }
        click(panels["Stage"]->chkMuteStatus);
        click(panels["Sidefill"]->chkSBy);
        for (const QString name : {"Wedges", "Fills"}) {
            panels[name]->sldOutputAtt->setValue(30 - 25);
            emit panels[name]->sldOutputAtt->SliderChange();
        }
    }
    static void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

    // Power and mute of channel 1 as the groups hold them, and the
    // attenuation of Wedges and Fills where the amplifier reports it.
    QString expected(qint16 id)
    {
        const QByteArray place = placeOf(id);
        const ampsim::Family family = amp(id).family();
        const bool muted = place == "G2" || place == "G3";
        QString out = QString::fromLatin1(place == "G5" ? "off" : "on") + QLatin1Char(muted ? 'M' : '-');
        if (family != ampsim::Family::TAVO && (place == "G3" || place == "G5"))
            out += family == ampsim::Family::VW ? QStringLiteral(" 26dB") : QStringLiteral(" 25dB");
        return out;
    }
    QString holds(qint16 id)
    {
        const ampsim::AmpState &st = amp(id).state();
        QString out = QString::fromLatin1(st.power ? "on" : "off") + QLatin1Char(st.mute[0] ? 'M' : '-');
        const QByteArray place = placeOf(id);
        if (amp(id).family() != ampsim::Family::TAVO && (place == "G3" || place == "G5")) {
            const QString all = held(id);
            out += all.mid(all.lastIndexOf(QLatin1Char(' ')));
        }
        return out;
    }
    bool holdAsTheGroupsSay()
    {
        return eventually([&] {
            return std::all_of(amps.begin(), amps.end(), [&](const PlantAmp &p) { return holds(p.id) == expected(p.id); });
        });
    }

    // Every amplifier answers that many more status polls.
    bool statusPollsRun(int polls) { return everyAmplifierPolled(polls); }

    // What each amplifier received, by command letter.
    using Frames = std::map<qint16, std::map<char, int>>;
    Frames frames()
    {
        Frames out;
        for (const PlantAmp &p : amps) {
            for (int c = 33; c < 127; ++c) {
                if (const int n = amp(p.id).received(static_cast<char>(c)))
                    out[p.id][static_cast<char>(c)] = n;
            }
        }
        return out;
    }
    static Frames since(const Frames &before, const Frames &after)
    {
        Frames out;
        for (const auto &[id, counts] : after) {
            for (const auto &[c, n] : counts) {
                const auto was = before.find(id);
                const int then = was == before.end() || !was->second.count(c) ? 0 : was->second.at(c);
                if (n > then)
                    out[id][c] = n - then;
            }
        }
        return out;
    }
    template <typename Act>
    Frames during(Act act)
    {
        const Frames before = frames();
        act();
        return since(before, frames());
    }
    // The settings among them: power, mute, attenuation, and the R
    // series' settings blocks.
    static std::map<qint16, std::string> settings(const Frames &f)
    {
        std::map<qint16, std::string> out;
        for (const auto &[id, counts] : f) {
            for (const auto &[c, n] : counts) {
                if (std::string("pmvwRZ").find(c) != std::string::npos)
                    out[id] += c + std::to_string(n);
            }
        }
        return out;
    }
    // The frames each amplifier received for each status poll.
    static std::map<qint16, double> perPoll(const Frames &f)
    {
        std::map<qint16, double> out;
        for (const auto &[id, counts] : f) {
            int total = 0;
            for (const auto &[c, n] : counts)
                total += n;
            out[id] = counts.count('S') ? static_cast<double>(total) / counts.at('S') : 0.0;
        }
        return out;
    }
    // Off line with the On-Line box and on line again, as slave or master.
    Frames offAndOnLine(bool master)
    {
        g()->chkOnLine->click();
        EXPECT_TRUE(eventually([&] { return !net()->OnLine(); }));
        return during([&] {
            goOnLine(true, master);
            EXPECT_TRUE(statusPollsRun(3));
        });
    }
};

} // namespace

TEST_F(HeldPlantEndToEnd, GroupsHoldingCostThePollsNothingAndGoingOnLineNoFrame)
{
    // With nothing held: the polls, and what going on line as master sends.
    const Frames free = during([&] { ASSERT_TRUE(statusPollsRun(kPolls)); });
    // As master the program gives its settings where an amplifier holds
    // others: here none does.
    const auto masterFree = settings(offAndOnLine(true));
    EXPECT_EQ(masterFree, (std::map<qint16, std::string>{})) << "as master nothing the amplifiers hold already";

    ASSERT_NO_FATAL_FAILURE(holdAndAttenuate());
    ASSERT_TRUE(holdAsTheGroupsSay());
    ASSERT_TRUE(statusPollsRun(3));
    const auto samePolls = [&](const char *when) {
        SCOPED_TRACE(when);
        const Frames held = during([&] { ASSERT_TRUE(statusPollsRun(kPolls)); });
        EXPECT_EQ(settings(held), (std::map<qint16, std::string>{}));
        // A request held groups added to a poll would add one in every
        // poll, or every other; a few asked again over the 20 polls, where a
        // loaded machine answered late, are no cost of theirs.
        const auto before = perPoll(free);
        for (const auto &[id, ratio] : perPoll(held))
            EXPECT_NEAR(ratio, before.at(id), 0.25) << id;
        for (const PlantAmp &p : amps)
            EXPECT_EQ(holds(p.id), expected(p.id)) << p.id;
    };
    samePolls("held");
    EXPECT_EQ(settings(offAndOnLine(false)), (std::map<qint16, std::string>{})) << "as slave";
    samePolls("on line again as slave");
    EXPECT_EQ(settings(offAndOnLine(true)), masterFree) << "as master: what it sends with nothing held";
    samePolls("on line again as master");
}

// ---- amplifiers that answer only after the operator acted ----------------------------

namespace {

// What the operator does before the amplifiers answer: in their windows (a
// volume on channel 1, a mute of channel 2, the TAVO's mute and volume) or
// the scheduler's switch to standby while they do not answer; the window's
// commands, then the network off line and on line again, or the system saved
// and loaded before it goes on line again; the window's commands off line in
// a system built off line, then on line as master; or a system saved on line,
// loaded and put on line as master while the amplifiers have changed a
// volume, a gain, a mute or the power at their panels; or every family's
// panel changed after the save: the R settings (saved at what a record
// never read holds too, or at the amplifier's own), a V/W channel muted and
// turned, a TAVO's level the PC had set. Or on the panel of the group all
// four are in, and a four-channel V/W with them: mute, standby and
// attenuation, alone or saved and loaded before the network goes on line
// again, or saved, loaded after a restart (the groups' settings are not
// kept in a system) and on line again; or the
// group's mute and standby the amplifiers took, released while they do not
// answer, saved and loaded before the network goes on line again. Or a
// system of amplifiers never read, saved as a program without the settings
// marks saved it, loaded and put on line as master.
enum class LateAct {
    Window,
    ScheduledStandby,
    WindowOffAndOnLine,
    WindowSavedAndLoaded,
    MasterBuiltOffLine,
    MasterSavedOnLine,
    MasterUndoesThePanel,
    Group,
    GroupSavedAndLoaded,
    GroupSavedRestartedAndLoaded,
    GroupReleasedSavedAndLoaded,
    UnmarkedSystemAsMaster,
    MasterUndoesEveryPanelFromFreshValues,
    MasterUndoesEveryPanelFromOwnValues
};

struct LateRow
{
    const char *name;
    LateAct act;
    quint16 counter; // the amplifiers' change counter: 0, or a history far beyond the PC's
    bool master = false; // on line again as master (rows that go on line again)
    quint8 vwPanelStep = 3; // where the rows that undo every panel turn the V/W channel
    bool vwLevelLost = false; // the V/W channel's level lost three times as it answers
};

bool onTheGroup(LateAct act)
{
    return act == LateAct::Group || act == LateAct::GroupSavedAndLoaded || act == LateAct::GroupSavedRestartedAndLoaded
           || act == LateAct::GroupReleasedSavedAndLoaded;
}

void PrintTo(const LateRow &row, std::ostream *os)
{
    *os << row.name;
}

// What an amplifier holds of what the program may set.
struct Held
{
    bool power = false;
    std::array<bool, 6> mute{};
    std::array<quint8, 6> volume{};
    ampsim::RSettings r;
    quint8 input = 0;
    bool operator==(const Held &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Held &h)
{
    os << (h.power ? "on" : "off") << " mute";
    for (bool m : h.mute)
        os << (m ? 'M' : '-');
    os << " volume";
    for (quint8 v : h.volume)
        os << ' ' << int(v);
    os << " gain " << int(h.r.inputGain[0]) << '/' << int(h.r.inputGain[1]) << " max " << int(h.r.maxOutVoltage[0])
       << '/' << int(h.r.maxOutVoltage[1]) << " mains " << int(h.r.maxMainsCurrent) << " idle " << h.r.idleTime
       << " input " << int(h.input);
    return os;
}

class LateJoinEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<LateRow>
{
public:
    // Every amplifier on with settings of its own, none of them a record's
    // defaults, and the change counter of the row.
    void SetUp() override
    {
        // The group's rows with a four-channel V/W too: its mutes of
        // channels 3 and 4 go, are saved and are given as those of 1 and 2.
        withMonitor = onTheGroup(GetParam().act);
        EndToEndTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const PlantAmp &p : amps) {
            ampsim::AmpState &st = amp(p.id).state();
            st.power = true;
            for (std::size_t c = 0; c < 6; ++c) {
                st.volume[c] = static_cast<quint8>(5 + c);
                st.mute[c] = false;
            }
            st.r.inputGain = {20, 22};
            st.r.maxOutVoltage = {30, 32};
            st.r.maxMainsCurrent = 10;
            st.r.clipLimiter = {true, false};
            st.r.gate = {false, true};
            st.r.idleTime = 7;
            amp(p.id).live().changeCounter = GetParam().counter;
        }
    }

    Held heldBy(qint16 id)
    {
        const ampsim::AmpState &st = amp(id).state();
        Held h;
        h.power = st.power;
        for (std::size_t c = 0; c < 6; ++c) {
            h.mute[c] = st.mute[c];
            h.volume[c] = st.volume[c];
        }
        h.r = st.r;
        h.input = st.inputSelect;
        return h;
    }

    // The setting frames the program decided to send each amplifier, by
    // letter, the processor's parameter and block writes ('x' H and j) as 'H'.
    std::map<qint16, std::string> settingFrames()
    {
        std::map<qint16, std::string> out;
        for (const PlantAmp &p : amps) {
            std::string &s = out[p.id];
            for (char c : std::string("pmvwRZiH"))
                if (const int n = decided.count(p.id, c))
                    s += c + std::to_string(n);
        }
        return out;
    }
    static std::map<qint16, std::string> since(const std::map<qint16, std::string> &before,
                                               const std::map<qint16, std::string> &after)
    {
        // Counts by letter: after minus before, letters that did not move left out.
        std::map<qint16, std::string> out;
        const auto parse = [](const std::string &s) {
            std::map<char, int> m;
            for (std::size_t i = 0; i < s.size();) {
                const char c = s[i++];
                int n = 0;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                    n = n * 10 + (s[i++] - '0');
                m[c] = n;
            }
            return m;
        };
        for (const auto &[id, text] : after) {
            const auto was = parse(before.count(id) ? before.at(id) : std::string());
            std::string &d = out[id];
            for (const auto &[c, n] : parse(text)) {
                const int then = was.count(c) ? was.at(c) : 0;
                if (n > then)
                    d += c + std::to_string(n - then);
            }
        }
        return out;
    }

    bool polled(int polls) { return everyAmplifierPolled(polls); }

    // In each amplifier's window: channel 1's fader moved, channel 2 muted; the
    // TAVO's one channel muted and its volume set. Notes what each amplifier is
    // then to hold.
    void actInTheWindows()
    {
        for (const PlantAmp &p : amps) {
            SCOPED_TRACE(p.name);
            const QPointer<QWidget> window = openByDoubleClick(p.id);
            ASSERT_TRUE(window);
            Held &want = wanted[p.id];
            if (p.family == ampsim::Family::TAVO) {
                auto *mute = window->findChild<ctlStatusButton *>(QStringLiteral("btMute"));
                ASSERT_NE(mute, nullptr);
                emit mute->click();
                want.mute[0] = true;
                // Its window has no fader: its volume comes from the control
                // as a volume preset gives it.
                net()->SetVolume(p.id, 1, kTavoLevel);
                want.volume[0] = kTavoLevel;
            } else {
                // The fader of channel 1 let go at 12 dB (V/W) or code 40 (R).
                const bool vw = p.family == ampsim::Family::VW;
                const qint16 level = vw ? 12 : 40;
                want.volume[0] = static_cast<quint8>(vw ? (30 - level) / 2 : level);
                if (auto *m = window->findChild<Amplifiermonitor *>()) {
                    emit m->VolumeChange(0, level);
                    emit m->Mute(2, true);
                } else if (auto *r = window->findChild<Amp_R *>()) {
                    emit r->VolumeChange(0, level);
                    emit r->Mute(2, true);
                } else {
                    FAIL() << "no monitor";
                }
                want.mute[1] = true;
                // A V/W window mutes with the channel's attenuation at its bottom.
                if (vw)
                    want.volume[1] = 0;
            }
            // The window's commands have gone (the fader's after a moment):
            // what the amplifier did not take is noted to be given.
            EXPECT_TRUE(eventually([&] {
                Amplifiers a;
                net()->ReadStatus(p.id, a);
                return a.udtGiven[givenVolume(1)].has_value()
                       && a.udtGiven[givenMute(p.family == ampsim::Family::TAVO ? 1 : 2)].has_value();
            }));
        }
    }

    // The group of the four amplifiers, its panel enabled off line. Then, on
    // line before the amplifiers answer: the group muted, to standby, its fader let go at
    // 20 dB. Notes what each amplifier is then to hold.
    void actOnTheGroup()
    {
        QPointer<frmGroupDetails> panel;
        ASSERT_NO_FATAL_FAILURE(openTheGroupEnabled(panel));
        ampsim::Fault silent;
        silent.silent = true;
        for (const PlantAmp &p : amps) {
            away.insert(p.id);
            amp(p.id).setFault(silent);
        }
        ASSERT_NO_FATAL_FAILURE(goOnLine(true));
        click(panel->chkMuteStatus);
        ASSERT_TRUE(panel);
        click(panel->chkSBy);
        ASSERT_TRUE(panel);
        panel->sldOutputAtt->setValue(30 - 20);
        emit panel->sldOutputAtt->SliderChange();
        for (const PlantAmp &p : amps) {
            SCOPED_TRACE(p.name);
            Held &want = wanted[p.id];
            want.power = false;
            for (int c = 0; c < channelsOf(p); ++c)
                want.mute[static_cast<std::size_t>(c)] = true;
            want.volume.fill(p.family == ampsim::Family::VW ? (30 - 20) / 2 : 20);
            // Nothing reached it: all three are kept as missed.
            EXPECT_TRUE(eventually([&] {
                Amplifiers a;
                net()->ReadStatus(p.id, a);
                return a.udtGroupMissed.on && a.udtGroupMissed.mute[1] && a.udtGroupMissed.volume;
            }));
        }
    }

    // The same group on line with the amplifiers answering: muted and to
    // standby, which they take. Then, while they do not answer, both
    // released: what each amplifier is to hold is what it held before, on
    // and unmuted.
    void releaseOnTheGroup()
    {
        QPointer<frmGroupDetails> panel;
        ASSERT_NO_FATAL_FAILURE(openTheGroupEnabled(panel));
        ASSERT_NO_FATAL_FAILURE(goOnLine(true));
        click(panel->chkMuteStatus);
        ASSERT_TRUE(panel);
        click(panel->chkSBy);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(eventually([&] {
            return std::all_of(amps.begin(), amps.end(), [&](const PlantAmp &p) {
                const Held h = heldBy(p.id);
                return !h.power && std::all_of(h.mute.begin(), h.mute.begin() + channelsOf(p), [](bool m) { return m; });
            });
        })) << "the group's mute and standby taken";
        ampsim::Fault silent;
        silent.silent = true;
        for (const PlantAmp &p : amps) {
            away.insert(p.id);
            amp(p.id).setFault(silent);
        }
        click(panel->chkMuteStatus);
        ASSERT_TRUE(panel);
        click(panel->chkSBy);
        ASSERT_TRUE(panel);
        for (const PlantAmp &p : amps) {
            SCOPED_TRACE(p.name);
            EXPECT_TRUE(eventually([&] {
                Amplifiers a;
                net()->ReadStatus(p.id, a);
                return a.udtGroupMissed.on == true && a.udtGroupMissed.mute[1] == false;
            })) << "both releases kept as missed";
        }
    }

    static void click(QWidget *c) { QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center()); }

    // The four amplifiers in one group, Stage, as a system opened off line;
    // its panel enabled there (nothing goes out).
    void openTheGroupEnabled(QPointer<frmGroupDetails> &panel)
    {
        QByteArray text = "[PLANT INFORMATIONS]\r\nPlantName=Late plant\r\nEnableAutoSearch=0\r\n"
                          "[ITEMS NUMBER]\r\nItemsNumber="
                          + QByteArray::number(2 + static_cast<int>(amps.size()))
                          + "\r\n"
                          "[ITEM1]\r\nName=Late plant\r\nReference=R\r\nParent=\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
                          "[ITEM2]\r\nName=Stage\r\nReference=G2\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n";
        int n = 2;
        for (const PlantAmp &p : amps) {
            text += "[ITEM" + QByteArray::number(++n) + "]\r\nName=" + p.name + "\r\nReference=A"
                    + QByteArray::number(p.id) + "\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n";
        }
        ASSERT_NO_FATAL_FAILURE(openSystem(QStringLiteral("Stage.grp"), text));
        ASSERT_NO_FATAL_FAILURE(doubleClickNode(keyOf(QStringLiteral("Stage"))));
        panel = w->FindGroupDetailsForm(QStringLiteral("Stage"));
        ASSERT_TRUE(panel && panel->isVisible());
        ui.answer(platform::MsgResult::Yes);
        panel->chkEnable->click();
        ASSERT_TRUE(panel->chkEnable->isChecked());
    }

    // Saves the system as the operator does (System > Save As).
    void saveSystemAs(const QString &file)
    {
        ui.answerFileName(path(file));
        w->menuItem(QStringLiteral("mnuGroupSaveAs"))->trigger();
        ui.clear();
    }
    // Loads it again (System > Load): the network is off line then.
    void loadSystem(const QString &file)
    {
        ui.answerFileName(path(file));
        w->menuItem(QStringLiteral("mnuGroupLoad"))->trigger();
        ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        ASSERT_FALSE(net()->OnLine());
    }
    // The preset block of an amplifier in a saved system.
    QByteArray savedBlock(const QString &file, qint16 id)
    {
        QFile f(path(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return preset::GetPresetParameter(f.readAll(), "Preset" + QByteArray::number(id));
    }

    static constexpr qint16 kTavoLevel = 9;
    std::map<qint16, Held> wanted;
    // What a frame left unmuted on the V/W channel 1: its letter and level.
    std::vector<std::pair<char, quint8>> unmutedAt;
};

// "Early": before the amplifiers' first status; "with history": their change
// counters far ahead of a record's.
const LateRow kLateRows[] = {
    {"WindowCommandsEarly", LateAct::Window, 0},
    {"WindowCommandsEarlyWithHistory", LateAct::Window, 500},
    {"ScheduledStandbyEarly", LateAct::ScheduledStandby, 0},
    {"ScheduledStandbyEarlyWithHistory", LateAct::ScheduledStandby, 500},
    {"WindowCommandsEarlyOffOnLineAsSlave", LateAct::WindowOffAndOnLine, 0},
    {"WindowCommandsEarlyOffOnLineAsMaster", LateAct::WindowOffAndOnLine, 500, true},
    {"WindowCommandsEarlySavedLoadedAsSlave", LateAct::WindowSavedAndLoaded, 0},
    {"WindowCommandsEarlySavedLoadedAsMaster", LateAct::WindowSavedAndLoaded, 500, true},
    {"SystemBuiltOffLineOnLineAsMaster", LateAct::MasterBuiltOffLine, 0},
    {"SystemBuiltOffLineOnLineAsMasterWithHistory", LateAct::MasterBuiltOffLine, 500},
    {"SavedOnLineLoadedAsMaster", LateAct::MasterSavedOnLine, 0},
    {"SavedOnLineLoadedAsMasterWithHistory", LateAct::MasterSavedOnLine, 500},
    {"StandbyUnmuted0dBUndoPanelsAsMaster", LateAct::MasterUndoesThePanel, 0},
    {"StandbyUnmuted0dBUndoPanelsAsMasterWithHistory", LateAct::MasterUndoesThePanel, 500},
    {"GroupCommandsEarly", LateAct::Group, 0},
    {"GroupCommandsEarlySavedLoadedAsSlave", LateAct::GroupSavedAndLoaded, 0},
    {"GroupCommandsEarlySavedLoadedAsMaster", LateAct::GroupSavedAndLoaded, 500,
     true},
    // The group that set them holds nothing after the restart: nothing goes.
    {"GroupCommandsEarlySavedRestartedLoadedAsSlave",
     LateAct::GroupSavedRestartedAndLoaded, 0},
    {"GroupCommandsEarlySavedRestartedLoadedAsMaster",
     LateAct::GroupSavedRestartedAndLoaded, 500, true},
    {"GroupReleasedWhileAwaySavedLoadedAsSlave", LateAct::GroupReleasedSavedAndLoaded, 0},
    {"GroupReleasedWhileAwaySavedLoadedAsMaster", LateAct::GroupReleasedSavedAndLoaded, 500, true},
    {"NeverReadUnmarkedFileAsMaster", LateAct::UnmarkedSystemAsMaster, 0},
    {"FreshValuesUndoEveryPanelAsMaster", LateAct::MasterUndoesEveryPanelFromFreshValues, 0},
    {"FreshValuesUndoEveryPanelAsMasterWithHistory",
     LateAct::MasterUndoesEveryPanelFromFreshValues, 500},
    {"OwnValuesUndoEveryPanelAsMaster", LateAct::MasterUndoesEveryPanelFromOwnValues, 0},
    {"OwnValuesUndoEveryPanelAsMasterWithHistory", LateAct::MasterUndoesEveryPanelFromOwnValues,
     500},
    // The V/W channel muted and turned to full at its panel.
    {"OwnValuesUndoAPanelAtFullAsMaster", LateAct::MasterUndoesEveryPanelFromOwnValues, 0, false, 15},
    // The same, its level's tries lost: it stays muted until the next
    // status gives the level again.
    {"OwnValuesUndoAPanelAtFullAsMasterLevelLost", LateAct::MasterUndoesEveryPanelFromOwnValues, 0, false, 15, true},
};

// What each row's act is to send once the amplifiers answer, and nothing else.
std::map<qint16, std::string> expectedFrames(LateAct act)
{
    // A TAVO's volume is made up until it is set (its status carries none):
    // never given from a system saved while it was.
    if (act == LateAct::MasterSavedOnLine)
        return {{kVw, ""}, {kR, "R1v1"}, {kRDsp, "R1v1"}, {kTavo, ""}};
    // The TAVO keeps the mute of its panel: its level, which no status
    // tells and nobody gave, may have been changed there too.
    if (act == LateAct::MasterUndoesThePanel)
        return {{kVw, "m1p1v1"}, {kR, "m1p1v1"}, {kRDsp, "m1p1v1"}, {kTavo, ""}};
    if (act == LateAct::ScheduledStandby)
        return {{kVw, "p1"}, {kR, "p1"}, {kRDsp, "p1"}, {kTavo, "p1"}};
    // A mute a channel.
    if (act == LateAct::Group || act == LateAct::GroupSavedAndLoaded)
        return {{kVw, "m2p1w1"}, {kR, "m2p1w1"}, {kRDsp, "m2p1w1"}, {kTavo, "m1p1w1"}, {kVw4, "m4p1w1"}};
    if (act == LateAct::GroupSavedRestartedAndLoaded)
        return {{kVw, ""}, {kR, ""}, {kRDsp, ""}, {kTavo, ""}, {kVw4, ""}};
    if (act == LateAct::GroupReleasedSavedAndLoaded)
        return {{kVw, "m2p1"}, {kR, "m2p1"}, {kRDsp, "m2p1"}, {kTavo, "m1p1"}, {kVw4, "m4p1"}};
    // Of this row only the power is looked at: every value of the file is
    // the PC's, but a TAVO's power, which no file gives.
    if (act == LateAct::UnmarkedSystemAsMaster)
        return {{kVw, "p1"}, {kR, "p1"}, {kRDsp, "p1"}, {kTavo, ""}};
    // The V/W channel's level, then its unmute; the R settings in one
    // block; the TAVO's level, which no status tells.
    if (act == LateAct::MasterUndoesEveryPanelFromFreshValues || act == LateAct::MasterUndoesEveryPanelFromOwnValues)
        return {{kVw, "m1v1"}, {kR, "R1"}, {kRDsp, "R1"}, {kTavo, "v1"}};
    return {{kVw, "m1v2"}, {kR, "m1v1"}, {kRDsp, "m1v1"}, {kTavo, "m1v1"}};
}

} // namespace

TEST_P(LateJoinEndToEnd, OnlyWhatWasAskedReachesThem)
{
    const LateRow &row = GetParam();
    for (const PlantAmp &p : amps)
        wanted[p.id] = heldBy(p.id);
    std::map<qint16, std::string> before;
    ampsim::Fault silent;
    silent.silent = true;
    const QString file = QStringLiteral("late.grp");
    switch (row.act) {
    case LateAct::Window:
    case LateAct::WindowOffAndOnLine:
    case LateAct::WindowSavedAndLoaded:
    case LateAct::ScheduledStandby:
        for (const PlantAmp &p : amps) {
            away.insert(p.id);
            amp(p.id).setFault(silent);
        }
        ASSERT_NO_FATAL_FAILURE(goOnLine(true));
        if (row.act != LateAct::ScheduledStandby) {
            ASSERT_NO_FATAL_FAILURE(actInTheWindows());
        } else {
            // Every amplifier's switch-off came a minute ago.
            for (const PlantAmp &p : amps) {
                ScheduleTable[p.id].NextOff = schedule::tableText(platform::currentDateTime().addSecs(-60));
                wanted[p.id].power = false;
            }
            w->RunSchedule();
        }
        if (row.act == LateAct::WindowOffAndOnLine) {
            g()->chkOnLine->click();
            ASSERT_TRUE(eventually([&] { return !net()->OnLine(); }));
        } else if (row.act == LateAct::WindowSavedAndLoaded) {
            saveSystemAs(file);
            // The file holds what was asked, as the records show it once
            // their amplifiers hold it (a V/W's attenuation in dB).
            for (const PlantAmp &p : amps) {
                SCOPED_TRACE(p.name);
                const QByteArray block = savedBlock(file, p.id);
                const bool tavo = p.family == ampsim::Family::TAVO;
                const QByteArray volume = preset::GetDelimitedField(preset::GetPresetParameter(block, "Volumes"), 1, ";");
                EXPECT_EQ(volume, tavo ? "9" : p.family == ampsim::Family::VW ? "12" : "40");
                EXPECT_EQ(preset::GetDelimitedField(preset::GetPresetParameter(block, "Mute"), tavo ? 1 : 2, ";"), "1");
            }
            ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        }
        before = settingFrames();
        for (const PlantAmp &p : amps)
            amp(p.id).clearFault();
        if (row.act == LateAct::WindowOffAndOnLine || row.act == LateAct::WindowSavedAndLoaded) {
            ASSERT_NO_FATAL_FAILURE(goOnLine(true, row.master));
        }
        break;
    case LateAct::MasterBuiltOffLine:
        ASSERT_NO_FATAL_FAILURE(actInTheWindows());
        before = settingFrames();
        ASSERT_NO_FATAL_FAILURE(goOnLine(true, true));
        break;
    case LateAct::MasterSavedOnLine: {
        ASSERT_NO_FATAL_FAILURE(goOnLine(true));
        ASSERT_TRUE(polled(3));
        saveSystemAs(file);
        // Changed at the R amplifiers' panels meanwhile: channel 1's volume
        // and gain (a V/W amplifier's status carries no change counter: the
        // program gives its record back at once).
        for (const PlantAmp &p : amps) {
            if (p.family != ampsim::Family::RSeries)
                continue;
            amp(p.id).state().volume[0] = 2;
            amp(p.id).state().r.inputGain[0] = 24;
            ++amp(p.id).live().changeCounter;
        }
        ASSERT_TRUE(polled(2));
        ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        before = settingFrames();
        ASSERT_NO_FATAL_FAILURE(goOnLine(true, true));
        break;
    }
    case LateAct::MasterUndoesThePanel: {
        // Saved with the values a fresh record holds too: standby (a TAVO
        // counts on while ready), unmuted, 0 dB.
        for (const PlantAmp &p : amps) {
            ampsim::AmpState &st = amp(p.id).state();
            st.power = p.family == ampsim::Family::TAVO;
            st.mute.fill(false);
            if (p.family != ampsim::Family::TAVO)
                st.volume.fill(p.family == ampsim::Family::VW ? 15 : 0);
            wanted[p.id] = heldBy(p.id);
        }
        ASSERT_NO_FATAL_FAILURE(goOnLine(true));
        ASSERT_TRUE(polled(3));
        saveSystemAs(file);
        // At the panels meanwhile: switched on, channel 1 muted and turned
        // to 20 dB (the TAVO only muted, which it keeps). The V/W amplifier
        // once the system is loaded: on line the program gives it its
        // record back as soon as two statuses agree on a change, and
        // whether a second one came before the load would be up to the
        // machine's speed.
        const auto atThePanel = [&](const PlantAmp &p) {
            ampsim::AmpState &st = amp(p.id).state();
            st.mute[0] = true;
            if (p.family == ampsim::Family::TAVO)
                wanted[p.id].mute[0] = true;
            if (p.family != ampsim::Family::TAVO) {
                st.power = true;
                st.volume[0] = p.family == ampsim::Family::VW ? 5 : 20;
            }
            ++amp(p.id).live().changeCounter;
        };
        for (const PlantAmp &p : amps) {
            if (p.family != ampsim::Family::VW)
                atThePanel(p);
        }
        ASSERT_TRUE(polled(2));
        ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        for (const PlantAmp &p : amps) {
            if (p.family == ampsim::Family::VW)
                atThePanel(p);
        }
        before = settingFrames();
        ASSERT_NO_FATAL_FAILURE(goOnLine(true, true));
        break;
    }
    case LateAct::Group:
    case LateAct::GroupSavedAndLoaded:
    case LateAct::GroupSavedRestartedAndLoaded:
        ASSERT_NO_FATAL_FAILURE(actOnTheGroup());
        if (row.act != LateAct::Group) {
            saveSystemAs(file);
            // Among what was asked: what each amplifier missed of its group,
            // by names a reader that knows them not passes over.
            for (const PlantAmp &p : amps) {
                SCOPED_TRACE(p.name);
                QByteArrayList missed;
                for (int c = 1; c <= channelsOf(p); ++c)
                    missed << "GroupMute" + QByteArray::number(c);
                missed << "GroupStandby" << "GroupVolume";
                EXPECT_EQ(preset::SettingsMark(savedBlock(file, p.id), preset::kAskedTag).join(';').toStdString(),
                          missed.join(';').toStdString());
            }
            if (row.act == LateAct::GroupSavedRestartedAndLoaded) {
                ASSERT_NO_FATAL_FAILURE(restart());
                // They keep what they hold.
                for (const PlantAmp &p : amps)
                    wanted[p.id] = heldBy(p.id);
            }
            ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        }
        before = settingFrames();
        for (const PlantAmp &p : amps)
            amp(p.id).clearFault();
        if (row.act != LateAct::Group) {
            ASSERT_NO_FATAL_FAILURE(goOnLine(true, row.master));
        }
        break;
    case LateAct::GroupReleasedSavedAndLoaded:
        ASSERT_NO_FATAL_FAILURE(releaseOnTheGroup());
        saveSystemAs(file);
        for (const PlantAmp &p : amps) {
            SCOPED_TRACE(p.name);
            QByteArrayList missed;
            for (int c = 1; c <= channelsOf(p); ++c)
                missed << "GroupUnmute" + QByteArray::number(c);
            missed << "GroupOn";
            EXPECT_EQ(preset::SettingsMark(savedBlock(file, p.id), preset::kAskedTag).join(';').toStdString(),
                      missed.join(';').toStdString());
        }
        ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        before = settingFrames();
        for (const PlantAmp &p : amps)
            amp(p.id).clearFault();
        ASSERT_NO_FATAL_FAILURE(goOnLine(true, row.master));
        break;
    case LateAct::UnmarkedSystemAsMaster: {
        // Saved before any amplifier was read: every value the records'
        // own. The file's power (standby) is the PC's as master, but for
        // the TAVO's, whose record counts it on while it is ready.
        saveSystemAs(file);
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        for (const char *tag : {preset::kUnsetTag, preset::kAskedTag}) {
            const QRegularExpression mark(QStringLiteral("\r\n<%1>[^<]*</%1>").arg(QString::fromLatin1(tag)));
            text = QString::fromLatin1(text).remove(mark).toLatin1();
        }
        ASSERT_FALSE(text.contains("<Unset>"));
        writeFile(file, text);
        for (const PlantAmp &p : amps)
            wanted[p.id].power = p.family == ampsim::Family::TAVO;
        ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        before = settingFrames();
        ASSERT_NO_FATAL_FAILURE(goOnLine(true, true));
        break;
    }
    case LateAct::MasterUndoesEveryPanelFromFreshValues:
    case LateAct::MasterUndoesEveryPanelFromOwnValues: {
        // What a record never read holds too: gain 26, mains 15, the rest
        // off or 0; the V/W amplifier at 0 dB. Or settings of their own
        // (steps 5 to 10 on the V/W amplifier).
        const bool fresh = row.act == LateAct::MasterUndoesEveryPanelFromFreshValues;
        ampsim::RSettings freshR;
        freshR.inputGain = {26, 26};
        freshR.maxMainsCurrent = 15;
        for (const PlantAmp &p : amps) {
            ampsim::AmpState &st = amp(p.id).state();
            if (fresh && p.family == ampsim::Family::RSeries)
                st.r = freshR;
            if (fresh && p.family == ampsim::Family::VW)
                st.volume.fill(15);
        }
        ASSERT_NO_FATAL_FAILURE(goOnLine(true));
        ASSERT_TRUE(polled(3));
        // The TAVO's level as the PC sets it: its full level, what a status
        // that carries no level would be taken to say.
        ASSERT_TRUE(net()->SetVolume(kTavo, 1, 0));
        ASSERT_TRUE(polled(2));
        for (const PlantAmp &p : amps)
            wanted[p.id] = heldBy(p.id);
        ASSERT_EQ(wanted[kTavo].volume[0], 0);
        saveSystemAs(file);
        // At the panels meanwhile: the R settings all changed (to what a
        // record never read holds, where the amplifier held its own), the
        // TAVO's level turned down. The V/W channel muted and turned to step
        // 3 once the system is loaded: on line the program gives a V/W
        // amplifier its record back as soon as two statuses agree on a
        // change, and whether a second one came before the load would be
        // up to the machine's speed.
        for (const PlantAmp &p : amps) {
            ampsim::AmpState &st = amp(p.id).state();
            if (p.family == ampsim::Family::RSeries) {
                if (fresh) {
                    st.r.inputGain = {20, 21};
                    st.r.maxMainsCurrent = 10;
                    st.r.clipLimiter = {true, true};
                    st.r.gate = {true, true};
                    st.r.idleTime = 9;
                } else {
                    st.r = freshR;
                }
            } else if (p.family != ampsim::Family::VW) {
                st.volume[0] = 9;
            }
            ++amp(p.id).live().changeCounter;
        }
        ASSERT_TRUE(polled(2));
        ASSERT_NO_FATAL_FAILURE(loadSystem(file));
        amp(kVw).state().mute[0] = true;
        amp(kVw).state().volume[0] = row.vwPanelStep;
        before = settingFrames();
        // The V/W channel, as each frame leaves it: never heard unmuted at
        // a level other than the system's.
        amp(kVw).setRequestWatch([this](const ampsim::Amplifier &a, const ampsim::Request &r) {
            if (!a.state().mute[0])
                unmutedAt.push_back({r.command, a.state().volume[0]});
        });
        if (row.vwLevelLost) {
            ampsim::Fault silent;
            silent.silent = true;
            for (int tries = 0; tries < 3; ++tries)
                amp(kVw).queueFault(silent, 'v');
        }
        ASSERT_NO_FATAL_FAILURE(goOnLine(true, true));
        break;
    }
    }
    ASSERT_TRUE(eventually([&] {
        return std::all_of(amps.begin(), amps.end(), [&](const PlantAmp &p) { return net()->IsConnected(p.id); });
    }));
    const bool powerOnly = row.act == LateAct::UnmarkedSystemAsMaster;
    const auto holdsWanted = [&](const PlantAmp &p) {
        return powerOnly ? heldBy(p.id).power == wanted[p.id].power : heldBy(p.id) == wanted[p.id];
    };
    // Whatever it takes to confirm a status, then a few more polls: what the
    // amplifiers hold is said below either way.
    eventually([&] { return std::all_of(amps.begin(), amps.end(), holdsWanted); });
    ASSERT_TRUE(polled(4));
    for (const PlantAmp &p : amps)
        EXPECT_TRUE(holdsWanted(p)) << p.name << ": " << heldBy(p.id) << ", not " << wanted[p.id];
    std::map<qint16, std::string> sent = since(before, settingFrames());
    if (powerOnly) {
        for (auto &[id, letters] : sent) {
            const std::size_t at = letters.find('p');
            letters = at == std::string::npos ? std::string() : letters.substr(at, 2);
        }
    }
    std::map<qint16, std::string> expected = expectedFrames(row.act);
    // The level's three lost tries, one decision, and the level given again
    // with the next status, which is taken.
    if (row.vwLevelLost)
        expected[kVw] = "m1v2";
    EXPECT_EQ(sent, expected);
    for (const PlantAmp &p : amps) {
        Amplifiers a;
        net()->ReadStatus(p.id, a);
        if (p.family != ampsim::Family::TAVO) { // a TAVO record counts it on while ready
            EXPECT_EQ(a.blnOn, wanted[p.id].power) << p.name << ": the record shows its power";
        }
        EXPECT_FALSE(a.udtGiven.any()) << p.name << ": nothing left to give";
        EXPECT_FALSE(a.udtGroupMissed.any()) << p.name << ": nothing its group set left to give";
    }
    if (row.act == LateAct::MasterUndoesEveryPanelFromFreshValues
        || row.act == LateAct::MasterUndoesEveryPanelFromOwnValues) {
        amp(kVw).setRequestWatch({});
        const quint8 level = wanted[kVw].volume[0];
        ASSERT_NE(level, row.vwPanelStep);
        for (const auto &[command, step] : unmutedAt)
            EXPECT_EQ(step, level) << "channel 1 unmuted at step " << int(step) << " after '" << command << "'";
        EXPECT_FALSE(unmutedAt.empty()) << "unmuted in the end";
        // Its record shows the system's level (in dB), which the statuses
        // since pushed nowhere.
        Amplifiers a;
        net()->ReadStatus(kVw, a);
        EXPECT_EQ(a.intV0, 30 - 2 * level);
        EXPECT_FALSE(a.blnMute0);
    }
}

INSTANTIATE_TEST_SUITE_P(LateJoin, LateJoinEndToEnd, ::testing::ValuesIn(kLateRows),
                         [](const ::testing::TestParamInfo<LateRow> &info) { return std::string(info.param.name); });
