// Creation, load sequence, caption and change mark, resizing, the status tick
// and the closing sequence of the main window.
#include "frmGroup.h"
#include "dsp/frmDspEqualizerHost.h"

#include "app/Artwork.h"
#include "GroupAdministrator.h"
#include "public/Modulo1.h"
#include "app/ProgramVersion.h"
#include "public/Public.h"
#include "app/SettingsFile.h"
#include "app/StartUp.h"
#include "app/Globals.h"
#include "ctlGSM.h"
#include "ocxTeranox.h"

#include <KeyState.h>
#include <OpenWindows.h>
#include <ProgramFolder.h>
#include <Timer.h>
#include <Twips.h>
#include <Ui.h>
#include <Wait.h>
#include <WindowPlacement.h>

#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// Design size and place of the window, in twips.
constexpr double kDesignLeft = 1200;
constexpr double kDesignTop = 900;
constexpr double kDesignWidth = 13500;
constexpr double kDesignHeight = 9000;

// The small dialogs an alarm window must not end up behind.
constexpr const char *kModalForms[] = {"frmMismatchAdvanced", "frmMismatch", "frmEdit",    "frmDialogPCMaster",
                                       "frmAbout",            "frmPlantInfo", "frmPresetList", "frmNewfol"};

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

// The width (pixels) at which the group control's status list shows its
// columns from the first up to the one of that header, none cut, beside the
// tree.
int widthShowingColumnsUpTo(const GroupAdministrator &group, const QString &header)
{
    const StatusList *list = group.ListView1;
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        columns += list->columnWidth(c);
        if (list->headerItem()->text(c) == header)
            break;
    }
    const Extender *place = group.placeOf(list);
    const double left = place ? place->Left() : 0;
    // The list keeps 250 twips to the control's right edge, and its frame and
    // vertical scroll bar take their share of its width.
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return twips::toPixelsX(left + 250) + columns + 2 * list->frameWidth() + scrollBar + 2;
}

// Wide enough for the status columns from the name to the power saving one
// beside the tree, and tall enough for the control's buttons below the list,
// as far as the screen's available area allows.
void fitOpeningSize(QWidget &window, const GroupAdministrator &group)
{
    const int width = widthShowingColumnsUpTo(group, QStringLiteral("P.En."));
    const int height = std::max(window.height(), static_cast<int>(std::lround(width * 0.62)));
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    QSize size(std::max(window.width(), width), height);
    if (screen) {
        const QMargins frame = platform::placement::frameMargins();
        const QSize room = screen->availableGeometry().marginsRemoved(frame).size();
        size = size.boundedTo(room);
    }
    window.resize(size);
}

} // namespace

frmGroup::frmGroup(QWidget *parent) : QMainWindow(parent)
{
    // Programmes come with system files from elsewhere, some written with a
    // text editor in UTF-8: a week day named in Greek or Turkish must read.
    m_objIni.setReadsUtf8Text(true);
    createControls();
    platform::OpenWindows::add(this);
    Form_Load();
}

frmGroup::~frmGroup()
{
    platform::OpenWindows::remove(this);
    tmrStatus->setEnabled(false);
    tmrShutDown->setEnabled(false);
    AlertTimer->setEnabled(false);
    Timer1->setEnabled(false);
    // The alarm line goes back to 0 (as the output goes); its log goes first.
    m_parallelOutput->detachLog();
    m_parallelOutput.reset();
    // The network control closes its ports waiting, with the event loop
    // running: it goes while this window is still whole, not among the
    // children of a widget half torn down.
    delete ocxTeranox1;
    ocxTeranox1 = nullptr;
    delete ctlGSM1;
    ctlGSM1 = nullptr;
}

