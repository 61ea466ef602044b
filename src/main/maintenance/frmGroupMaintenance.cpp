// The maintenance commands of the main window: the network statistics window,
// the firmware update and the settings sheet of an amplifier.
#include "window/frmGroup.h"

#include "GroupAdministrator.h"
#include "app/Globals.h"
#include "PresetPrint.h"
#include "frmFirmwareUpdate.h"
#include "frmNetworkStat.h"
#include "ocxTeranox.h"

#include <QPointer>

frmNetworkStat *frmGroup::networkStatWindow() const
{
    return m_frmNetworkStat;
}

frmFirmwareUpdate *frmGroup::firmwareUpdateWindow() const
{
    return m_frmFirmwareUpdate;
}

void frmGroup::mnuStat_Click()
{
    if (m_frmNetworkStat) {
        m_frmNetworkStat->show();
        m_frmNetworkStat->raise();
        m_frmNetworkStat->activateWindow();
        return;
    }
    m_frmNetworkStat = new frmNetworkStat(ocxTeranox1, this);
    m_frmNetworkStat->show();
}

void frmGroup::mnuUpdateFw_Click()
{
    // The window speaks through the network control's own protocol object:
    // no poll, discovery or queued request may come between its blocks.
    ocxTeranox1->StopTimer();
    if (!m_frmFirmwareUpdate)
        m_frmFirmwareUpdate = new frmFirmwareUpdate(this);
    m_frmFirmwareUpdate->setProtocollClass(ocxTeranox1->ProtocollClass());
    const QPointer<frmGroup> self(this);
    // Modal: the main window takes no input until it closes.
    m_frmFirmwareUpdate->exec();
    if (!self)
        return;
    ocxTeranox1->RestartTimer();
}

void frmGroup::PrintPreset(qint16 intIdDevice)
{
    try {
        PresetSheetSource source;
        ocxTeranox1->ReadStatus(intIdDevice, source.record);
        source.soloId = ocxTeranox1->getSolo();
        source.deviceName = GroupAdministrator1->GetDeviceName(intIdDevice);
        source.groupName = GroupAdministrator1->GetDeviceParent(intIdDevice);
        source.plantName = GroupAdministrator1->GetPlantInformations().strPlantName;
        if (intIdDevice >= 1 && intIdDevice <= 99) {
            source.damping[0] = DampingTable[intIdDevice][1];
            source.damping[1] = DampingTable[intIdDevice][2];
        }
        BuildPresetSheet(intIdDevice, source);
    } catch (const std::exception &e) {
        ocxTeranox1->AddLog(QStringLiteral("Errore in PrintPreset:") + QString::fromUtf8(e.what()), LogLevels::Errors);
    }
}
