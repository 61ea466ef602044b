/*
 * Puts one control on screen for a test, turns its signals into lines of text in a log and gives
 * the test the mouse and keyboard actions of an operator. The constructor connects the signals
 * first and shows the window last, so a test body starts with a control that takes input. A test
 * finds a widget by name, clicks, presses or types on it, and then takes the log and compares it
 * with the lines it expects. Members are built in the order they are declared, so the locale,
 * clock and dialog script are in place before the control exists.
 */
#pragma once
// A shown R monitor control on a fake clock with scripted dialogs, and a log
// of every event it raises.
#include "MonitorTestSupport.h"
#include "ProgramLocale.h"

#include <Amp_R.h>
#include <UiScript.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace amprtest {

using monitortest::child;
using monitortest::EventLog;

// googletest builds a new fixture for each test, so no fader position, link or log line carries
// over from one test to the next.
class AmpRTest : public ::testing::Test
{
protected:
    AmpRTest()
    {
        // The connections have no receiver object, so they last until the control is destroyed. Qt
        // calls slots in connection order: a handler that a test adds later runs after the log has
        // its line, even if that handler deletes the control.
        Amp_R *c = control.data();
        auto &l = log;
        QObject::connect(c, &Amp_R::OnOff, [&l] { l.add("OnOff"); });
        // Mute is also the name of a getter that takes a channel, so qOverload is needed to pick
        // the signal.
        QObject::connect(c, qOverload<qint16, bool>(&Amp_R::Mute), [&l](qint16 a, bool b) { l.add("Mute", a, b); });
        QObject::connect(c, &Amp_R::Reset, [&l] { l.add("Reset"); });
        QObject::connect(c, &Amp_R::Solo, [&l](qint16 a, bool b) { l.add("Solo", a, b); });
        QObject::connect(c, &Amp_R::VolumeChange, [&l](qint16 a, qint16 b) { l.add("VolumeChange", a, b); });
        QObject::connect(c, &Amp_R::VolumesChange, [&l](qint16 a, qint16 b, qint16 d, qint16 e, qint16 f, qint16 g) {
            l.add("VolumesChange", a, b, d, e, f, g);
        });
        QObject::connect(c, &Amp_R::RSettingsChange,
                         [&l](qint16 g1, qint16 g2, qint16 v1, qint16 v2, bool c1, bool c2, bool t1, bool t2,
                              qint16 mains, qint16 idle) { l.add("RSettingsChange", g1, g2, v1, v2, c1, c2, t1, t2, mains, idle); });
        QObject::connect(c, &Amp_R::LevmonVisibleChanged, [&l](bool v) { l.add("LevmonVisibleChanged", v); });
        QObject::connect(c, &Amp_R::EqualizerRequested, [&l](qint16 ch) { l.add("EqualizerRequested", ch); });
        QObject::connect(c, &Amp_R::LimiterRequested, [&l](qint16 ch) { l.add("LimiterRequested", ch); });
        QObject::connect(c, &Amp_R::OutputRequested, [&l](qint16 ch) { l.add("OutputRequested", ch); });
        QObject::connect(c, &Amp_R::OpenAllDSPForms, [&l](qint16 ch) { l.add("OpenAllDSPForms", ch); });
        QObject::connect(c, &Amp_R::CloseAllDSPForms, [&l](qint16 ch) { l.add("CloseAllDSPForms", ch); });
        QObject::connect(c, &Amp_R::IdleChanged, [&l](qint16 v) { l.add("IdleChanged", v); });
        QObject::connect(c, &Amp_R::InputSelectChanged, [&l](qint16 v) { l.add("InputSelectChanged", v); });
        QObject::connect(c, &Amp_R::DspCommonSourceModeChanged,
                         [&l](qint16 v) { l.add("DspCommonSourceModeChanged", v); });
        QObject::connect(c, &Amp_R::DspCommonInputChanged, [&l](qint16 v) { l.add("DspCommonInputChanged", v); });
        QObject::connect(c, &Amp_R::DspFailActionChanged, [&l](qint16 v) { l.add("DspFailActionChanged", v); });
        QObject::connect(c, &Amp_R::DspAes3GainChanged, [&l](double v) { l.add("DspAes3GainChanged", v); });
        QObject::connect(c, &Amp_R::DspCommonIfFailsChanged, [&l](qint32 v) { l.add("DspCommonIfFailsChanged", v); });
        QObject::connect(c, &Amp_R::DspAuxDelayChanged, [&l](qint16 ch, double v) { l.add("DspAuxDelayChanged", ch, v); });
        QObject::connect(c, &Amp_R::DspMainDelayChanged, [&l](double v) { l.add("DspMainDelayChanged", v); });
        QObject::connect(c, &Amp_R::NetworkRoleChanged,
                         [&l](bool a, bool b, qint16 id) { l.add("NetworkRoleChanged", a, b, id); });
        QObject::connect(c, &Amp_R::DspDelayChanged, [&l](double v, qint16 ch) { l.add("DspDelayChanged", v, ch); });
        QObject::connect(c, &Amp_R::DspGainChanged, [&l](double v, qint16 ch) { l.add("DspGainChanged", v, ch); });
        QObject::connect(c, &Amp_R::DspEnableEq16, [&l](bool v, qint16 ch) { l.add("DspEnableEq16", v, ch); });
        QObject::connect(c, &Amp_R::DspEnableXOver, [&l](bool v, qint16 ch) { l.add("DspEnableXOver", v, ch); });
        QObject::connect(c, &Amp_R::DspEnableLimiter, [&l](bool v, qint16 ch) { l.add("DspEnableLimiter", v, ch); });
        QObject::connect(c, &Amp_R::DspPolarityChanged, [&l](bool v, qint16 ch) { l.add("DspPolarityChanged", v, ch); });
        QObject::connect(c, &Amp_R::SavePresetRequested, [&l](qint16 m) { l.add("SavePresetRequested", m); });
        QObject::connect(c, &Amp_R::PrintPresetRequested, [&l] { l.add("PrintPresetRequested"); });
        QObject::connect(c, &Amp_R::LoadPresetRequested, [&l](qint16 m) { l.add("LoadPresetRequested", m); });
        QObject::connect(c, &Amp_R::DspCopyFromOtherChannelRequested,
                         [&l](qint16 ch) { l.add("DspCopyFromOtherChannelRequested", ch); });
        QObject::connect(c, &Amp_R::ShowNickName, [&l](bool v) { l.add("ShowNickName", v); });
        QObject::connect(c, &Amp_R::SafeChanged, [&l](bool v) { l.add("SafeChanged", v); });
        QObject::connect(c, &Amp_R::ChangeLocklevelRequested,
                         [&l](qint16 level, const QString &code) { l.add("ChangeLocklevelRequested", level, code); });
        QObject::connect(c, &Amp_R::LinkCh12, [&l](bool v) { l.add("LinkCh12", v); });
        // The control must be in an active window, or setFocus in press and type would not give a
        // box the real focus. The result of the wait is dropped, so a slow window does not fail
        // the test here.
        control->show();
        (void)QTest::qWaitForWindowExposed(control.data());
        QApplication::setActiveWindow(control.data());
    }
    // The QPointer does not own the control, so it is deleted here, while the log that the lambdas
    // refer to still exists. If a test has destroyed the control already, the pointer is null and
    // the delete does nothing.
    ~AmpRTest() override { delete control.data(); }

