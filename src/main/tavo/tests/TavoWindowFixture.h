#pragma once
// The TAVO editors on the network control of TavoFixture.h (an emulated TAVO
// amplifier, id 7, fake clock): the host filled as the main window fills it,
// the control's TAVO events forwarded, a known loudspeaker model stored, and
// ways to type into boxes and click controls as an operator would.
#include "amp/AmpWindows.h"
#include "ElettricalLSParams.h"
#include "ElettroMechanicalLSParams.h"
#include "ImpedanceControl.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "PressureControl.h"
#include "PressureModel.h"
#include "Screenshot.h"
#include "SpeakerModel.h"
#include "tavo/TavoCommon.h"
#include "TavoFixture.h"
#include "tavo/TavoWindows.h"
#include "UiScript.h"
#include "tavo/frmAmpTAVO.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace tavotest {

// A loudspeaker model that converts cleanly (the design values' result).
inline void storeModel(SpeakerModel &m)
{
    m.ElettroMechanical()->setMms(0.4467f);
    m.ElettroMechanical()->setCms(0.00007786f);
    m.ElettroMechanical()->setRms(9.3279f);
    m.ElettroMechanical()->setBl(11.4276f);
    m.Elettrical()->setCmes(0.00342063f);
    m.Elettrical()->setRes(13.99994f);
    m.Elettrical()->setLces(0.01016774f);
    m.setSd(0.1684f);
    m.setRe(0.5f);
    m.setSoundSpeed(345);
    m.setRoMediumDensity(1.18f);
}

class TavoWindowTest : public TavoTest
{
protected:
    void SetUp() override
    {
        TavoTest::SetUp();
        QLocale::setDefault(QLocale::c());
        tavoeditors::Host &h = tavoeditors::host();
        h = {};
        h.control = control.get();
        h.userIsAdministrator = [this] { return administrator; };
        h.debugEnabled = [this] { return debug; };
        h.safeMode = mainWindowSafeMode();
        // The main window's handlers of the TAVO events, as it calls them.
        QObject::connect(control.get(), &ocxTeranox::TAVOStatusChanged, control.get(), &TavoStatusChanged);
        QObject::connect(control.get(), &ocxTeranox::TAVOGainReductionArrival, control.get(),
                         &TavoGainReductionArrival);
        QObject::connect(control.get(), &ocxTeranox::LevmonArrival, control.get(),
                         [](qint16 id, qint16 i0, qint16 i1, qint16 i2, qint16 i3, qint16 i4, qint16 i5, qint16 o0,
                            qint16 o1, qint16 o2, qint16 o3, qint16 o4, qint16 o5) {
                             ampwindows::PushLevels(id, {i0, i1, i2, i3, i4, i5}, {o0, o1, o2, o3, o4, o5});
                         });
        TAVOChannelSetting &s = storedForEdit();
        storeModel(*s.SpeakerMode());
        storeModel(*s.PhysicalSpeakerMode());
        script = std::make_unique<platform::UiScript>();
        settle();
    }
    void TearDown() override
    {
        tavoeditors::modalRunner() = [](QDialog *) {};
        for (QWidget *w : platform::OpenWindows::list())
            w->close();
        // Dialogs closed unshown are deleted later: gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        script.reset();
        tavoeditors::host() = {};
        TavoTest::TearDown();
    }

    // The main window's safe-mode request: the control's setter, then the
    // open TAVO windows of the channel when the amplifier accepted.
    std::function<bool(qint16, qint16, bool)> mainWindowSafeMode()
    {
        return [this](qint16 id, qint16 channel, bool state) {
            const bool ok = control->SetTAVOChSafeMode(id, channel, state);
            if (ok)
                tavoeditors::ShowTavoSafeModeInWindows(id, channel, state);
            return ok;
        };
    }

    // Opened as the amplifier selection opens it: created, shown, the device
    // watched, then filled from the stored record.
    frmAmpTAVO *open()
    {
        QPointer<frmAmpTAVO> w = CreateAmpTAVO(kId);
        w->show();
        control->OpenDevice(kId);
        Amplifiers record;
        control->ReadStatus(kId, record);
        FillAmpTAVO(w, record);
        settle();
        return w;
    }

    template <typename T = QWidget>
    static T *child(QWidget *w, const char *name, int index = -1)
    {
        T *c = monitor::findIndexed<T>(w, QString::fromLatin1(name), index);
        EXPECT_NE(c, nullptr) << name << " " << index;
        return c;
    }
    static QString text(QWidget *w, const char *box) { return child<QLineEdit>(w, box)->text(); }
    static bool red(QWidget *w, const char *box)
    {
        return child<QLineEdit>(w, box)->palette().color(QPalette::Base) == QColor(255, 0, 0);
    }
    // Types the text into a box (through its key filter) and presses Enter.
    static void enter(QWidget *w, const char *box, const QString &typed)
    {
        type(w, box, typed);
        QTest::keyClick(child<QLineEdit>(w, box), Qt::Key_Return);
    }
    static void type(QWidget *w, const char *box, const QString &typed)
    {
        QLineEdit *e = child<QLineEdit>(w, box);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, typed);
    }
    static void click(QWidget *w, const char *button, int index = -1)
    {
        QWidget *b = child(w, button, index);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // The TAVO parameter addresses set since the last settle(), in order.
    QList<QByteArray> addresses() const
    {
        QList<QByteArray> out;
        for (const QByteArray &s : tavoSets())
            out.append(s.left(6));
        return out;
    }

    bool administrator = true;
    bool debug = false;
    std::unique_ptr<platform::UiScript> script;
};

} // namespace tavotest
