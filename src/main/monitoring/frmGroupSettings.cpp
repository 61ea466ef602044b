// The main window's monitoring settings in settings.ini: read at load, written
// back whenever they change, the learned loads saved when the program closes.
#include "window/frmGroup.h"

#include "app/Globals.h"
#include "public/Public.h"
#include "app/SettingsFile.h"
#include "ocxTeranox.h"

#include <Ui.h>

namespace {

// Loads a channel has not measured or learned: nothing to keep.
bool isLoadValue(double ohms)
{
    const float value = static_cast<float>(ohms);
    return value != 655.35f && value != 655.34f;
}

void reportWriteFailure(const SettingsResult &result)
{
    platform::Ui::msgBox(QStringLiteral("The settings could not be saved in settings.ini.\r\n") + result.reason,
                         platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("Error!"));
}

} // namespace

void frmGroup::ReadSettings()
{
    Monitoring = ReadMonitoringSettings(SettingsFile());
    ocxTeranox1->setUseSocket(Monitoring.UseSocket);
    // The level is applied as SetLogLevel does; the settings are then written
    // once, so that every key exists after the first start.
    SetLogChecks(Monitoring.LogLevel);
    ocxTeranox1->setLogLevel(Monitoring.LogLevel);
    WriteSettings();
    LayoutIni = clsIni();
    OpenLayoutStore();
}

bool frmGroup::WriteSettings()
{
    SettingsFile file;
    file.beginBatch();
    WriteSettings(file);
    const SettingsResult result = file.commitBatch();
    if (!result)
        reportWriteFailure(result);
    return result.ok;
}

void frmGroup::WriteSettings(SettingsFile &file)
{
    Monitoring.UseSocket = ocxTeranox1->UseSocket();
    WriteMonitoringSettings(file, Monitoring);
    ocxTeranox1->setZ_AVERAGE_TIME(LearningTimeSeconds(Monitoring.LearningTime));
    applyAlarmSwitches();
}

void frmGroup::SetLogLevel(qint16 level)
{
    Monitoring.LogLevel = level;
    SetLogChecks(level);
    ocxTeranox1->setLogLevel(level);
    WriteSettings();
}

bool frmGroup::SaveLoadSettings()
{
    SettingsFile file;
    file.beginBatch();
    for (qint16 id = 1; id <= 99; ++id) {
        Amplifiers record;
        ocxTeranox1->ReadStatus(id, record);
        if (record.intIdDevice != id)
            continue;
        for (int channel = 1; channel <= 2; ++channel) {
            const double ohms = record.dblZOut[channel - 1];
            if (isLoadValue(ohms))
                WriteLoadAverage(file, id, channel, ohms);
        }
    }
    const SettingsResult result = file.commitBatch();
    if (!result)
        reportWriteFailure(result);
    return result.ok;
}
