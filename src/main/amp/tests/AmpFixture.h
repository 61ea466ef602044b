#pragma once
// The amplifier windows on the network control of DspFixture.h: an R-series
// DSP amplifier (id 4) emulated on a line in memory, on a fake clock, with a
// V/W amplifier added where a test needs one. The host is filled as the main
// window fills it and the network control's events are connected to the
// windows. Windows are driven through their controls and their interface.
#include "amp/AmpHost.h"
#include "amp/AmpInterf.h"
#include "amp/AmpTest.h"
#include "amp/AmpWindow.h"
#include "amp/AmpWindows.h"
#include "DspFixture.h"
#include "OpenWindows.h"
#include "ProgramFolder.h"
#include "public/Public.h"
#include "Screenshot.h"
#include "Twips.h"
#include "UiScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QTest>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace amptest {

using namespace dsptest;

constexpr qint16 kVw = 7;

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &l) : m_before(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

// A channel's entry of the damping table as one comparable value.
inline std::tuple<bool, double, double> damping(qint16 id, qint16 channel)
{
    const DampingEntry &e = DampingTable[id][channel];
    return {e.blnMetric, e.dblLen, e.dblSize};
}

class AmpFixture : public DspControlTest
{
protected:
    void SetUp() override
    {
        DspControlTest::SetUp();
        // The poll stays off: a test counts the requests the windows make and
        // sets the records itself. A test of the live road turns it on.
        probe().timer().setEnabled(false);
        ampwindows::host().control = control.get();
        DampingTable = {};
        InitDampingTable();
        AmpTest::LastInformationReply::clear();
        context = std::make_unique<QObject>();
        ampwindows::connectNetworkControl(control.get(), context.get());
        // The main window's status push (its UpdateAmpStatus), which the
        // windows rely on to show what their commands changed.
        const auto push = [this](bool readOnly) {
            return [this, readOnly](qint16 id, const Amplifiers &r) {
                if (!control->OnLine())
                    return;
                for (const QPointer<QWidget> &w : ampwindows::AmpWindowsOf(id)) {
                    if (AmpInterf *a = ampwindows::ampInterf(w))
                        ampwindows::SetAmpInterface(r, a, readOnly);
                }
            };
        };
        QObject::connect(control.get(), &ocxTeranox::StatusChanged, context.get(), push(false));
        QObject::connect(control.get(), &ocxTeranox::ReadOnlyStatusChanged, context.get(), push(true));
        QFile::remove(platform::programFilePath(QStringLiteral("layout.lyt")));
        LayoutIni.setFileName(platform::programFilePath(QStringLiteral("layout.lyt")));
        script = std::make_unique<platform::UiScript>();
    }
    void TearDown() override
    {
        for (QWidget *w : platform::OpenWindows::list())
            delete w;
        context.reset();
        AmpTest::resetRequester();
        ampwindows::host() = ampwindows::Host{};
        LayoutIni.setFileName(QString());
        script.reset();
        DspControlTest::TearDown();
    }

    // The road of a real line: the amplifier answers statuses built from its
    // state, switched on, and the poll runs. (Its canned status text is no
    // status of any family: without this the windows hear nothing.)
    void goLive()
    {
        amp->live().enabled = true;
        amp->state().power = true;
        probe().timer().setEnabled(true);
    }

    ampsim::Amplifier &addVw(qint16 id = kVw, int channels = 2)
    {
        ampsim::Amplifier &a = addAmplifier(
            id, Family::VW, channels == 2 ? Model::REAL_MODEL_W_Amplifier : Model::REAL_MODEL_V_Amplifier);
        a.state().channels = channels;
        settleAll();
        return a;
    }

    template <typename T>
    T *openWindow(qint16 id)
    {
        // The main window's selection checks come first in the program; here
        // the window opens straight from the record.
        Amplifiers record;
        control->ReadStatus(id, record);
        QWidget *w = ampwindows::OpenAmpWindow(id, record);
        settleAll();
        return qobject_cast<T *>(w);
    }

    // The messages the dialog service was asked to show.
    QStringList messages() const
    {
        QStringList out;
        for (const platform::UiRecord &r : script->shown())
            out.append(r.prompt);
        return out;
    }

    // The network control's synchronous requests stand in for its queue;
    // their replies reach the reply slot through the main window's handlers.
    // The mean temperature is answered with 41 degrees. Kinds in silent go
    // unanswered.
    void answerReadsDirectly()
    {
        AmpTest::setRequester([this](qint16 id, ProtocolCmd kind, qint16 parameter) {
            requests.append(kind);
            if (silent.contains(kind))
                return;
            switch (kind) {
            case ProtocolCmd::ProtocolCmd_GetInfomation: control->GetInfomation(id); break;
            case ProtocolCmd::ProtocolCmd_GetLifeTime: control->GetLifeTime(id); break;
            case ProtocolCmd::ProtocolCmd_GetNumTurnOn: control->GetNumTurnOn(id); break;
            case ProtocolCmd::ProtocolCmd_GetNumProt: control->GetNumProt(id); break;
            case ProtocolCmd::ProtocolCmd_GetLastEvent: control->GetLastEvent(id); break;
            case ProtocolCmd::ProtocolCmd_GetEventAddr: control->GetEventAddr(id, parameter); break;
            case ProtocolCmd::ProtocolCmd_GetMeanTemperature: emit control->TemperatureArrival(id, {41, 0}); break;
            default: break;
            }
        });
    }

    QList<ProtocolCmd> requests;
    QSet<ProtocolCmd> silent;
    std::unique_ptr<QObject> context;
    std::unique_ptr<platform::UiScript> script;
};

} // namespace amptest
