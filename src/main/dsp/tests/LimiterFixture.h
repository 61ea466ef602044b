#pragma once
// The limiter window on the network control of DspFixture.h (an R3 amplifier
// with DSP, id 4, emulated on an in-memory line, fake clock), opened as the
// main window opens it, with the control's events forwarded as the main
// window forwards them; and ways to type into its boxes and click its
// controls as an operator would.
#include "DspFixture.h"
#include "ProgramLocale.h"
#include "TypeText.h"
#include "dsp/LimiterWindows.h"
#include "OpenWindows.h"
#include "dsp/frmLimiter.h"

#include <PicToggle.h>
#include <VexaSlider.h>
#include <vexalevmon.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace limitertest {

using namespace dsptest;

// The control's events to the limiter windows' handlers, for the life of
// context, as the main window connects them.
inline void ForwardLimiterEvents(ocxTeranox &control, QObject *context)
{
    QObject::connect(&control, &ocxTeranox::DspStatusChanged, context, &LimitersDspStatusChanged);
    QObject::connect(&control, &ocxTeranox::DspGainReductionArrived, context, &LimitersGainReductionArrived);
    QObject::connect(&control, &ocxTeranox::DspLimiterParametersArrival, context, &LimitersParametersArrival);
}

// The 'x' parameter text of an R-series channel setter: "03H" + parameter,
// channel from 0 and value, in upper-case hexadecimal.
inline QByteArray wire(int parameter, int channel, int value)
{
    return QStringLiteral("03H%1%2%3")
        .arg(parameter, 2, 16, QLatin1Char('0'))
        .arg(channel - 1, 2, 16, QLatin1Char('0'))
        .arg(value & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

// Parameter numbers of the limiter settings.
enum Param { LimiterOn = 130, Threshold = 131, Attack = 132, Release = 133, PowerOn = 141, PowerThreshold = 142,
             PowerAttack = 143, PowerRelease = 144 };

class LimiterWindowTest : public DspControlTest
{
protected:
    // The texts the tests compare are those of the C locale.
    const testenv::ProgramLocale m_cLocale{"C"};

    void SetUp() override
    {
        DspControlTest::SetUp();
        frmLimiter::beeper() = [this] { ++beeps; };
        ForwardLimiterEvents(*control, control.get());
    }
    void TearDown() override
    {
        for (QWidget *w : platform::OpenWindows::list())
            delete w;
        frmLimiter::beeper() = [] {};
        DspControlTest::TearDown();
    }

    frmLimiter *open(qint16 channel = 1)
    {
        frmLimiter *w = ShowDSPLimiter(*control, nullptr, kId, channel, QStringLiteral("R3 DSP"),
                                       QStringLiteral("Stage left"));
        settleAll();
        return w;
    }

    template <typename T = QWidget>
    T *child(QWidget *w, const char *name) const
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString text(QWidget *w, const char *box) const { return child<QLineEdit>(w, box)->text(); }

    // Types the text into a box (through its key filter) and presses Enter.
    void enter(QWidget *w, const char *box, const QString &typed)
    {
        QLineEdit *e = child<QLineEdit>(w, box);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        testenv::typeText(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void key(QWidget *w, const char *box, Qt::Key k) { QTest::keyClick(child<QLineEdit>(w, box), k); }
    void click(QWidget *w, const char *toggle) { QTest::mouseClick(child<PicToggle>(w, toggle), Qt::LeftButton); }
    void tick(QWidget *w, const char *link) { QTest::mouseClick(child<QCheckBox>(w, link), Qt::LeftButton); }
    void chooseFactor(QWidget *w, const char *combo, const QString &factor)
    {
        auto *c = child<QComboBox>(w, combo);
        c->setCurrentIndex(c->findText(factor));
        emit c->activated(c->currentIndex());
    }
    // The fader moved by the operator to a position.
    void moveFader(QWidget *w, const char *fader, qint16 position)
    {
        auto *f = child<VexaSlider>(w, fader);
        f->setValue(position);
        emit f->SliderChange();
    }

    const LimiterSettings &peak(qint16 ch = 1) { return *storedChannel(ch).Limiter(); }
    const LimiterSettings &power(qint16 ch = 1) { return *storedChannel(ch).PowerLimiter(); }

    int beeps = 0;
};

} // namespace limitertest
