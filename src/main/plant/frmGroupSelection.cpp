// A double-click on an amplifier in the group control: its window comes to
// the front or opens; when the connected amplifier is of another model than
// the system specifies, the operator chooses between overwriting it with the
// stored settings, adding it as an amplifier of its own, or nothing.
#include "window/frmGroup.h"

#include "amp/AmpWindows.h"
#include "Amplifiers.h"
#include "GroupAdministrator.h"
#include "ModelType.h"
#include "frmMismatchAdvanced.h"
#include "ocxTeranox.h"

#include <OpenWindows.h>
#include <Ui.h>

#include <QLabel>
#include <QPointer>

#include <exception>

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
            if (moved) {
                // The item under the old id, still in its group, now stands
                // for the connected amplifier.
                ocxTeranox1->AddDevice(oldId, connected);
                if (self)
                    TellAmplifierGroup(oldId);
                if (self)
                    NoteJoinedGroups(oldId);
            } else {
                warn(QStringLiteral("You have too many previously mismatched devices at the moment.\r\n")
                     + QStringLiteral("Remove previously mismatched devices and try again."));
            }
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
    // The opener tells the network control that a window watches the device.
    Ui::setBusyCursor(true);
    ampwindows::OpenAmpWindow(intIdDevice, record);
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
    QByteArray text;
    try {
        text = BuildPresetText(id);
    } catch (const std::exception &) {
        // A record without its model has no preset text to give.
    }
    if (!self)
        return;
    if (!text.isEmpty()) {
        Real_Device_Model presetModel = Real_Device_Model::REAL_MODEL_UNKNOWN;
        bool operatorAccepted = false;
        LoadPresetFromString(id, text, presetModel, operatorAccepted, !blnHasDsp);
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
    // The placeholder item comes first: the record moved under its id then
    // reports itself (with the id it was configured under) to an item that
    // is there to show it.
    GroupAdministrator1->NewAmp(ghost, name, false, false, true, false, udtAmp.uiDeviceModel->Channels(),
                                udtAmp.uiDeviceModel->Description());
    if (!self)
        return false;
    ocxTeranox1->ChangeIdDevice(oldId, ghost, true);
    if (!self)
        return false;
    // The record moved to the placeholder takes the place of its item, in the root.
    TellAmplifierGroup(ghost);
    CloseAmplifierWindowsOf(oldId);
    return true;
}