void frmGroup::createControls()
{
    setObjectName(QStringLiteral("frmGroup"));
    setWindowIcon(Artwork::programIcon());
    setGeometry(twips::toPixels(QRectF(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight)));

    // The hosted controls come first, as their creation is part of loading:
    // the network control opens its link and log, the group control starts
    // from an empty plant.
    ocxTeranox1 = new ocxTeranox(this);
    ocxTeranox1->setObjectName(QStringLiteral("ocxTeranox1"));
    ctlGSM1 = new ctlGSM(this);
    ctlGSM1->setObjectName(QStringLiteral("ctlGSM1"));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    GroupAdministrator1 = new GroupAdministrator(m_client);
    GroupAdministrator1->setObjectName(QStringLiteral("GroupAdministrator1"));
    GroupAdministrator1->move(0, 0);
    m_client->installEventFilter(this);
    connectGroupControl();
    connectGroupControlEvents();
    // ---- editors and the network control's events ----
    fillEditorHosts();
    connectNetworkEvents();
    fillAmpWindowHost();

    tmrStatus = new platform::Timer(this);
    tmrStatus->setObjectName(QStringLiteral("tmrStatus"));
    tmrStatus->setInterval(StatusTickMs);
    connect(tmrStatus, &platform::Timer::timeout, this, &frmGroup::tmrStatus_Timer);
    tmrShutDown = new platform::Timer(this);
    tmrShutDown->setObjectName(QStringLiteral("tmrShutDown"));
    tmrShutDown->setInterval(ShutDownMs);
    connect(tmrShutDown, &platform::Timer::timeout, this, &frmGroup::tmrShutDown_Timer);
    // The alarm and scheduler ticks belong to the monitoring procedures.
    AlertTimer = new platform::Timer(this);
    AlertTimer->setObjectName(QStringLiteral("AlertTimer"));
    Timer1 = new platform::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    setUpMonitoring();

    createMenus();
    createToolbar();
    fitOpeningSize(*this, *GroupAdministrator1);
    platform::placement::setMainWindow(this);
    tmrStatus->setEnabled(true);
}

void frmGroup::connectGroupControl()
{
    // A plant changed in the tree must not be lost at the next exit or load.
    connect(GroupAdministrator1, &GroupAdministrator::StructureChanged, this, &frmGroup::SetAsToSave);
    connect(GroupAdministrator1, &GroupAdministrator::MouseDown, this, [this](qint16 button) {
        if (button == 2)
            m_popup->popup(QCursor::pos());
    });
}

void frmGroup::Form_Load()
{
    m_appName = ProgramVersion::AppName(ProgramVersion::Edition());
    setWindowTitle(m_appName + QStringLiteral(" - (new)"));
    // The stored socket choice is applied by ReadSettings below.
    ocxTeranox1->setEnableAutoSearch(false);
    ocxTeranox1->setUseSocket(false);
    const QPointer<frmGroup> self(this);
    OpenSerialPortOfSettings();
    if (!self)
        return;
    OpenScheduleStore();
    GetSchedule();
    NextPeriodicEMailTime = GetNextPeriodicEMail();
    GetFaultEMailSettings();
    GetFaultSMSSettings();
    InitDampingTable();
    ReadSettings();
    if (!self)
        return;
    if (Monitoring.UseParallel)
        parallelPortCheck();
    if (!self)
        return;
    ResetGroupSettings();
    PlaceForm(this, 0, 0);
    enableSystemCommands(true);
    startMonitoringTimers();
}

void frmGroup::OpenSerialPortOfSettings()
{
    const SettingsFile settings;
    if (!settings.exists())
        return;
    const std::optional<QString> asRead = settings.readRaw(Setting::PortNumber);
    // No value: the protocol object keeps the port it opened by itself.
    if (!asRead)
        return;
    const std::optional<qint16> port = settings.readWholeNumber(Setting::PortNumber);
    // A value that is no number is reported like a port that does not open:
    // either way the operator must choose another.
    if (port && ocxTeranox1->CommPort(*port))
        return;
    Ui::msgBox(QStringLiteral("Can not open Serial port ") + *asRead, MsgButtons::Ok, MsgIcon::Critical,
               QStringLiteral("Error!"));
}

