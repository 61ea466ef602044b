#pragma once
// The main window: it hosts the network control and the group control, turns
// the operator's menu and toolbar commands into actions, keeps the caption and
// its change mark, passes the transmission state to the group control every
// 100 ms, and ends the program through its closing sequence (a request to
// close is always cancelled, asked about and, on Yes, carried out 2 s later).
//
// The members live in one file per concern:
//   frmGroup.cpp          creation, load sequence, caption, resizing, status
//                         tick, closing sequence
//   frmGroupMenus.cpp     menus, pop-up menu, toolbar and their handlers
//   frmGroupSettings.cpp  monitoring settings of settings.ini, log level
//   frmGroupSystem.cpp    the system file commands and the working stores
//   frmGroupMonitoring.cpp  status evaluation, alarms, event log, fault
//                         durations, main tick, notification settings
//   frmGroupPresets.cpp   the amplifier preset text, applying it, preset files
//                         and slots
//   frmGroupVolumePresets.cpp  the volume preset file
//   frmGroupMaintenance.cpp  network statistics, firmware update, the
//                         amplifier settings sheet
//   frmGroupPanel.cpp     group panels and the group settings table
//   frmGroupDsp.cpp       DSP editors: opening, refreshing, channel copy,
//                         damping values
//   frmGroupFrontPanel.cpp  lock level, nickname, TAVO safe mode
//   frmGroupEvents.cpp    the network control's events
//   frmGroupSchedule.cpp  the scheduler run and its editor's menu item
//   frmGroupItems.cpp     adding, editing and deleting amplifiers and groups,
//                         plant information
//   frmGroupHandlers.cpp  the group control's events
//   frmGroupOnLine.cpp    going on line, the network scan, the wait window
//   frmGroupSelection.cpp amplifier selection and model-mismatch resolution
#include "monitoring/AlertTable.h"
#include "monitoring/FaultDurations.h"
#include "monitoring/ParallelAlarmOutput.h"
#include "public/clsIni.h"

#include "CommonEnums.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QTime>

#include <array>
#include <functional>
#include <optional>
#include <memory>

class LogNotice;
class GroupAdministrator;
class ModelType;
class SettingsFile;
class QAction;
class QDialog;
class QProgressBar;
class frmNewDev;
class frmWaiting;
struct Amplifiers;
class QMenu;
class QToolBar;
class QUrl;
struct Amplifiers;
class ctlGSM;
class frmFirmwareUpdate;
class frmGroupDetails;
class frmNetworkStat;
struct Amplifiers;
class ocxTeranox;

namespace platform {
class Timer;
}

