// A double-click on an amplifier in the group control: its window comes to
// the front or opens; when the connected amplifier is of another model than
// the system specifies, the operator chooses between overwriting it with the
// stored settings, adding it as an amplifier of its own, or nothing.
#include "window/frmGroup.h"

#include "Amplifiers.h"
#include "GroupAdministrator.h"
#include "ModelType.h"
#include "frmMismatchAdvanced.h"
#include "ocxTeranox.h"

#include <OpenWindows.h>
#include <Ui.h>

#include <QLabel>
#include <QPointer>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

namespace {

constexpr int kMaxAmplifierWindows = 16;

void warn(const QString &text)
{
    Ui::msgBox(text, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
}

} // namespace

void frmGroup::GroupAdministrator1_AmpSelected(qint16 intIdDevice)
{
    if (m_blnSelectionGuard) {
        warn(QStringLiteral("You must wait for the operation to complete properly."));
        return;
    }
    int count = 0;
    for (QWidget *window : platform::OpenWindows::list()) {
        if (!window->objectName().startsWith(QLatin1String("frmAmp")))
            continue;
        if (AmplifierWindowId(window) == intIdDevice) {
            window->raise();
            window->activateWindow();
            return;
        }
        ++count;
    }
    if (count >= kMaxAmplifierWindows) {
        warn(QStringLiteral("Maximum number of opened windows exceeded!\r\nPlease close some windows and retry."));
        return;
    }
    const QPointer<frmGroup> self(this);
    Amplifiers record;
    ocxTeranox1->ReadStatus(intIdDevice, record);
    if (!self)
        return;
    // An id the network control does not hold comes back as a record without
    // models: there is nothing to compare or to show.
    if (!record.deviceModel || !record.uiDeviceModel) {
        warn(QStringLiteral("The model of this amplifier is unknown.\r\nNo more informations are available."));
        return;
    }
    if (!record.deviceModel->IsEqual(*record.uiDeviceModel)) {
        QStringList warnings;
        record.deviceModel->GetMismatchWarnings(*record.uiDeviceModel, warnings);
        while (warnings.size() < 4)
            warnings.append(QString());
        const QPointer<frmMismatchAdvanced> dialog = new frmMismatchAdvanced(this);
        dialog->setDeviceModel(record.deviceModel->Description());
        dialog->setUiDeviceModel(record.uiDeviceModel->Description());
        dialog->setCanOverwrite(record.deviceModel->CanBeOverwrittenBy(*record.uiDeviceModel));
        dialog->setWindowTitle(warnings.at(3));
        for (int i = 0; i < 3; ++i)
            dialog->Label[4 + i]->setText(warnings.at(i));
        dialog->exec();
        const qint16 action = dialog ? dialog->Action() : 0;
        delete dialog.data();
        if (!self)
            return;

        ocxTeranox1->PauseTimer();
        m_blnSelectionGuard = true;
        if (action == 1) {
            const qint16 oldId = record.intIdDevice;
            const Real_Device_Model connected = record.deviceModel->ID();
            const bool moved = ResolveGhostDevice(record);
            if (!self)
                return;
            if (moved)
                ocxTeranox1->AddDevice(oldId, connected);
            else
                warn(QStringLiteral("You have too many previously mismatched devices at the moment.\r\n")
                     + QStringLiteral("Remove previously mismatched devices and try again."));
        } else if (action == 2) {
            OverwriteRemoteSettings(record, *record.deviceModel, record.uiDeviceModel->HasDSP());
        }
        if (!self)
            return;
        m_blnSelectionGuard = false;
        ocxTeranox1->ResumeTimer();
        return;
    }
    if (record.deviceModel->InnerModel() == Device_Model::MODEL_UNKNOWN) {
        warn(QStringLiteral("The model of this amplifier is unknown.\r\nNo more informations are available."));
        return;
    }
    if (!neighbours.openAmplifierWindow)
        return;
    // The opener tells the network control that a window watches the device.
    Ui::setBusyCursor(true);
    neighbours.openAmplifierWindow(intIdDevice, record);
    if (!self)
        return;
    Ui::setBusyCursor(false);
}

void frmGroup::OverwriteRemoteSettings(const Amplifiers &udtAmp, const ModelType &model, bool blnHasDsp)
{
    const QPointer<frmGroup> self(this);
    const qint16 id = udtAmp.intIdDevice;
    ocxTeranox1->SetDeviceModel(id, model.ID());
    if (!self)
        return;
    const QByteArray text = neighbours.BuildPresetText ? neighbours.BuildPresetText(id) : QByteArray();
    if (!self)
        return;
    if (!text.isEmpty()) {
        if (neighbours.LoadPresetFromString)
            neighbours.LoadPresetFromString(id, text, !blnHasDsp);
    } else {
        warn(QStringLiteral("Could not overwrite remote settings with parameters settings."));
    }
    if (self)
        GroupAdministrator1->SetMismatch(id, false);
}

bool frmGroup::ResolveGhostDevice(Amplifiers &udtAmp)
{
    qint16 ghost = 0;
    if (!ocxTeranox1->blnFindAvailableGhostID(udtAmp.intIdDevice, ghost))
        return false;
    const QPointer<frmGroup> self(this);
    const qint16 oldId = udtAmp.intIdDevice;
    const Real_Device_Model specified = udtAmp.uiDeviceModel->ID();
    udtAmp.deviceModel.edit().InitializeByRealModel(specified);
    ocxTeranox1->SetDeviceModel(oldId, specified);
    if (!self)
        return false;
    const QString name = GroupAdministrator1->GetDeviceName(oldId);
    GroupAdministrator1->ChangeNameAmp(oldId, name + QLatin1Char('*'));
    GroupAdministrator1->SetMismatch(oldId, false);
    // The device moves to the placeholder before the plant gets its item:
    // the new item registers its id with the network control, which would
    // then refuse to move a second record under that id.
    ocxTeranox1->ChangeIdDevice(oldId, ghost, true);
    if (!self)
        return false;
    GroupAdministrator1->NewAmp(ghost, name, false, false, true, false, udtAmp.uiDeviceModel->Channels(),
                                udtAmp.uiDeviceModel->Description());
    if (!self)
        return false;
    CloseAmplifierWindowsOf(oldId);
    return true;
}