void frmGroup::OpenScheduleStore()
{
    const QString path = platform::programFilePath(QStringLiteral("Scheduled.schd"));
    QFile::remove(path);
    m_objIni.setFileName(path);
}

void frmGroup::OpenLayoutStore()
{
    const QString path = platform::programFilePath(QStringLiteral("layout.lyt"));
    QFile::remove(path);
    LayoutIni.setFileName(path);
}

void frmGroup::parallelPortCheck()
{
    if (IsParallelDriverInstalled() || IsParallelDriverInstalled())
        return;
    Ui::msgBox(QStringLiteral("Unable to use parallel port. Please contact your vendor"), MsgButtons::Ok,
               MsgIcon::Critical, QStringLiteral("Error!"));
}

void frmGroup::enableSystemCommands(bool enabled)
{
    for (const char *name :
         {"mnuGroupSave", "mnuGroupSaveAs", "mnuItem", "mnuAmplifier", "mnuSavePresets", "mnuLoadPresets"})
        setRuleEnabled(QLatin1String(name), enabled);
    for (int index = 3; index <= ToolbarButtons; ++index)
        setRuleEnabled(toolbarButton(index), enabled);
}

// ---- caption and change mark ------------------------------------------------

void frmGroup::SetAsToSave()
{
    if (m_blnDaSalvare)
        return;
    m_blnDaSalvare = true;
    setWindowTitle(windowTitle() + QLatin1Char('*'));
}

void frmGroup::SetAsSaved()
{
    if (!m_blnDaSalvare)
        return;
    m_blnDaSalvare = false;
    const QString caption = windowTitle();
    if (caption.endsWith(QLatin1Char('*')))
        setWindowTitle(caption.left(caption.size() - 1));
}

bool frmGroup::ClearGroup(bool showMsg)
{
    const QPointer<frmGroup> self(this);
    if (showMsg
        && Ui::msgBox(QStringLiteral("Are you sure to close the system?"), MsgButtons::YesNo, MsgIcon::Question,
                      QStringLiteral("Close system?"))
               != MsgResult::Yes)
        return false;
    if (!self)
        return false;
    if (m_blnDaSalvare) {
        const MsgResult answer =
            Ui::msgBox(QStringLiteral("Do you want to save current system configuration?"), MsgButtons::YesNo,
                       MsgIcon::Question, QStringLiteral("Save current system?"));
        if (!self)
            return false;
        // A save that was wanted but did not happen (a failed write, a
        // cancelled file dialog) keeps the system: closing it now would lose
        // the changes the operator asked to keep.
        if (answer == MsgResult::Yes && (!GroupSave() || !self))
            return false;
        SetAsSaved();
    }
    ocxTeranox1->setOnLine(false);
    return true;
}

void frmGroup::CloseModalForm()
{
    for (const char *name : kModalForms) {
        QWidget *form = nullptr;
        if (IsFormLoaded(QLatin1String(name), form) && form)
            unloadWindow(form);
    }
}

void frmGroup::SetDspChShowGain(qint16 intAmplifierId, qint16 intChannel, bool blnValue)
{
    if (intAmplifierId < 1 || intAmplifierId > 99)
        return;
    // One store for the main window and the equalizer windows; any channel
    // but the second ones counts as channel 1 here.
    dspeditors::SetDspChShowGain(intAmplifierId, intChannel > 1 ? 2 : 1, blnValue);
}

bool frmGroup::GetDspChShowGain(qint16 intAmplifierId, qint16 intChannel) const
{
    if (intAmplifierId < 1 || intAmplifierId > 99)
        return false;
    return dspeditors::GetDspChShowGain(intAmplifierId, intChannel > 1 ? 2 : 1);
}

// ---- resizing -----------------------------------------------------------------

bool frmGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}

void frmGroup::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmGroup::Form_Resize()
{
    if (isMinimized() || !GroupAdministrator1)
        return;
    // The toolbar sits above the client area, so the group control fills it
    // below its own top edge.
    const int top = GroupAdministrator1->y();
    GroupAdministrator1->setGeometry(0, top, m_client->width(), qMax(0, m_client->height() - top));
}