class frmGroup : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int StatusTickMs = 100;
    static constexpr int ShutDownMs = 2000;

    // Creates the hosted controls and runs the load sequence.
    explicit frmGroup(QWidget *parent = nullptr);
    ~frmGroup() override;

    // ---- lifecycle (frmGroup.cpp) -------------------------------------------

    // The edition's product name and release ("Corvanta rel. 0.1.0").
    QString AppName() const { return m_appName; }
    // Closes the current system's work: asks (when showMsg) whether to close,
    // offers to save a changed system, takes the network off line. False when
    // the operator said No to closing.
    bool ClearGroup(bool showMsg);
    void SetAsToSave();
    void SetAsSaved();
    // Unloads the small dialogs that may be open before an alarm is shown.
    void CloseModalForm();
    // The DSP equalizer's show-gain choice per amplifier id (1 to 99) and
    // channel (greater than 1: the second); other ids store nothing and read False.
    void SetDspChShowGain(qint16 intAmplifierId, qint16 intChannel, bool blnValue);
    bool GetDspChShowGain(qint16 intAmplifierId, qint16 intChannel) const;

    // The system has unsaved changes; switched by SetAsToSave / SetAsSaved.
    bool m_blnDaSalvare = false;
    // The scheduler store.
    clsIni m_objIni;

    // Where the closing sequence stands.
    enum class Closing { Running, Asked, ShuttingDown, Ended };
    Closing closingState() const { return m_closing; }

    // The hosted controls and timers.
    ocxTeranox *ocxTeranox1 = nullptr;
    GroupAdministrator *GroupAdministrator1 = nullptr;
    ctlGSM *ctlGSM1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    platform::Timer *tmrStatus = nullptr;
    platform::Timer *tmrShutDown = nullptr;
    platform::Timer *AlertTimer = nullptr;
    platform::Timer *Timer1 = nullptr;

    // The status tick and the shutdown (run by their timers; tests call them).
    void tmrStatus_Timer();
    void tmrShutDown_Timer();

    // ---- menus and toolbar (frmGroupMenus.cpp) ------------------------------

    // A menu item or top-level menu by its name ("mnuGroupSave", "mnuItem").
    QAction *menuItem(const QString &name) const;
    QMenu *mnuPopup() const { return m_popup; }
    // Toolbar button by index 1 to 12 (4 and 9 are separators).
    QAction *toolbarButton(int index) const;
    static constexpr int ToolbarButtons = 12;

    // Whether the enabling rules want the item or button enabled. An item whose
    // window is not part of this build stays disabled whatever they say.
    bool ruleEnabled(const QAction *action) const;
    // Whether the item's window is part of this build (at present every one is).
    static bool availableInThisBuild(const QString &itemName);

    // "User Manager": on for an administrator and when no account exists.
    void setUserManagerEnabled(bool enabled);

    void Toolbar1_ButtonClick(const QString &key);

    // Opens a local document (revision history, help) in the desktop's viewer;
    // tests replace it.
    static std::function<bool(const QUrl &)> &documentOpener();

    void mnuNewGroup_Click();
    void mnuGroupLoad_Click();
    void mnuGroupSave_Click();
    void mnuGroupSaveAs_Click();
    void mnuLoadPresets_Click();
    void mnuSavePresets_Click();
    void mnuPreferences_Click();
    void mnuLogNone_Click();
    void mnuLogErrors_Click();
    void mnuLogAll_Click();
    void mnuLogDebug_Click();
    void mnuExit_Click();
    void mnuAddGroup_Click();
    void mnuAddDevice_Click();
    void mnuEdit_Click();
    void mnuDelete_Click();
    void mnuSearch_Click();
    void mnuAmpProperties_Click();
    void mnuAmplifierTest_Click();
    void mnuAssistant_Click();
    void mnuStat_Click();
    void mnuEqualizer_Click();
    void mnuUpdateFw_Click();
    void mnuUserManager_Click();
    void mnuAbout_Click();
    void mnuRevision_Click();
    void mnuHelp_Click();
    void mnuPopupTestGroup_Click();
    // Items without an action.
    void noAction() {}

    // ---- monitoring settings (frmGroupSettings.cpp) -------------------------

    // Reads the alarm, socket, load, parallel-port and log settings (defaults
    // where missing), applies socket use and log level, writes the settings
    // back and opens a fresh layout store.
    void ReadSettings();
    // Writes the monitoring settings; a failed write is reported. True when written.
    bool WriteSettings();
    // The same into a batch of settings.ini that the caller saves (and
    // reports) with the rest of its action.
    void WriteSettings(SettingsFile &file);
    // Ticks the log item of the level, hands the level to the network control
    // and writes the settings.
    void SetLogLevel(qint16 level);
    // Writes the present measured load of each channel of every amplifier the
    // network control holds. True when written (or nothing to write).
    bool SaveLoadSettings();

    // ---- monitoring (frmGroupMonitoring.cpp) ---------------------------------
    // Status evaluation, alarms and their window, the parallel alarm line, the
    // event list and log, fault durations, the main tick and the notification
    // settings. The network control's event handlers call UpdateAmpStatus
    // (StatusChanged: false, ReadOnlyStatusChanged: true), LogAmpEvents and
    // SetEvents (NewEvent).

    // The alarm state of every device id (entry 0 unused); cleared at creation.
    AlertTableType AlertTable{};

    void UpdateAmpStatus(qint16 intIdDevice, const Amplifiers &udtAmp, bool blnChangedOnlyReadable);
    void RaiseAlert(const QString &strText, const Amplifiers &udtAmp, qint16 intKind);
    void ClearAlert(const Amplifiers &udtAmp, qint16 intKind);
    void ResetAllAlert(qint16 intIdDevice);
    void RestartAlerts();
    void UpdateTreeAlarmMarks();
    void SetParallelAlarmOutput();
    // The alarm line back to 0 (alarms switched off, the program's end).
    void ResetParallelAlarmOutput();
    // Whether the parallel port can be used (checked at load when it is wanted).
    bool IsParallelDriverInstalled();
    ParallelAlarmOutput &parallelAlarmOutput() { return *m_parallelOutput; }
    // The alarm timer's tick (3000 ms) and the main tick (5000 ms).
    void AlertTimer_Timer();
    void Timer1_Timer();
    void CheckFaultDurations();
    // Tests watch the main tick's steps through this: called with the
    // step's name ("RunSchedule", "CheckFaultDurations", "CheckSMS",
    // "CheckPeriodicEMail") as each begins; it may wait or throw as the step could.
    std::function<void(const char *step)> tickStepProbe;
    // Rebuilds the event list of an amplifier window from the record.
    void SetEvents(const Amplifiers &udtAmp, QWidget *window);
    void LogAmpEvents(const Amplifiers &udtAmp);
    void AppendLogLine(const QString &strLine);
    // Tell the operator once when Log.txt or the communication log cannot be
    // written, and once when it can again.
    LogNotice *eventLogNotice() const { return m_eventLogNotice; }
    LogNotice *commLogNotice() const { return m_commLogNotice; }
    void GetFaultEMailSettings();
    void GetFaultSMSSettings();
    QDateTime GetNextPeriodicEMail();

    // ---- preferences, user manager, SMS (frmGroupDialogs.cpp) ---------------

    // Tells the plant tree which amplifiers drive the parallel-port alarm
    // output (their own switch and the output's), then refreshes it.
    void UpdateParallelSettings();
    // Sends the message to the SMS receivers of settings.ini through the GSM
    // modem; an empty message becomes the plant's fault notice, which the
    // variable then holds. A modem that does not start is reported in the
    // communication report window and nothing is sent. True when every
    // receiver's message was accepted by the modem; a message that was not is
    // logged as an error. A modem busy with another exchange sends nothing.
    bool SendSMS(QString &message);

    // ---- fault SMS and status e-mail (frmGroupNotify.cpp) --------------------

    // The main tick's notifications: the fault SMS, then the periodic and the
    // fault e-mail. A fault counts as told once every SMS receiver has it (or
    // once the e-mail went out); a receiver that got it never gets it again,
    // and one that could not be told is tried again after a pause that grows
    // with every failure, not at every check.
    void CheckSMS();
    void CheckPeriodicEMail();
    // Runs the system test over the plant and sends its report as the status
    // e-mail when the e-mail settings allow; the event log tells whether it
    // went out. True when the server took it.
    bool SendStatusEMail();
    // The system amplifier test over the whole plant, or (group) over the
    // group shown in the plant view: rows in the technical report window,
    // which it shows, and the result in test.ini.
    void RunSystemTest(bool group);

    // ---- system file commands and stores (frmGroupSystem.cpp) ---------------

    bool GroupSave();
    bool SaveSystemAs();
    void ResetStores();
    bool IsSystemEmpty() const;
    // Applies the preset blocks of the current system file to the network
    // control's records of the structure's amplifiers.
    void LoadSystemPreset();
    // PC master: writes the PC's stored settings of every amplifier of the
    // structure to that amplifier.
    void LoadSystemPresetFromRam();

    // ---- presets (frmGroupPresets.cpp) --------------------------------------

    // The preset text of an amplifier as the network control holds it; empty
    // when the control has no record of the id. Throws CommonError for a
    // record without its model object.
    // With blnAsGiven, what is still to be given to the amplifier in place of
    // what its record shows (a saved system holds what was asked).
    QByteArray BuildPresetText(qint16 intIdDevice, bool blnAsGiven = false);
    // Sends a preset text to an amplifier (off line: into its record). False
    // when the model check refused it (presetModel set; operatorAccepted false
    // when the operator said No, true when the models do not fit) or when a
    // step failed (*failure says which; nothing of presetModel). What an
    // amplifier that does not answer yet is given as it answers is no
    // failure: *pending tells the operator which settings wait for it.
    bool LoadPresetFromString(qint16 intIdDevice, const QByteArray &strPreset, Real_Device_Model &presetModel,
                              bool &operatorAccepted, bool keepDspSettings, QString *failure = nullptr,
                              QString *pending = nullptr);
    // Modes: 0 a preset file (.pow), 1 a slot of the amplifier's memory, 2 a
    // slot of its smart card. True when stored / recalled; strPresetName is
    // then the amplifier's active preset. A cancelled choice gives False and
    // changes nothing. failureMessageWanted is always False: failures are
    // reported here.
    bool SavePreset(qint16 intIdDevice, QString &strPresetName, qint16 intMode, bool &failureMessageWanted);
    bool LoadPreset(qint16 intIdDevice, QString &strPresetName, qint16 intMode);
    // The fourteen comma-separated fields of a volume preset line; False when
    // the line has fewer than thirteen commas.
    static bool ParseLine(const QByteArray &strLine, std::array<QByteArray, 14> &fields);

    // ---- maintenance: statistics, firmware update, settings sheet (frmGroupMaintenance.cpp) ----

    // Writes the settings sheet of one amplifier into the print engine and
    // shows it in the print preview. A sheet that cannot be built is logged
    // and not shown.
    void PrintPreset(qint16 intIdDevice);
    // The open network statistics window, and the firmware update window
    // (it stays once created).
    frmNetworkStat *networkStatWindow() const;
    frmFirmwareUpdate *firmwareUpdateWindow() const;

    // ---- group panels and group settings (frmGroupPanel.cpp) ---------------

    // The panel values of one group, kept while the program runs (never saved).
    struct GroupSettings
    {
        QString GroupName;
        qint16 OutputAttenuation = 30;
        bool Mute = false;
        bool SwitchedOn = true;
        bool EnableGroupFunction = false;
        bool Expanded = true;
        // Whether the group's mute or standby is on its amplifiers: from the
        // enabled group's set until its release. Turning the function off
        // releases nothing, so it does not end them either.
        bool MuteHeld = false;
        bool StandbyHeld = false;
        // Releases of the mute or standby going out now (a release waits
        // for each amplifier in turn): the holds stand until it has gone
        // out, but are no new hold over a release an amplifier missed.
        int MuteReleases = 0;
        int StandbyReleases = 0;
    };
    // Opens the panel of the group, or shows the one that is open.
    void ShowGroupDetails(const QString &strGroupName);
    // Store one value of record intIndex; while its group function is on, the
    // value goes to every amplifier of the group, but a mute or standby not
    // to one on which another group holds the same. An index outside the
    // table does nothing. blnSBy is the new power state (true: on).
    void SetGroupSettingsEnable(qint16 intIndex, bool blnValue);
    void SetGroupSettingsMute(qint16 intIndex, bool blnMute);
    void SetGroupSettingsSBy(qint16 intIndex, bool blnSBy);
    void SetGroupSettingsOutputAttenuation(qint16 intIndex, qint16 intValue);
    void SetGroupSettingsExpanded(qint16 intIndex, bool blnExpanded);
    void renameGroup(const QString &strOldName, const QString &strNewName);
    // An amplifier moved into a group: released of what its old place held
    // and its new one does not; given its new group's attenuation while the
    // group's function is on, and what the groups around it hold. The other
    // amplifiers of the group get nothing.
    void ChangeAmpGroup(qint16 intIdDevice, const QString &strGroupName);
    // Tells the network control the group an amplifier sits in as the plant
    // holds it (empty under the root). For the roads that register a device
    // after its item is in place, or move another device under an item: the
    // group's name is what keeps a status from passing for the amplifier's
    // own state before a group command.
    void TellAmplifierGroup(qint16 intIdDevice);
    // The amplifiers on which a group of the plant holds mute, and standby.
    struct GroupHolds
    {
        QSet<qint16> muted;
        QSet<qint16> standby;
        // Of those, the ones held only by groups whose release is going out.
        QSet<qint16> mutedReleasing;
        QSet<qint16> standbyReleasing;
    };
    // intExceptIndex: leaving out the record of that index (a group whose
    // release is under way).
    GroupHolds HeldByGroups(qint16 intExceptIndex = 0) const;
    // Tells the network control, for every amplifier of the plant, whether a
    // group holds mute or standby on it.
    void TellGroupHolds();
    // An amplifier that answers (again) gets what it missed of its groups'
    // settings: sent while it was away, or lost on the way. Nothing else.
    void GiveGroupSettings(qint16 intIdDevice);
    // An amplifier that joins the plant under groups (a new item, one taken
    // in from the mismatch dialog): what they hold and the nearest enabled
    // group's attenuation are given as it answers.
    void NoteJoinedGroups(qint16 intIdDevice);
    // What an amplifier missed of its groups' settings, by the names a saved
    // system lists among what was asked; and, read back with a system just
    // loaded, given again as it answers where its groups still set it: a
    // mute or standby where a group holds it, a release where none does, the
    // attenuation of the nearest enabled group. The holds are told after.
    QByteArrayList SavedGroupSettingsMissed(qint16 intIdDevice) const;
    void GroupSettingsMissedLoaded(qint16 intIdDevice, const QByteArrayList &asked);
    // The groups around an amplifier, the outermost first.
    QStringList GroupsAround(qint16 intIdDevice) const;
    // The attenuation of the nearest enabled group around it, if any.
    std::optional<qint16> EnabledGroupAttenuation(qint16 intIdDevice) const;
    // A deleted group and its sub-groups leave no settings behind: their
    // panels close and their records are cleared.
    void DropGroupSettings(const QStringList &names);
    // The names of the group with the key and of every group inside it.
    QStringList GroupAndSubGroups(const QString &strKey) const;
    // The record of a name (index from 1), or 0.
    qint16 FindGroupSettings(const QString &name) const;
    const GroupSettings *groupSettings(qint16 index) const;
    // The open panel of a group; nullptr when none.
    frmGroupDetails *FindGroupDetailsForm(const QString &name) const;
    void CloseGroupDetailsForm(const QString &name);
    void CloseAllGroupForms();
    // Power, volumes and mutes of every open amplifier window from the
    // network control's records, after a group command.
    void AlignFormAmps();
    void fillAmpWindowHost();
    void OpenAssistant(qint16 intIdDevice);

    // ---- DSP editors, channel copy, damping values (frmGroupDsp.cpp) ---------

    void ShowDSPEq(qint16 intAmpId, qint16 intChannel);
    void ShowDSPLimiter(qint16 intAmpId, qint16 intChannel, const QString &strModel);
    // Pushes the stored filter list into the open equalizer window; an error
    // reaches the caller with the main window's prefix.
    void UpdateDspEq(qint16 intAmpId, qint16 intChannel);
    void UpdateDspGraph(qint16 intAmpId, qint16 intChannel);
    // Copies the other channel's DSP settings into intChannel and writes them
    // to the amplifier, with the wait window up and the poll paused.
    void CopyDspOtherSettings(qint16 intAmpId, qint16 intChannel);
    // Closes the equalizer, limiter and damping windows of the amplifier's
    // channel (0: of every channel).
    void CloseDspForms(qint16 intIdDevice, qint16 intChannel);
    // Ids outside 0 to 99 and channels outside 0 to 2 are ignored.
    void SetAmpDampingValues(qint16 intId, qint16 intChannel, bool blnMetric, double dblSize, double dblLen);

    // ---- lock level, nickname, TAVO safe mode (frmGroupFrontPanel.cpp) -------

    void ChangeLockLevel(qint16 intIdDevice, qint16 intLevel, const QString &strPwd);
    void ShowNickName(qint16 intIdDevice, bool blnShow, const QString &strAmpName);
    // True when the amplifier took the new state; then every open TAVO window
    // of the channel shows it.
    bool SetTAVOSafeMode(qint16 intAmplifierId, qint16 intChannel, bool blnValue);

    // ---- the network control's events (frmGroupEvents.cpp) --------------------

    // The handlers that other code also calls with a record it has just read
    // (ocxTeranox1_StatusChanged is with the scheduler run).
    void ocxTeranox1_DspStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void ocxTeranox1_TAVOStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void ocxTeranox1_AmpLockLevelArrival(qint16 intIdDevice, qint16 intLevel);
    void ocxTeranox1_AmpNickNameArrival(qint16 intIdDevice, QString strAmpName, bool blnShow);
    void ocxTeranox1_RealignDSPSetting(qint16 intIdDevice, qint16 intChannel);
    void ocxTeranox1_RealignDSPSettingEnded(qint16 intIdDevice, qint16 intChannel);
    // The realignment text of the wait window.
    static QString RealignText(qint16 intIdDevice, qint16 intChannel);
    // Events whose device id is outside 1 to 99 (or channel outside the
    // amplifier's) are dropped here and logged, before anything is indexed.
    static bool ValidEventId(qint16 intIdDevice);
    // Status events also come for the placeholder ids (-101 to -400) under
    // which configured amplifiers are kept aside: their rows show them.
    static bool ValidStatusEventId(qint16 intIdDevice);
    // ---- scheduler run (frmGroupSchedule.cpp) -------------------------------
    // The programmes of the schedule store (m_objIni) become next switch times
    // in ScheduleTable; the main tick switches the amplifiers when they pass.

    // Computes the missing next times of every programmed amplifier. A
    // programme that can never fall due (a period that is no whole number of
    // at least 1, a weekly one without week days) is skipped and logged once.
    void GetSchedule();
    // Switches the amplifiers whose times have passed, then recomputes and
    // shows the next times. Called first by the main tick.
    void RunSchedule();
    // Hands every amplifier's next times to the group control.
    void RefreshScheduledView();
    // The open scheduler editor, or nullptr.
    QWidget *schedulerWindow() const;
    // The network control's status-change handler; the scheduler hands it the
    // record of an amplifier it switched.
    void ocxTeranox1_StatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    // ---- amplifier and group dialogs, plant information, group-control events,
    //      going on line, network scan, wait window, amplifier selection
    //      (frmGroupItems.cpp, frmGroupHandlers.cpp, frmGroupOnLine.cpp,
    //      frmGroupSelection.cpp) ---------------------------------------------

    // The device id an amplifier window shows (its AmpInterf_IdDevice); 0
    // for a window that carries none.
    static qint16 AmplifierWindowId(const QWidget *window);
    // Every open window whose name begins with "frmAmp" and which shows the id.
    void CloseAmplifierWindowsOf(qint16 intIdDevice);

    // The plant information dialog: modeless (Edit on the root) or modal
    // (a new system).
    void ShowPlantInformation(bool modal);
    // Shows a dialog of the main window modally and returns once it is
    // closed. With nobody to answer (a test run, offscreen) the dialog takes
    // its default answer, Cancel, unshown; tests replace the runner to work it.
    static std::function<void(QDialog *)> &modalRunner();
    // The add-amplifier dialog while it is open.
    frmNewDev *newDeviceDialog() const;

    // Scans the current link with the bar, then, on Yes, every other serial
    // port; the port where amplifiers answer is written to settings.ini.
    void ScanNetwork(QProgressBar *prbAvanzamento);
    // The wait window: one at most; a second call only changes its caption.
    void ShowWaiting(const QString &strCaption, bool blnShowDiscard);
    void HideWaiting();
    frmWaiting *waitingWindow() const;

    // The group control's events.
    void GroupAdministrator1_AmpSelected(qint16 intIdDevice);
    void GroupAdministrator1_GroupSelected(const QString &strGroupName);
    void GroupAdministrator1_VolumeChange(const QVector<qint16> &intDevices, qint16 intValue);
    void GroupAdministrator1_OnLineChanged(bool blnValue);
    void GroupAdministrator1_Mute(const QVector<qint16> &intDevices, bool blnStatus);
    void GroupAdministrator1_AllSelected();
    void GroupAdministrator1_StructureSelected();
    void GroupAdministrator1_NewItem(qint16 intIdDevice);
    void GroupAdministrator1_ItemClick();
    void GroupAdministrator1_PowerOn(const QVector<qint16> &intDevices, bool blnValue);
    void GroupAdministrator1_GroupChanged(qint16 intDevice, const QString &strGroupName);
    void GroupAdministrator1_SearchRequested();

    // Guards: a group power command runs; a mismatch action runs.
    bool powerGuard() const { return m_blnPowerGuard; }
    bool selectionGuard() const { return m_blnSelectionGuard; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The preferences reload the notification settings it saved.
    friend class frmPreferences;

    // ---- lifecycle ----
    void createControls();
    void Form_Load();
    void Form_QueryUnload();
    void Form_Resize();
    void OpenSerialPortOfSettings();
    void OpenScheduleStore();
    void OpenLayoutStore();
    // The six menus that load enables and shutdown disables, with toolbar
    // buttons 3 to 12.
    void enableSystemCommands(bool enabled);
    // Unloads a window: out of the open windows, hidden and deleted once the
    // event loop is back.
    static void unloadWindow(QWidget *window);
    void parallelPortCheck();
    // The group control's events this window answers so far: a changed
    // structure marks the system, the right button opens the pop-up menu.
    void connectGroupControl();
    void connectLogNotices();
    LogNotice *m_eventLogNotice = nullptr;
    LogNotice *m_commLogNotice = nullptr;

    void ResetGroupSettings();
    // Page Up / Page Down held or pressed since the status timer's last look.
    void GetPageKeys(bool &pageUp, bool &pageDown) const;

    // ---- monitoring ----
    void setUpMonitoring();
    void startMonitoringTimers();
    // Applies a change of the alarm switches: alarms switched off end at once.
    void applyAlarmSwitches();
    void logError(const char *procedure, const QString &description);
    std::unique_ptr<ParallelAlarmOutput> m_parallelOutput;
    bool m_inAlertTick = false;

    // ---- SMS and fault e-mail ----
    // What became of one SMS.
    struct SmsOutcome
    {
        bool tried = false;        // false: the modem was busy, nothing was attempted
        bool modemStarted = false;
        QStringList reached;       // numbers the modem took the message for
        QStringList missed;        // numbers it did not (all of them when it did not start)
    };
    // RECEIVER_NUMBER1 and RECEIVER_NUMBER2 of settings.ini; an empty one is none.
    static std::array<QString, 2> smsReceiverNumbers();
    // SendSMS to the numbers given (an empty one is passed over as the
    // settings' empty number is).
    SmsOutcome sendSmsTo(QString &message, const std::array<QString, 2> &numbers);
    NoticeRetry m_smsRetry;    // per receiver number
    NoticeRetry m_mailRetry;   // per mail server

    // ---- menus ----
    void createMenus();
    void createToolbar();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, void (frmGroup::*handler)());
    void setRuleEnabled(QAction *action, bool enabled);
    void setRuleEnabled(const QString &name, bool enabled);
    void SetLogChecks(qint16 level);

    // ---- system file ----
    // Writes the system file under that name in one go: the group control's
    // sections followed by every amplifier's preset block. False, with the
    // reason, when nothing was written (the old file then stays whole).
    bool AppendSystemPresets(const QString &fileName, QString *why);
    // The schedule and layout stores follow the system file: moved, copied or
    // pointed at its companions ".schd" and ".lyt". False, with the reason,
    // when a companion could not be written.
    bool RenameCompanionFiles(QString *why);
    bool CopyCompanionFiles(QString *why);
    // Carries each store whose file is not yet its companion with `carry`
    // (from its file to the companion); a store carried is pointed at the
    // companion, one that failed keeps its file.
    bool CarryCompanionFiles(QString *why,
                             const std::function<bool(const QString &from, const QString &to, QString *why)> &carry);
    void PointStoresAtSystemFile();
    // The preset blocks of a system file, each checked; false with the reason
    // when the file cannot be read or a block cannot be used.
    bool ReadCheckedSystemPresets(const QString &fileName, QMap<qint16, QByteArray> &blocks, QString *why);
    void CloseAllAmpForms();
    void forceGroupOffline();
    QString captionWithFile(const QString &fileName) const;
    void showFileError(const QString &prompt);

    // ---- presets ----
    // The views after settings were written outside the poll: the handlers
    // of the network control's status events run as after a reply.
    void refreshViewsAfterPreset(qint16 intIdDevice);
    // Open V/W amplifier windows of the id show the first four volumes and
    // mutes and the power state at once.
    void pushToVwWindows(qint16 intIdDevice, const std::array<qint16, 6> &volumes, const std::array<bool, 6> &mutes,
                         bool power);
    void closeAllWaitingWindows();
    // Disables or enables the window's own commands (menus, toolbar, plant)
    // while a slot is read, saved or recalled.
    void enableMainWindow(bool enabled);
    // Runs a slot request behind a wait window with the window's commands
    // disabled; its result code, 0 when the window went meanwhile.
    qint16 slotRequest(const QString &caption, bool cancellable, const std::function<qint16()> &request);
    // Reads the amplifier's slots and lets the operator choose one; False,
    // with nothing changed, when the list could not be read (reported with
    // listFailure) or the operator did not confirm.
    bool pickPresetSlot(qint16 intIdDevice, bool smartCard, bool save, const QString &listFailure, qint16 &slot,
                        QString &name);
    // The slot chooser, modal; False when the operator did not confirm.
    bool choosePresetSlot(qint16 intIdDevice, bool save, const QList<bool> &used, const QStringList &names,
                          qint16 &slot, QString &name);
    // A preset saved or loaded: the waits end and it becomes the amplifier's
    // active one, handed back in strPresetName; always true.
    bool presetDone(qint16 intIdDevice, const QString &name, QString &strPresetName);
    // ---- dialogs, group-control events, going on line, selection ----
    void connectGroupControlEvents();
    bool GoOnLine();
    // Writes the stored settings of the record's id to the connected model.
    void OverwriteRemoteSettings(const Amplifiers &udtAmp, const ModelType &model, bool blnHasDsp);
    // Moves the specified amplifier to a placeholder id; false when none is free.
    bool ResolveGhostDevice(Amplifiers &udtAmp);
    // Tries the serial ports 1 to 100 but the one in use; true when
    // amplifiers answered on one (the link then stays there).
    bool scanOtherPorts(QProgressBar *prbAvanzamento);
    bool m_blnPowerGuard = false;
    bool m_blnSelectionGuard = false;
    QPointer<frmNewDev> m_frmNewDev;

    QString m_appName;
    Closing m_closing = Closing::Running;
    bool m_inStatusTick = false;
    QWidget *m_client = nullptr;
    QMenu *m_popup = nullptr;
    QHash<QString, QAction *> m_items;
    QList<QAction *> m_buttons;    // index 0 unused
    // ---- scheduler run ----
    QString scheduleKey(qint16 id, const QString &name) const;
    void GetScheduleDays(qint16 intIdDevice, QString &strValue, bool &blnFound) const;
    void GetScheduleWeeks(qint16 intIdDevice, QString &strValue, bool &blnFound) const;
    void GetScheduleMonths(qint16 intIdDevice, QString &strValue, bool &blnFound) const;
    void NextDailyRun(qint16 intIdDevice, const QString &strPeriod);
    void NextWeeklyRun(qint16 intIdDevice, const QString &strPeriod);
    void NextMonthlyRun(qint16 intIdDevice, const QString &strPeriod);
    // Reads the keys every programme has (LastOn, On, Off) into the entry and
    // clears its next times; the period in whole units and the two times of
    // day, or nothing (logged) when the programme cannot run.
    struct ScheduleRule
    {
        int period = 0;
        QTime on;
        QTime off;
    };
    std::optional<ScheduleRule> readScheduleRule(qint16 intIdDevice, const QString &strPeriod, const QString &unit);
    // One scheduled switch of one amplifier; false when it was refused.
    bool scheduledSwitch(qint16 intIdDevice, bool blnOn);
    // Stores a switch-on carried out as the programme's last.
    void recordSwitchOn(qint16 intIdDevice, const QDateTime &moment);
    // After a tick's switchings of an amplifier (the last sent on or to
    // standby), switches it as its programme means it now when that differs.
    void catchUpSchedule(qint16 intIdDevice, bool sentOn);
    // Logs why an amplifier's programme is skipped, once for each programme.
    void scheduleSkipped(qint16 intIdDevice, const QString &why);
    void scheduleLog(const QString &text);
    std::array<QString, 100> m_scheduleSkipped;

    // ---- maintenance ----
    QPointer<frmNetworkStat> m_frmNetworkStat;
    QPointer<frmFirmwareUpdate> m_frmFirmwareUpdate;
    // ---- group panels: index 0 exists and is never used ----
    QList<GroupSettings> m_groupSettings{GroupSettings{}};
    // The amplifiers being given what they missed (see GiveGroupSettings).
    QSet<qint16> m_givingGroupSettings;
    qint16 AddGroupSettings(const QString &name);
    // Empties every record of the name but the one at intKeepIndex (0: all).
    void ClearGroupSettings(const QString &name, qint16 intKeepIndex = 0);
    // Sends one value to every amplifier of the record's group.
    void forEachGroupAmplifier(qint16 intIndex, const std::function<void(qint16 id)> &send);
    // The group's mute and power; blnAlign: as Enable sends them, aligning
    // every amplifier to the group.
    void ApplyGroupMute(qint16 intIndex, bool blnMute, bool blnAlign);
    void ApplyGroupPower(qint16 intIndex, bool blnSBy, bool blnAlign);
    // ---- DSP editors, events ----
    void fillEditorHosts();
    void connectNetworkEvents();
    void logDroppedEvent(const char *event, qint16 intIdDevice, qint16 intChannel = 0);
};
