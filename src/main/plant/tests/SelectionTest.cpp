// Double-clicking an amplifier: its window comes forward or opens, and a
// model mismatch is resolved by overwriting, adding or nothing.
#include "ItemsFixture.h"

#include "amp/AmpInterf.h"
#include "amp/AmpWindows.h"
#include "amp/AssistantWindow.h"
#include "amp/frmAssistant.h"
#include "LocaleNumber.h"
#include "ModelType.h"
#include "plant/frmMismatchAdvanced.h"

#include <StatusList.h>
#include <VexaControlAssistant.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

// The network control's table, for the tests.
class ocxTeranoxProbe
{
public:
    // The probe keeps a reference, so the control must outlive it; the tests make one as a
    // temporary for a single access.
    explicit ocxTeranoxProbe(ocxTeranox &c) : m_c(c) {}
    // Hands out the live record, so writing through it changes what a later ReadStatus copies out.
    Amplifiers &record(qint16 id) { return m_c.device(id); }

private:
    ocxTeranox &m_c;
};

using platform::MsgResult;

namespace {

// Title and text are joined by a bar, the form in which messages() gives a warning back.
const QString kUnknown = QStringLiteral("Warning!|The model of this amplifier is unknown.\r\nNo more informations are available.");

class SelectionTest : public ItemsTest
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use w, g() and net()
    // without checking them.
    void SetUp() override { ASSERT_TRUE(open()); }
    void TearDown() override
    {
        // Id 0 asks for the windows of every amplifier. The pointers are QPointers, so a window
        // destroyed by an earlier close in this loop reads as null and is skipped.
        for (const QPointer<QWidget> &x : ampwindows::AmpWindowsOf(0)) {
            if (x)
                x->close();
        }
        // An assistant window closes on its next tick.
        for (const QPointer<AssistantWindow> a : assistantWindows()) {
            // The list can hold null for a window that is no AssistantWindow, such as the plain
            // widget the first test registers under that name.
            if (a)
                a->ShutDown();
            // The tick is called by hand because no event loop runs here to fire the timer. The
            // pointer is tested again since ShutDown may already have destroyed the window.
            if (a)
                a->Timer1_Timer();
        }
        // Windows that delete themselves on close are only queued for deletion. They have to be
        // gone before the base class takes down what they refer to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ItemsTest::TearDown();
    }
    // The open technical assistant windows, in load order.
    static QList<AssistantWindow *> assistantWindows()
    {
        QList<AssistantWindow *> out;
        // The name is matched as a part, so the windows of a series, such as frmAssistant_R, are
        // found too. The cast gives null for a widget that merely carries the name.
        for (QWidget *x : platform::OpenWindows::list()) {
            if (x->objectName().contains(QLatin1String("frmAssistant")))
                out << dynamic_cast<AssistantWindow *>(x);
        }
        return out;
    }
    // The toolbar button of that name.
    QAction *button(const QString &name) const
    {
        // Buttons count from 1 up to and including ToolbarButtons, and a position without a button
        // is skipped.
        for (int index = 1; index <= frmGroup::ToolbarButtons; ++index) {
            if (w->toolbarButton(index) && w->toolbarButton(index)->objectName() == name)
                return w->toolbarButton(index);
        }
        return nullptr;
    }
    // The key of the plant item of that name.
    QString keyOf(const QString &name) const
    {
        // The first item with the name wins, and an empty string means there is none. Groups are
        // selected through this key, while an amplifier's key can be written down directly, as A3
        // for id 3.
        for (const Albero &a : g()->SystemStructure()) {
            if (a.strName == name)
                return a.strReference;
        }
        return {};
    }
    // The amplifier windows the selection opened, as "id model".
    QStringList opened() const
    {
        QStringList out;
        for (const QPointer<QWidget> &x : ampwindows::AmpWindowsOf(0)) {
            // Widgets without the amplifier interface are left out, so the plain ones made by
            // window() do not show up here.
            if (AmpInterf *a = ampwindows::ampInterf(x))
                out << QStringLiteral("%1 %2").arg(a->AmpInterf_IdDevice()).arg(a->AmpInterf_AmpModel());
        }
        return out;
    }
    // Makes a plain widget that passes for an open window by its object name, id property and
    // entry in OpenWindows. It has no parent and is not shown; closing it deletes it, and the
    // windows list merely observes it through a QPointer.
    QWidget *window(const QString &name, qint16 id)
    {
        auto *window = new QWidget;
        window->setObjectName(name);
        window->setProperty("AmpInterf_IdDevice", id);
        window->setAttribute(Qt::WA_DeleteOnClose);
        platform::OpenWindows::add(window);
        windows.append(window);
        return window;
    }
    // An amplifier specified as one model that reports itself as another.
    void mismatched(qint16 id, Real_Device_Model specified, Real_Device_Model connected)
    {
        // The device is registered under the specified model first, because the record has to
        // exist before its connected model can be replaced below.
        net()->AddDevice(id, specified);
        g()->NewAmp(id, QStringLiteral("Left"), false, false, true, true, 2, QStringLiteral("R2"));
        auto model = std::make_shared<ModelType>();
        model->InitializeByRealModel(connected);
        // Only deviceModel is exchanged. uiDeviceModel keeps the specified model, and the
        // difference between the two is what the selection has to resolve.
        ocxTeranoxProbe(*net()).record(id).deviceModel.reset(model);
        // The plant item carries its own mark besides the two models in the record; mismatchMark
        // reads this one back.
        g()->SetMismatch(id, true);
    }
    bool mismatchMark(qint16 id) const
    {
        // An amplifier's key is the letter A and its id, so 5 is looked up as A5. An amplifier
        // missing from the plant counts as not marked.
        for (const Albero &a : g()->SystemStructure()) {
            if (a.strReference == QStringLiteral("A%1").arg(id))
                return a.blnMismatch;
        }
        return false;
    }
    Real_Device_Model modelOf(qint16 id, bool connected)
    {
        Amplifiers a;
        // Reads into a local record, so asking for the model cannot change the control's own data.
        net()->ReadStatus(id, a);
        const auto &m = connected ? a.deviceModel : a.uiDeviceModel;
        // A record without that model gives the unknown model, so a comparison fails cleanly
        // instead of following a null pointer.
        return m ? m->ID() : Real_Device_Model::REAL_MODEL_UNKNOWN;
    }
    // Selects, answering the mismatch dialog with that button.
    std::shared_ptr<bool> selectAnswering(qint16 id, const char *button)
    {
        // The answer is registered before the signal goes out, since the dialog is shown and
        // answered while the emit below is still running. The returned flag tells whether the
        // dialog appeared at all, so a test asserts it before trusting the rest.
        auto seen = whenShown<frmMismatchAdvanced>(QStringLiteral("frmMismatchAdvanced"), [this, button](frmMismatchAdvanced *d) {
            dialogText = QStringList{d->windowTitle(), d->UiDeviceModel(), d->DeviceModel(), d->Label[4]->text(),
                                     d->Label[5]->text(), d->Label[6]->text()};
            // The texts and this flag are copied while the dialog exists; the tests compare them
            // after it has closed.
            overwriteAllowed = d->CanOverwrite();
            // Runs with the dialog open and before the click, so a test can change the state
            // between the question and its answer.
            if (duringDialog)
                duringDialog();
            QPushButton *b = d->findChild<QPushButton *>(QLatin1String(button));
            // Clicking a disabled button does nothing and would leave the dialog waiting, so in
            // that case the test fails here and the dialog is rejected to let the run go on.
            EXPECT_TRUE(b->isEnabled()) << button;
            if (b->isEnabled())
                b->click();
            else
                d->reject();
        });
        emit g()->AmpSelected(id);
        // Windows closed by the answer are deleted now, so the caller sees the final set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seen;
    }
    // Entries turn null when their widget is deleted; the list itself does not shrink.
    QList<QPointer<QWidget>> windows;
    // In order: window title, specified model, connected model, then the labels 4, 5 and 6.
    QStringList dialogText;
    bool overwriteAllowed = false;
    std::function<void()> duringDialog;
};

} // namespace

