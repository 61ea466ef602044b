#pragma once
// What the preset tests share: records of a network control off line, made by
// model; and the main window with a plant whose amplifiers the network
// control holds, optionally on line to emulated amplifiers on a serial line
// in memory.
#include "ControlFixture.h"
#include "app/tests/FaceFixture.h"

#include "GroupAdministrator.h"
#include "app/Globals.h"
#include "presets/PresetText.h"
#include "Screenshot.h"
#include "window/frmGroup.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace presettest {

// Switches the default locale for a scope.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &l) : m_before(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

// Records as a network control off line makes them for a model.
class RecordTest : public ::testing::Test
{
protected:
    RecordTest() { InitDampingTable(); }
    ~RecordTest() override
    {
        control.reset();
        InitDampingTable();
    }

    Amplifiers record(qint16 id, Real_Device_Model model)
    {
        control->AddDevice(id, model);
        Amplifiers r;
        control->ReadStatus(id, r);
        return r;
    }

    platform::FakeClock clock;
    std::unique_ptr<ocxTeranox> control = std::make_unique<ocxTeranox>();
};

// The main window; amplifiers go into its plant and its network control.
class PresetWindowTest : public FaceTest
{
protected:
    PresetWindowTest() { InitDampingTable(); }
    ~PresetWindowTest() override
    {
        // The window's network control speaks to the line: it goes first.
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        serial.reset();
        InitDampingTable();
    }

    frmGroup *open()
    {
        w = StartUp::ShowMainWindow();
        if (w)
            w->resize(900, 620);
        return w;
    }

    ocxTeranox &control() { return *w->ocxTeranox1; }
    ocxTeranoxProbe probe() { return ocxTeranoxProbe(*w->ocxTeranox1); }
    Amplifiers &stored(qint16 id) { return probe().record(id); }
    Amplifiers status(qint16 id)
    {
        Amplifiers r;
        control().ReadStatus(id, r);
        return r;
    }

    // An amplifier in the plant (under the root) and in the network control.
    void addToPlant(qint16 id, Real_Device_Model model, const QString &name)
    {
        ModelType type;
        type.InitializeByRealModel(model);
        // Registered with its model first, as the add-amplifier dialog does:
        // the new item's own registration (an unknown model) then finds it.
        control().AddDevice(id, model);
        w->GroupAdministrator1->NewAmp(id, name, false, false, false, true, type.Channels(), type.Description());
    }

    // Puts the network control on line to a serial line in memory.
    void goOnLine()
    {
        serial = std::make_unique<FakeSerialControl>();
        control().ProtocollClass()->setNewCom(serial.get());
        ASSERT_TRUE(control().CommPort(1));
        control().ProtocollClass()->setNetworkAliveQuery(&net);
        control().setOnLine(true);
    }
    // An emulated amplifier on the line, in the plant and the network control.
    ampsim::Amplifier &addEmulated(qint16 id, ampsim::Family family, Real_Device_Model model)
    {
        ampsim::Amplifier &amp = serial->addAmplifier(id, family);
        addToPlant(id, model, QStringLiteral("Amp %1").arg(id));
        control().Connect(id, true);
        return amp;
    }
    void settle()
    {
        clock.advance(50);
        if (serial)
            serial->written.clear();
    }

    // Runs the action on the next turn of the event loop (inside a modal
    // window's own loop, say).
    static void soon(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

    QPointer<frmGroup> w;
    std::unique_ptr<FakeSerialControl> serial;
    FakeNetworkAlive net;
};

} // namespace presettest
