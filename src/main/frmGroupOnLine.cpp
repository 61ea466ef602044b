// Going on line (PC master or PC slave), the network search with its scan of
// the other serial ports, and the wait window of long operations.
#include "frmGroup.h"

#include "GroupAdministrator.h"
#include "ProgressBarAdapter.h"
#include "Public.h"
#include "SettingsFile.h"
#include "frmDialogPCMaster.h"
#include "frmWaiting.h"
#include "ocxTeranox.h"

#include <OpenWindows.h>
#include <SerialPortList.h>
#include <Ui.h>
#include <Wait.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <memory>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::SerialPortEntry;
using platform::SerialPortList;
using platform::Ui;

namespace {

// Both the search on the current port and the one over the other ports go through here, so the
// progress bar is adapted in one place.
bool scanLink(ocxTeranox *network, QProgressBar *bar)
{
    return network->ScanNetwork(ProgressBarAdapter::of(bar));
}

} // namespace

// Going off line needs no question and is passed straight on. Going on line can be declined in
// GoOnLine, and then the group control is set back to off line so that it agrees with the link.
void frmGroup::GroupAdministrator1_OnLineChanged(bool blnValue)
{
    if (!blnValue) {
        ocxTeranox1->setOnLine(false);
        return;
    }
    const QPointer<frmGroup> self(this);
    if (!GoOnLine() && self)
        GroupAdministrator1->setOnLine(false);
}

// Asks how to go on line and returns true only for answers 1 and 0. False can also mean that the
// window was destroyed meanwhile, so callers test their own guard before they touch a member.
bool frmGroup::GoOnLine()
{
    const QPointer<frmGroup> self(this);
    // Starts as neither of the two accepted answers, so a dialog destroyed before it could be read
    // counts as a refusal.
    qint16 choice = 2;
    {
        // exec runs its own event loop, in which the dialog may be deleted along with its parent.
        // The guarded pointer is then null, and deleting null does nothing.
        const QPointer<frmDialogPCMaster> dialog = new frmDialogPCMaster(this);
        dialog->exec();
        if (dialog)
            choice = dialog->PCMaster();
        delete dialog.data();
    }
    if (!self)
        return false;
    if (choice == 1) {
        // Every step runs, whatever the one before did: the poll must come
        // back and the preset mark go whatever the write met.
        ocxTeranox1->setLoadingPreset(true);
        // The poll stands still from here until the preset has been handled, so it cannot mix with
        // that work on the link.
        ocxTeranox1->StopTimer();
        ocxTeranox1->SetOnLine(true, false);
        LoadSystemPresetFromRam();
        if (!self)
            return false;
        ocxTeranox1->RestartTimer();
        ocxTeranox1->setLoadingPreset(false);
        RestartAlerts();
        return true;
    }
    if (choice == 0) {
        // This choice loads no preset, so the poll is neither stopped nor restarted.
        ocxTeranox1->SetOnLine(true, true);
        RestartAlerts();
        return true;
    }
    return false;
}

void frmGroup::mnuSearch_Click()
{
    GroupAdministrator1_SearchRequested();
}