TEST_F(SelectionTest, AnOpenWindowComesForwardAndSixteenAreTheMost)
{
    net()->AddDevice(40, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    g()->NewAmp(40, QStringLiteral("Main"), false, false, true, true, 2, QStringLiteral("R2"));
    emit g()->AmpSelected(40);
    EXPECT_EQ(opened(), QStringList{QStringLiteral("40 ") + net()->GetModelDescription(40)});
    emit g()->AmpSelected(40);
    EXPECT_EQ(opened().size(), 1) << "its window is brought forward instead";
    // The selection must not leave the wait cursor on, whether it opened a window or raised one.
    EXPECT_FALSE(platform::Ui::busyCursor());

    // Fifteen more windows under two amplifier window names make sixteen with that of amplifier
    // 40, which is the limit.
    for (qint16 id = 1; id <= 15; ++id)
        window(id % 2 ? QStringLiteral("frmAmplifier") : QStringLiteral("frmAmpTAVO"), id);
    window(QStringLiteral("frmAssistant"), 41); // not an amplifier window
    net()->AddDevice(41, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    // Amplifier 41 would need the seventeenth window. If the assistant carrying id 41 were taken
    // for its window, it would come forward and no message would appear.
    emit g()->AmpSelected(41);
    EXPECT_EQ(messages(), QStringList{"Warning!|Maximum number of opened windows exceeded!\r\nPlease close some windows and retry."});
    EXPECT_EQ(opened().size(), 1);
    ui.clear();
    // Id 3 already has a window, so it is raised even at the limit. The messages were cleared
    // before, so the empty list speaks for this selection alone.
    emit g()->AmpSelected(3);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SelectionTest, UnknownDevicesAndModelsOpenNothing)
{
    // An id the network control does not hold: its record has no models.
    emit g()->AmpSelected(33);
    // A device whose model is not known.
    net()->AddDevice(34);
    emit g()->AmpSelected(34);
    // One warning for each of the two selections, with the same text for a missing record and for
    // an unknown model.
    EXPECT_EQ(messages(), (QStringList{kUnknown, kUnknown}));
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(SelectionTest, CancelChangesNothing)
{
    mismatched(5, Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    auto seen = selectAnswering(5, "CancelButton");
    ASSERT_TRUE(*seen);
    ModelType connected, specified;
    connected.InitializeByRealModel(Real_Device_Model::REAL_MODEL_R2_Amplifier);
    specified.InitializeByRealModel(Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier);
    QStringList warnings;
    // The expected texts come from ModelType itself, so the test checks which warning lands in
    // which place and not the wording. Entry 3 is the title, and entries 0 to 2 go to the labels 4
    // to 6.
    connected.GetMismatchWarnings(specified, warnings);
    EXPECT_EQ(dialogText, (QStringList{warnings.value(3), specified.Description(), connected.Description(),
                                       warnings.value(0), warnings.value(1), warnings.value(2)}));
    EXPECT_EQ(overwriteAllowed, connected.CanBeOverwrittenBy(specified));
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_TRUE(mismatchMark(5));
    EXPECT_EQ(modelOf(5, true), Real_Device_Model::REAL_MODEL_R2_Amplifier);
    EXPECT_EQ(modelOf(5, false), Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier);
    // Cancelling must release the guard as well, just as the two other answers do.
    EXPECT_FALSE(w->selectionGuard());
    EXPECT_FALSE(net()->ChannelHeld(QStringLiteral("COM:"))) << "the poll was resumed";
}

TEST_F(SelectionTest, OverwriteWritesTheStoredSettingsToTheConnectedModel)
{
    // This pair of models is one for which overwriting is offered; selectAnswering fails on a
    // disabled button.
    mismatched(5, Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    // What the system holds for the amplifier goes to it as a preset (off
    // line: into its record, under the connected model).
    ocxTeranoxProbe(*net()).record(5).intV0 = 7;
    ocxTeranoxProbe(*net()).record(5).intV1 = 9;
    ASSERT_TRUE(*selectAnswering(5, "btnOverwrite"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // Both models now agree on the connected one: the specified R2 DSP model gives way, while the
    // two volumes set above survive.
    EXPECT_EQ(modelOf(5, true), Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    EXPECT_EQ(modelOf(5, false), Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    Amplifiers after;
    net()->ReadStatus(5, after);
    EXPECT_EQ(after.intV0, 7);
    EXPECT_EQ(after.intV1, 9);
    EXPECT_FALSE(mismatchMark(5));
    EXPECT_FALSE(w->selectionGuard());
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(SelectionTest, AddKeepsTheSpecifiedAmplifierUnderAPlaceholderId)
{
    mismatched(5, Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    // A window of the id opened meanwhile (from a status event, say).
    QPointer<QWidget> open;
    // The lambda refers to the local pointer, which outlives the dialog because selectAnswering
    // returns only after the answer.
    duringDialog = [&] { open = window(QStringLiteral("frmAmp_R"), 5); };
    ASSERT_TRUE(*selectAnswering(5, "OKButton"));
    ASSERT_FALSE(windows.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // The QPointer turns null only once the widget is really deleted, hence the deferred deletes
    // sent before this check.
    EXPECT_TRUE(open.isNull()) << "the window of the old id closes";
    // The connected amplifier keeps id 5 and gets a star behind the name, so the two can be told
    // apart in the plant.
    EXPECT_EQ(g()->GetDeviceName(5), QStringLiteral("Left*"));
    EXPECT_FALSE(mismatchMark(5));
    // Id 5 moves to -105, that is -100 less 5, although -101 is free here as well.
    EXPECT_EQ(g()->GetDeviceName(-105), QStringLiteral("Left"));
    EXPECT_TRUE(plant().contains(QStringLiteral("A-105<R:Left"))) << plant().join(' ').toStdString();
    // The connected amplifier is registered again under its id with its own
    // model; the specified one lives on under the placeholder.
    EXPECT_EQ(modelOf(5, false), Real_Device_Model::REAL_MODEL_R2_Amplifier);
    EXPECT_EQ(modelOf(-105, false), Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier);
    // The placeholder has no device of its own, so both its models are the specified one and it
    // shows no mismatch.
    EXPECT_EQ(modelOf(-105, true), Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier);
    Amplifiers kept;
    net()->ReadStatus(-105, kept);
    // The record remembers the id it came from, since -105 itself is no id an amplifier could be
    // set to.
    EXPECT_EQ(kept.intOriginalIdDevice, 5);
    // Its row shows the id it was configured under.
    StatusList::Item *row = g()->ListView1->itemByTag(QStringLiteral("A-105"));
    ASSERT_NE(row, nullptr);
    // The row shows the original id with two digits, 5 as 05, and not the negative key.
    EXPECT_EQ(row->text(1), platform::localeDigits(u"[05]"));
    EXPECT_TRUE(opened().isEmpty());
    // Their windows: the placeholder's names no id.
    emit g()->AmpSelected(-105);
    emit g()->AmpSelected(5);
    const QList<QPointer<QWidget>> placeholder = ampwindows::AmpWindowsOf(-105);
    const QList<QPointer<QWidget>> connected = ampwindows::AmpWindowsOf(5);
    ASSERT_EQ(placeholder.size(), 1);
    ASSERT_EQ(connected.size(), 1);
    // A negative id appears in the caption as a question mark, while the connected amplifier shows
    // its 5.
    EXPECT_EQ(placeholder.first()->windowTitle(),
              QStringLiteral("Left - ") + net()->GetModelDescription(-105) + QStringLiteral(" - ID ?"));
    EXPECT_EQ(connected.first()->windowTitle(),
              QStringLiteral("Left* - ") + net()->GetModelDescription(5) + QStringLiteral(" - ID 5"));
}

TEST_F(SelectionTest, AddWithoutAFreePlaceholderChangesNothing)
{
    mismatched(5, Real_Device_Model::REAL_MODEL_R2_DSP_Amplifier, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    // Takes all 300 placeholder ids from -101 to -400, so none is left for the specified
    // amplifier.
    for (qint16 id = -101; id >= -400; --id)
        net()->AddDevice(id);
    // The plant is noted after the ids are taken, so a difference later can only come from the
    // answer to the dialog.
    const QStringList before = plant();
    ASSERT_TRUE(*selectAnswering(5, "OKButton"));
    EXPECT_EQ(messages(), QStringList{"Warning!|You have too many previously mismatched devices at the moment.\r\n"
                                      "Remove previously mismatched devices and try again."});
    EXPECT_EQ(plant(), before);
    EXPECT_TRUE(mismatchMark(5));
    EXPECT_FALSE(w->selectionGuard());
}

TEST_F(SelectionTest, TheProgramsOwnWindowOpensForTheSelectedAmplifier)
{
    // The main window's own hook, not the test's: the amplifier windows open.
    w->fillAmpWindowHost();
    net()->AddDevice(7, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    g()->NewAmp(7, QStringLiteral("Stage"), false, false, true, true, 2, QStringLiteral("R3"));
    emit g()->AmpSelected(7);
    const QList<QPointer<QWidget>> open = ampwindows::AmpWindowsOf(7);
    ASSERT_EQ(open.size(), 1);
    ASSERT_TRUE(open.first());
    // Only the common beginning of the name is checked, because the rest depends on the amplifier
    // series.
    EXPECT_TRUE(open.first()->objectName().startsWith(QStringLiteral("frmAmp"))) << open.first()->objectName().toStdString();
    EXPECT_TRUE(open.first()->isVisible());
    // A window of amplifier 7 must not be found under another id.
    EXPECT_TRUE(ampwindows::AmpWindowsOf(8).isEmpty());
    open.first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SelectionTest, TheAssistantOpensForTheSelectedAmplifierOrForIdOne)
{
    w->fillAmpWindowHost();
    net()->AddDevice(1, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    net()->AddDevice(7, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    g()->NewAmp(7, QStringLiteral("Stage"), false, false, true, true, 2, QStringLiteral("R3"));
    // Looks at the visible top-level widgets of the application and not at the OpenWindows list,
    // so it counts what the user would see.
    const auto assistants = [] {
        QStringList names;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->objectName().contains(QStringLiteral("frmAssistant")))
                names << top->objectName() + QLatin1Char(' ') + top->windowTitle();
        }
        return names;
    };
    // Nothing selected: the amplifier with id 1.
    w->OpenAssistant(1);
    QStringList shown = assistants();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("(ID: 1)"))) << shown.first().toStdString();
    // Another amplifier retargets the one window, of its own series.
    w->OpenAssistant(7);
    // Pending deletions run before counting, so a window on its way out cannot pass for a second
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shown = assistants();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("frmAssistant_R"))) << shown.first().toStdString();
    for (const QPointer<QWidget> &top : topLevels()) {
        if (top && top->objectName().contains(QStringLiteral("frmAssistant")))
            top->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An id the network control does not hold reads back without a model: no
// assistant opens for it. A group selected asks for id 1.
TEST_F(SelectionTest, NoAssistantOpensForAnAmplifierTheNetworkControlDoesNotHold)
{
    net()->AddDevice(3, Real_Device_Model::REAL_MODEL_V_Amplifier);
    g()->NewAmp(3, QStringLiteral("Monitor"), false, false, true, true, 4, QStringLiteral("V"));
    g()->NewFolder(QStringLiteral("Stage"));
    // The point of the test rests on this: if id 1 were held, an assistant would rightly open for
    // it.
    ASSERT_FALSE(netHolds(1));
    select(keyOf(QStringLiteral("Stage")));
    QAction *item = w->menuItem(QStringLiteral("mnuAssistant"));
    ASSERT_NE(item, nullptr);
    // Triggering a disabled action does nothing, and the test would then pass without having asked
    // for an assistant.
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The streamed text is evaluated only when the check fails, so first() is not called on the
    // empty list.
    EXPECT_TRUE(assistantWindows().isEmpty()) << assistantWindows().first()->windowTitle().toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The root of an empty plant asks for id 1 too, which nothing holds.
TEST_F(SelectionTest, TheAssistantButtonOnAnEmptyPlantOpensNothing)
{
    // With no item in the plant there is just the root to select, and so no amplifier the button
    // could take its id from.
    ASSERT_TRUE(plant().isEmpty()) << plant().join(' ').toStdString();
    QAction *assistant = button(QStringLiteral("Assistant"));
    ASSERT_NE(assistant, nullptr);
    ASSERT_TRUE(assistant->isEnabled());
    assistant->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(assistantWindows().isEmpty()) << assistantWindows().first()->windowTitle().toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The open window comes forward as it was: its amplifier, series, read-only
// state, caption and second channel pair stay.
TEST_F(SelectionTest, AnOpenAssistantAskedForAnAmplifierNotHeldComesForwardUnchanged)
{
    net()->AddDevice(3, Real_Device_Model::REAL_MODEL_V_Amplifier);
    g()->NewAmp(3, QStringLiteral("Monitor"), false, false, true, true, 4, QStringLiteral("V"));
    g()->NewFolder(QStringLiteral("Stage"));
    ASSERT_FALSE(netHolds(1));
    ASSERT_FALSE(netHolds(55));
    select(QStringLiteral("A3"));
    button(QStringLiteral("Assistant"))->trigger();
    // The base class's window() is named in full because the two-argument window() of this class
    // hides it.
    const QPointer<frmAssistant> v = qobject_cast<frmAssistant *>(FaceTest::window(QStringLiteral("frmAssistant")));
    ASSERT_TRUE(v);
    const QString caption = v->windowTitle();
    ASSERT_EQ(caption, QStringLiteral("Assistant - ") + net()->GetModelDescription(3) + QStringLiteral(" (ID: 3)"));
    const bool readOnly = v->readOnly();
    // Reads the tab strip anew at each call. The tab at index 2 is enabled because the amplifier
    // has four channels; it would go dark if the window were retargeted to a record without a
    // model.
    const auto slavePair = [&] { return v->VexaControlAssistant1->tabStrip()->isTabEnabled(2); };
    ASSERT_TRUE(slavePair()) << "four channels";

    const std::pair<const char *, std::function<void()>> asks[] = {
        {"Tools > Assistant with a group selected: id 1",
         [&] {
             select(keyOf(QStringLiteral("Stage")));
             w->menuItem(QStringLiteral("mnuAssistant"))->trigger();
         }},
        {"the main window's OpenAssistant(55)", [&] { w->OpenAssistant(55); }},
    };
    for (const auto &[how, ask] : asks) {
        SCOPED_TRACE(how);
        // The main window takes the focus first, so finding the assistant active afterwards proves
        // that it was brought forward.
        w->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), w);
        ask();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<AssistantWindow *> open = assistantWindows();
        ASSERT_EQ(open.size(), 1);
        ASSERT_TRUE(v);
        // The same object must still be there; a new window with equal contents would not do.
        EXPECT_EQ(open.first(), v.data());
        EXPECT_EQ(v->objectName(), QStringLiteral("frmAssistant"));
        EXPECT_FALSE(v->closingRequested());
        EXPECT_EQ(v->idDevice(), 3);
        EXPECT_EQ(v->VexaControlAssistant1->IdDevice(), 3);
        EXPECT_EQ(v->windowTitle(), caption);
        EXPECT_EQ(v->readOnly(), readOnly);
        EXPECT_TRUE(slavePair());
        EXPECT_TRUE(v->isVisible());
        // Activation arrives as an event, so the queue is worked off before the active window is
        // compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), v.data()) << "brought forward with the focus";
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
}
