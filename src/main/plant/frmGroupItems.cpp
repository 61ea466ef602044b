// The main window's commands that build the plant by hand: adding groups and
// amplifiers, editing and deleting the selected item, the plant information,
// and finding and closing the windows of an amplifier.
#include "window/frmGroup.h"

#include "amp/AmpInterf.h"
#include "Amplifiers.h"
#include "GroupAdministrator.h"
#include "ModelType.h"
#include "public/Public.h"
#include "frmEdit.h"
#include "frmNewDev.h"
#include "frmNewfol.h"
#include "frmPlantInfo.h"
#include "ocxTeranox.h"

#include <OpenWindows.h>
#include <Ui.h>

#include <QLineEdit>
#include <QPointer>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

qint16 frmGroup::AmplifierWindowId(const QWidget *window)
{
    if (!window)
        return 0;
    // The amplifier windows carry their device in the amplifier-window
    // interface, which Qt's meta-object system does not see.
    if (const auto *amplifier = dynamic_cast<const AmpInterf *>(window))
        return amplifier->AmpInterf_IdDevice();
    // The window's own member when it has one, else the tag its opener gave it.
    if (window->metaObject()->indexOfMethod("AmpInterf_IdDevice()") >= 0) {
        qint16 id = 0;
        QMetaObject::invokeMethod(const_cast<QWidget *>(window), "AmpInterf_IdDevice", Qt::DirectConnection,
                                  Q_RETURN_ARG(qint16, id));
        return id;
    }
    const QVariant tag = window->property("AmpInterf_IdDevice");
    return tag.isValid() ? static_cast<qint16>(tag.toInt()) : 0;
}

void frmGroup::CloseAmplifierWindowsOf(qint16 intIdDevice)
{
    const QList<QWidget *> open = platform::OpenWindows::list();
    for (const QPointer<QWidget> window : open) {
        if (window && window->objectName().startsWith(QLatin1String("frmAmp"))
            && AmplifierWindowId(window) == intIdDevice)
            unloadWindow(window);
    }
}

std::function<void(QDialog *)> &frmGroup::modalRunner()
{
    static std::function<void(QDialog *)> runner = [](QDialog *dialog) {
        // Nobody can answer: the dialog's default answer is Cancel.
        if (platform::Ui::noPersonToAnswer())
            dialog->reject();
        else
            dialog->exec();
    };
    return runner;
}

void frmGroup::ShowPlantInformation(bool modal)
{
    QWidget *open = nullptr;
    if (IsFormLoaded(QStringLiteral("frmPlantInfo"), open) && open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dialog = new frmPlantInfo(this);
    if (modal) {
        // The dialog may be unloaded while it runs (an alarm closes it first).
        const QPointer<frmPlantInfo> alive(dialog);
        modalRunner()(dialog);
        delete alive.data();
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();
    dialog->txtPlantName->setFocus();
}

void frmGroup::mnuAddGroup_Click()
{
    if (GroupAdministrator1->ViewingModeAll()) {
        Ui::msgBox(QStringLiteral("You cannot add groups when tree view is in 'All' mode.\r\n")
                       + QStringLiteral("Switch to 'Structure' mode to add a group to the system."),
                   MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Information"));
        return;
    }
    const QPointer<frmGroup> self(this);
    const QPointer<frmNewfol> dialog = new frmNewfol(GroupAdministrator1, this);
    dialog->exec();
    const QString name = dialog ? dialog->strDevName : QString();
    delete dialog.data();
    if (!self || name.isEmpty())
        return;
    GroupAdministrator1->NewFolder(name);
    SetAsToSave();
}

frmNewDev *frmGroup::newDeviceDialog() const
{
    return m_frmNewDev.data();
}

void frmGroup::mnuAddDevice_Click()
{
    // One add-amplifier dialog: a second request brings it forward.
    if (!m_frmNewDev)
        m_frmNewDev = new frmNewDev(this);
    m_frmNewDev->show();
    m_frmNewDev->raise();
    m_frmNewDev->activateWindow();
}

void frmGroup::mnuEdit_Click()
{
    const QString key = GroupAdministrator1->GetSelectedKey();
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    if (kind == QLatin1Char('R')) {
        ShowPlantInformation(false);
        SetAsToSave();
        return;
    }
    if (kind != QLatin1Char('A') && kind != QLatin1Char('G'))
        return;
    const QPointer<frmGroup> self(this);
    const QPointer<frmEdit> dialog = new frmEdit(this);
    if (kind == QLatin1Char('A')) {
        Amplifiers record;
        ocxTeranox1->ReadStatus(static_cast<qint16>(key.mid(1).toInt()), record);
        if (!self || !dialog)
            return;
        // A device the network control does not hold has no model to go by:
        // the boxes stay, showing what the plant stores.
        bool bridging = true;
        if (record.deviceModel)
            bridging = !record.deviceModel->AmIRSeries()
                       && record.deviceModel->ID() != Real_Device_Model::REAL_MODEL_TAVO;
        dialog->ShowBridging(bridging);
    }
    dialog->exec();
    const bool changed = dialog && dialog->changedPlant();
    delete dialog.data();
    // Only what the dialog changed marks the system: a cancelled or
    // unchanged edit leaves it as it was.
    if (self && changed)
        SetAsToSave();
}

void frmGroup::mnuDelete_Click()
{
    const bool group = GroupAdministrator1->blnGroupSelected;
    const QString name = GroupAdministrator1->GetSelectedName();
    if (name.isEmpty())
        return;
    if (GroupAdministrator1->GetSelectedKey() == QLatin1String("R")) {
        Ui::msgBox(QStringLiteral("Is not possible to delete the system root"), MsgButtons::Ok, MsgIcon::None,
                   QStringLiteral("Warning"));
        return;
    }
    const QPointer<frmGroup> self(this);
    Ui::setBusyCursor(true);
    QString prompt = QStringLiteral("Are you sure to delete '") + name + QStringLiteral("'?");
    if (group)
        prompt += QStringLiteral("\r\nAll the amplifiers of this group will be deleted");
    const MsgResult answer = Ui::msgBox(prompt, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Delete group?"));
    if (!self)
        return;
    if (answer == MsgResult::Yes) {
        IdArray ids;
        qint16 last = 0;
        GroupAdministrator1->GetGroupElementByName(name, ids, last);
        const QStringList groups = group ? GroupAndSubGroups(GroupAdministrator1->GetSelectedKey()) : QStringList();
        for (qsizetype n = 1; n < ids.size(); ++n) {
            const qint16 id = ids.at(n);
            CloseAmplifierWindowsOf(id);
            ocxTeranox1->RemoveDevice(id);
            if (!self)
                return;
        }
        GroupAdministrator1->Delete();
        DropGroupSettings(groups);
        if (!self)
            return;
        SetAsToSave();
    }
    Ui::setBusyCursor(false);
}