// ---- status tick -------------------------------------------------------------

void frmGroup::tmrStatus_Timer()
{
    // The tick lets other events run first; one of them must not start a
    // second tick inside this one.
    if (m_inStatusTick)
        return;
    m_inStatusTick = true;
    const QPointer<frmGroup> self(this);
    platform::processPendingEvents();
    if (!self)
        return;
    GroupAdministrator1->SetTxStatus(ocxTeranox1->TrasmissionStatus());
    bool pageUp = false;
    bool pageDown = false;
    GetPageKeys(pageUp, pageDown);
    if (pageUp || pageDown)
        CycleForms(pageUp);
    if (self)
        m_inStatusTick = false;
}

void frmGroup::GetPageKeys(bool &pageUp, bool &pageDown) const
{
    pageUp = platform::KeyState::pressedSinceLastAsk(Qt::Key_PageUp);
    pageDown = platform::KeyState::pressedSinceLastAsk(Qt::Key_PageDown);
}

// ---- closing sequence --------------------------------------------------------

void frmGroup::closeEvent(QCloseEvent *event)
{
    // Every request to close is cancelled; the program ends in the shutdown
    // timer instead. While the question is open or the shutdown runs, a
    // further request is only cancelled.
    event->ignore();
    if (m_closing == Closing::Running)
        Form_QueryUnload();
}

void frmGroup::Form_QueryUnload()
{
    m_closing = Closing::Asked;
    const QPointer<frmGroup> self(this);
    const MsgResult answer =
        Ui::msgBox(QStringLiteral("Are you sure you want to exit application?"), MsgButtons::YesNo,
                   MsgIcon::Question, QStringLiteral("Exit application?"));
    if (!self)
        return;
    if (answer != MsgResult::Yes || !ClearGroup(false)) {
        if (self)
            m_closing = Closing::Running;
        return;
    }
    if (!self)
        return;
    SaveLoadSettings();
    if (!self)
        return;
    Ui::setBusyCursor(true);
    m_closing = Closing::ShuttingDown;
    tmrShutDown->setInterval(ShutDownMs);
    tmrShutDown->setEnabled(true);
}

void frmGroup::unloadWindow(QWidget *window)
{
    const QPointer<QWidget> form(window);
    form->close();
    if (!form)
        return;
    platform::OpenWindows::remove(form);
    form->hide();
    form->deleteLater();
}

void frmGroup::CloseAllAmpForms()
{
    for (QWidget *window : platform::OpenWindows::list()) {
        if (window && window->objectName().startsWith(QLatin1String("frmAmp")))
            unloadWindow(window);
    }
}

void frmGroup::tmrShutDown_Timer()
{
    // It runs once: it ends the program.
    tmrShutDown->setEnabled(false);
    const QPointer<frmGroup> self(this);
    const auto firstAmplifierWindow = [] {
        for (QWidget *window : platform::OpenWindows::list()) {
            if (window->objectName().startsWith(QLatin1String("frmAmp")))
                return window;
        }
        return static_cast<QWidget *>(nullptr);
    };
    while (QWidget *window = firstAmplifierWindow()) {
        unloadWindow(window);
        platform::processPendingEvents();
        if (!self)
            return;
    }
    enableSystemCommands(false);
    SaveLoadSettings();
    if (!self)
        return;
    const QList<QWidget *> remaining = platform::OpenWindows::list();
    for (const QPointer<QWidget> window : remaining) {
        if (!window || window == this)
            continue;
        if (window->objectName().contains(QLatin1String("frmAssistant")))
            QMetaObject::invokeMethod(window.data(), "ShutDown");
        else
            unloadWindow(window);
        if (!self)
            return;
    }
    ocxTeranox1->RemoveAllDevice();
    if (!self)
        return;
    SaveFormPosition(this, 0, 0);
    ResetParallelAlarmOutput();
    Ui::setBusyCursor(false);
    m_closing = Closing::Ended;
    StartUp::EndProgram(0);
}
