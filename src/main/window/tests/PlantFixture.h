#pragma once
// A whole main window whose network control talks to emulated amplifiers on
// an in-memory line, on the fake clock, with a small plant in its group
// control: "Stage" holding amplifiers 1 and 2 (R-series DSP), amplifier 3 in
// the root.
#include "app/tests/FaceFixture.h"

#include "ControlFixture.h"
#include "GroupAdministrator.h"
#include "GroupTree.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

class PlantTest : public FaceTest
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        main = StartUp::ShowMainWindow();
        ASSERT_NE(main, nullptr);
        control = main->ocxTeranox1;
        clsProtocol &p = *control->ProtocollClass();
        p.setNewCom(&serial);
        ASSERT_TRUE(control->CommPort(1));
        p.setNetworkAliveQuery(&net);
        control->setLogLevel(toInt(LogLevels::Debugging));
        control->setOnLine(true);
        // Only the requests of the test go out.
        control->StopTimer();
        GroupAdministrator1()->NewFolder(QStringLiteral("Stage"));
        selectNode(QStringLiteral("G2"));
        for (qint16 id : {1, 2})
            addAmplifier(id, QStringLiteral("Amp %1").arg(id), false);
        addAmplifier(3, QStringLiteral("Amp 3"), true);
        // Switched on: a group's power command leaves an amplifier that was
        // in standby before it in standby.
        for (qint16 id : {1, 2, 3})
            control->SetOnOff(id, true);
        settle();
    }
    void TearDown() override
    {
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w != main)
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    GroupAdministrator *GroupAdministrator1() const { return main->GroupAdministrator1; }

    void selectNode(const QString &key)
    {
        GroupTree::Node *node = GroupAdministrator1()->tv1->nodeByKey(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        GroupAdministrator1()->tv1->setSelectedNode(node);
    }

    ampsim::Amplifier &addAmplifier(qint16 id, const QString &name, bool inRoot,
                                    ampsim::Family family = ampsim::Family::RSeries,
                                    Real_Device_Model model = Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier)
    {
        ampsim::Amplifier &amp = serial.addAmplifier(id, family);
        control->AddDevice(id, model);
        control->Connect(id, true);
        amps[id] = &amp;
        GroupAdministrator1()->NewAmp(id, name, false, false, inRoot, true, 2, QStringLiteral("R3"));
        return amp;
    }

    // Lets replies under way arrive, then forgets the line's traffic.
    void settle()
    {
        clock.advance(50);
        serial.written.clear();
    }

    // The commands the line carried since the last settle(), one letter each.
    QByteArray letters() const
    {
        QByteArray out;
        ampsim::wire::FrameCutter cutter;
        for (const QByteArray &w : serial.written) {
            for (const QByteArray &frame : cutter.feed(w))
                out += ampsim::wire::decode(frame).command;
        }
        return out;
    }

    frmGroup *main = nullptr;
    ocxTeranox *control = nullptr;
    FakeSerialControl serial;
    FakeNetworkAlive net;
    QHash<qint16, ampsim::Amplifier *> amps;
};