void frmGroup::GroupAdministrator1_SearchRequested()
{
    const QPointer<frmGroup> self(this);
    if (!ocxTeranox1->OnLine()) {
        const MsgResult answer =
            Ui::msgBox(QStringLiteral("Search is not allowed in off-line mode. Do you want to go online?"),
                       MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Go online?"));
        if (!self || answer != MsgResult::Yes)
            return;
        // An empty system has no settings to weigh against those of the amplifiers, so the master
        // or slave question is skipped and the link goes on line directly.
        if (IsSystemEmpty()) {
            ocxTeranox1->setOnLine(true);
        } else if (!GoOnLine() || !self) {
            return;
        }
        GroupAdministrator1->setOnLine(true);
    }
    ScanNetwork(GroupAdministrator1->Progress());
}

void frmGroup::ScanNetwork(QProgressBar *prbAvanzamento)
{
    const QPointer<frmGroup> self(this);
    const bool found = scanLink(ocxTeranox1, prbAvanzamento);
    if (!self)
        return;
    // Amplifiers that were found change the system, so it is marked as having something to save.
    if (found) {
        SetAsToSave();
        return;
    }
    const MsgResult answer =
        Ui::msgBox(QStringLiteral("No amplifier found on Com") + QString::number(ocxTeranox1->ComUsed())
                       + QStringLiteral(".\r\nSearch amplifiers on other COMs?"),
                   MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Search other COMs?"));
    if (!self || answer != MsgResult::Yes)
        return;
    scanOtherPorts(prbAvanzamento);
}

// Tries the other ports in list order and stops at the first where the scan succeeds, leaving the
// link there. With the link on 3 and ports 1, 3 and 4 listed, it scans 1, passes over 3, scans 4,
// and returns to 3 if neither answers.
bool frmGroup::scanOtherPorts(QProgressBar *prbAvanzamento)
{
    const QPointer<frmGroup> self(this);
    // The bar may be destroyed during a long scan. Later scans then get null instead of a dangling
    // pointer.
    const QPointer<QProgressBar> bar(prbAvanzamento);
    // Kept because CommPort changes the port in use. It serves twice: to skip the port already
    // searched and to go back to it at the end.
    const qint16 before = ocxTeranox1->ComUsed();
    const QList<SerialPortEntry> ports = SerialPortList::list(1, 100);
    // Ports without a number are reported once, before the scans begin. The second loop passes
    // over them silently.
    for (const SerialPortEntry &port : ports) {
        if (port.number == 0)
            ocxTeranox1->AddLog(QStringLiteral("Serial port ") + port.devicePath
                                    + QStringLiteral(" has no COM number: name it under [SERIAL DEVICES] "
                                                     "in settings.ini"),
                                LogLevels::Errors);
    }
    for (const SerialPortEntry &listed : ports) {
        const int n = listed.number;
        if (n == 0 || n == before)
            continue;
        // The list is a moment old, and each scan takes a while: the port is
        // looked at again just before it is used.
        const SerialPortEntry port = SerialPortList::probe(n);
        if (!port.usable()) {
            // The detail may be empty, and trimmed then removes the blank that the pattern leaves
            // at the end.
            ocxTeranox1->AddLog(QStringLiteral("COM%1 (%2) skipped: %3 %4")
                                    .arg(n)
                                    .arg(port.devicePath, SerialPortList::stateText(port.state), port.detail)
                                    .trimmed(),
                                LogLevels::Errors);
            continue;
        }
        const bool opened = ocxTeranox1->CommPort(static_cast<qint16>(n));
        if (!self)
            return false;
        if (!opened)
            continue;
        const bool found = scanLink(ocxTeranox1, bar);
        if (!self)
            return false;
        if (found) {
            // The number is stored only for a port where the scan succeeded. A failed write is
            // shown to the operator but still returns true, because the link itself is working on
            // that port.
            SettingsFile settings;
            const SettingsResult written = settings.writeWholeNumber(Setting::PortNumber, n);
            if (!written)
                Ui::msgBox(QStringLiteral("The settings could not be saved in settings.ini.\r\n") + written.reason,
                           MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
            return true;
        }
    }
    // Nothing answered anywhere: the link goes back where it was, not to the
    // last port that happened to open. Before any port was chosen the link
    // was on the first.
    ocxTeranox1->CommPort(before > 0 ? before : 1);
    return false;
}

// ---- the wait window -----------------------------------------------------------

frmWaiting *frmGroup::waitingWindow() const
{
    QWidget *open = nullptr;
    return IsFormLoaded(QStringLiteral("frmWaiting"), open) ? qobject_cast<frmWaiting *>(open) : nullptr;
}

// While a wait window is open only its caption changes. The discard choice of the call that opened
// it stays in force, whatever a later call passes.
void frmGroup::ShowWaiting(const QString &strCaption, bool blnShowDiscard)
{
    Ui::setBusyCursor(false);
    if (frmWaiting *waiting = waitingWindow()) {
        waiting->lblCaption->setText(strCaption);
        return;
    }
    auto *waiting = new frmWaiting(this, ocxTeranox1);
    waiting->setShowDiscard(blnShowDiscard);
    waiting->start(strCaption);
}

// Closes every wait window, not just the one that waitingWindow would find.
void frmGroup::HideWaiting()
{
    closeAllWaitingWindows();
}
