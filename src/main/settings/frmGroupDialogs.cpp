// The main window's settings dialogs (preferences, user manager), what the
// preferences ask of it (the parallel-port assignment of the plant tree) and
// the SMS sender that the preferences' test button and the fault SMS use.
#include "window/frmGroup.h"

#include "app/Globals.h"
#include "GroupAdministrator.h"
#include "public/Public.h"
#include "app/SettingsFile.h"
#include "app/UserStore.h"
#include "ctlGSM.h"
#include "app/frmGeneralText.h"
#include "frmPreferences.h"
#include "frmUsers.h"
#include "ocxTeranox.h"

#include <Wait.h>

#include <QPlainTextEdit>
#include <QPointer>

namespace {

// Between the two SMS receivers.
constexpr qint64 kSecondSmsDelayMs = 5000;

template <typename Window>
Window *openWindow(const QString &name)
{
    QWidget *form = nullptr;
    IsFormLoaded(name, form);
    return qobject_cast<Window *>(form);
}

void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void frmGroup::mnuPreferences_Click()
{
    ocxTeranox1->setTimerEnable(false);
    const QPointer<frmGroup> self(this);
    platform::processPendingEvents();
    if (!self)
        return;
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
    for (qint16 id = SettingsFile::FirstDeviceId; id <= SettingsFile::LastDeviceId; ++id)
        GroupAdministrator1->EnableParallelOnItem(id, Monitoring.ParallelPortAmp[id] && Monitoring.UseParallel);
    GroupAdministrator1->RefreshList();
}

std::array<QString, 2> frmGroup::smsReceiverNumbers()
{
    const SettingsFile file;
    return {file.readText(Setting::SmsReceiverNumber1), file.readText(Setting::SmsReceiverNumber2)};
}

bool frmGroup::SendSMS(QString &message)
{
    const SmsOutcome outcome = sendSmsTo(message, smsReceiverNumbers());
    return outcome.modemStarted && outcome.missed.isEmpty();
}

frmGroup::SmsOutcome frmGroup::sendSmsTo(QString &message, const std::array<QString, 2> &numbers)
{
    SmsOutcome outcome;
    const QPointer<frmGroup> self(this);
    const QPointer<ctlGSM> gsm(ctlGSM1);
    // The control answers "no answer" at once while another exchange (the
    // preferences' level query, say) holds the modem, and this call then runs
    // inside that exchange's wait, so waiting here would never see it end:
    // nothing is sent, and the caller tries again later.
    if (gsm->exchangeInProgress()) {
        logError("SendSMS", QStringLiteral("GSM modem busy with another exchange; SMS not sent"));
        return outcome;
    }
    outcome.tried = true;
    for (const QString &number : numbers)
        if (!number.isEmpty())
            outcome.missed.append(number);
    gsm->setIniFile(SettingsFile::defaultPath());
    const bool started = gsm->openPort() == 0;
    if (!self || !gsm)
        return outcome;
    const QPointer<frmGeneralText> report = frmGeneralText::communicationReport(this);
    if (!started) {
        // A half-started modem must not keep the port.
        gsm->closePort();
        report->setWindowTitle(QStringLiteral("Communication Report"));
        report->setAutoCloseDelay(120);
        report->setAutoClose(true);
        report->show();
        report->append(QStringLiteral("\nCan not initialize GSM Modem."));
        logError("SendSMS", QStringLiteral("Can not initialize GSM Modem."));
        return outcome;
    }
    outcome.modemStarted = true;
    outcome.missed.clear();
    if (message.isEmpty()) {
        const PlantInfo plant = GroupAdministrator1->GetPlantInformations();
        message = QStringLiteral("Plant '") + plant.strPlantName
                  + QStringLiteral("' have problems. Please, contact plant administrator: ") + plant.strAdminName
                  + QLatin1Char(' ') + plant.strAdminLastName + QStringLiteral(". Tel: ") + plant.strAdminTelephone;
    }
    const auto sendTo = [&](const QString &number) {
        if (number.isEmpty())
            return;
        const QString text = message;
        if (gsm->sendSms(number, text)) {
            outcome.reached.append(number);
            if (self && report)
                report->append(QStringLiteral("\n\nSMS sent to number: ") + number);
            return;
        }
        outcome.missed.append(number);
        if (self)
            logError("SendSMS", QStringLiteral("SMS not sent to number: ") + number);
    };
    sendTo(numbers[0]);
    if (!self || !gsm)
        return outcome;
    platform::waitMs(kSecondSmsDelayMs);
    if (!self || !gsm)
        return outcome;
    sendTo(numbers[1]);
    if (!self || !gsm)
        return outcome;
    gsm->closePort();
    return outcome;
}
