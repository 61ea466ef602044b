// The main window's settings dialogs (preferences, user manager), what the
// preferences ask of it (the parallel-port assignment of the plant tree) and
// the SMS sender that the preferences' test button and the fault SMS use.
#include "frmGroup.h"

#include "Globals.h"
#include "GroupAdministrator.h"
#include "Public.h"
#include "SettingsFile.h"
#include "UserStore.h"
#include "ctlGSM.h"
#include "frmGeneralText.h"
#include "frmPreferences.h"
#include "frmUsers.h"
#include "ocxTeranox.h"

#include <Wait.h>

#include <QPlainTextEdit>
#include <QPointer>

namespace {

// Between the two SMS receivers.
constexpr qint64 kSecondSmsDelayMs = 5000;

// The pointer starts as null and qobject_cast passes null through, so a window that is not loaded,
// or is of another class, comes back as null. Callers take null to mean that they must make one.
template <typename Window>
Window *openWindow(const QString &name)
{
    QWidget *form = nullptr;
    IsFormLoaded(name, form);
    return qobject_cast<Window *>(form);
}

// Showing a window that is already visible does not bring it forward, so a reused window also has
// to be raised and activated.
void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The communication report: the one that is open, or a new one, not shown.
frmGeneralText *communicationReport(QWidget *owner)
{
    if (frmGeneralText *report = openWindow<frmGeneralText>(QStringLiteral("frmGeneralText")))
        return report;
    return new frmGeneralText(owner);
}

// Reads the whole text back and sets it again with the addition at its end. No line break is added
// here, so callers begin their text with one.
void appendReport(frmGeneralText *report, const QString &text)
{
    report->txt->setPlainText(report->txt->toPlainText() + text);
}

} // namespace

void frmGroup::mnuPreferences_Click()
{
    ocxTeranox1->setTimerEnable(false);
    const QPointer<frmGroup> self(this);
    // The queued events run with the timer already off. Any of them may close this window, hence
    // the guard taken before and tested after.
    platform::processPendingEvents();
    if (!self)
        return;
    // Looked up only after the events have run, since one of them may have opened or closed the
    // window.
    frmPreferences *preferences = openWindow<frmPreferences>(QStringLiteral("frmPreferences"));
    if (!preferences)
        preferences = new frmPreferences(this);
    bringUp(preferences);
}

void frmGroup::mnuUserManager_Click()
{
    frmUsers *users = openWindow<frmUsers>(QStringLiteral("frmUsers"));
    if (!users)
        users = new frmUsers(UserStore::programStore(), this);
    bringUp(users);
}

void frmGroup::UpdateParallelSettings()
{
    // Both ends of the id range are included. An amplifier is enabled only when its own flag and
    // the general switch are both set, so with UseParallel off every id in the range is told
    // false. The list is refreshed once, after the last id.
    for (qint16 id = SettingsFile::FirstDeviceId; id <= SettingsFile::LastDeviceId; ++id)
        GroupAdministrator1->EnableParallelOnItem(id, Monitoring.ParallelPortAmp[id] && Monitoring.UseParallel);
    GroupAdministrator1->RefreshList();
}

// The message is passed by reference: an empty one is filled with the default plant text, which
// the caller then sees too. The settings path is given to the modem control before the port is
// opened.
void frmGroup::SendSMS(QString &message)
{
    const QPointer<frmGroup> self(this);
    ctlGSM1->setIniFile(SettingsFile::defaultPath());
    const qint16 started = ctlGSM1->openPort();
    if (!self)
        return;
    const QPointer<frmGeneralText> report = communicationReport(this);
    // Zero means that the port is open. Any other value ends the call here, with a report that
    // closes by itself.
    if (started != 0) {
        report->setWindowTitle(QStringLiteral("Communication Report"));
        report->setAutoCloseDelay(120);
        report->setAutoClose(true);
        report->show();
        appendReport(report, QStringLiteral("\nCan not initialize GSM Modem."));
        return;
    }
    if (message.isEmpty()) {
        const PlantInfo plant = GroupAdministrator1->GetPlantInformations();
        message = QStringLiteral("Plant '") + plant.strPlantName
                  + QStringLiteral("' have problems. Please, contact plant administrator: ") + plant.strAdminName
                  + QLatin1Char(' ') + plant.strAdminLastName + QStringLiteral(". Tel: ") + plant.strAdminTelephone;
    }
    // An empty number is skipped, so either receiver may be left unset. Window and report are
    // tested again after the send, as both may have gone by then.
    const auto sendTo = [&](const QString &number) {
        if (number.isEmpty())
            return;
        ctlGSM1->sendSms(number, message);
        if (self && report)
            appendReport(report, QStringLiteral("\n\nSMS sent to number: ") + number);
    };
    const SettingsFile file;
    sendTo(file.readText(Setting::SmsReceiverNumber1));
    if (!self)
        return;
    // Read before the pause, so the second receiver is settled before other events can run.
    const QString second = file.readText(Setting::SmsReceiverNumber2);
    platform::waitMs(kSecondSmsDelayMs);
    if (!self)
        return;
    sendTo(second);
    if (!self)
        return;
    ctlGSM1->closePort();
}