    // The index picks one widget of a numbered set, such as fader 0 or 1 of "ocxvolume"; the
    // default of -1 is for names used without a number.
    template <typename T = QWidget>
    T *find(const char *name, int index = -1) const
    {
        return child<T>(control, QString::fromLatin1(name), index);
    }
    VexaSlider *fader(int i) const { return find<VexaSlider>("ocxvolume", i); }
    QTabWidget *tabs() const { return find<QTabWidget>("SSTab1"); }
    // Changes the page by code, without a click, then runs the pending events so that the page is
    // ready for input.
    void showTab(int index)
    {
        tabs()->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }
    // Clicks the tab itself, which also works on the page already shown, where setCurrentIndex
    // would change nothing. Events are left pending, so a caller that needs them handled must
    // process them.
    void clickTab(int index)
    {
        QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(index).center());
    }
    // Clicks near the left edge because a check box reacts only over its mark and text; the centre
    // of a wide box may miss both. The static type passed in picks the overload, so find a check
    // box as QCheckBox and not as QWidget.
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // The mouse has to hit the inner picture container, so the click goes there and not to the
    // toggle around it.
    static void click(PicToggle *t)
    {
        QTest::mouseClick(t->picContainer(), Qt::LeftButton, {}, t->picContainer()->rect().center());
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // A key in a list; the list's choice is handled once the key is done.
    static void press(QComboBox *list, Qt::Key key)
    {
        list->setFocus();
        QTest::keyClick(list, key);
        QCoreApplication::processEvents();
    }
    // Chooses an entry of a list as the operator does: from the keyboard.
    void choose(QComboBox *list, int index)
    {
        while (list->currentIndex() != index) {
            const int before = list->currentIndex();
            press(list, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            if (list->currentIndex() == before)
                break;
        }
    }
    // Types into a box and presses Enter. Taking the focus confirms the box
    // that had it, as leaving a box does; what that raised is dropped.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        log.take();
        box->selectAll();
        // The selected text is removed by a key of its own, so an empty text also works: nothing
        // is typed and Enter confirms an empty box.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The texts the tests compare are those of the C locale, from the
    // control's creation on.
    const testenv::ProgramLocale cLocale{"C"};
    platform::FakeClock clock;
    platform::UiScript ui;
    // Becomes null once the control is destroyed, which is how tests see that a handler deleted
    // it.
    QPointer<Amp_R> control = new Amp_R;
    EventLog log;
};

} // namespace amprtest
