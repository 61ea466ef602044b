// The System menu's file commands as far as the group control carries them
// (new, load, save, save as) and the two working stores of the main window.
#include "frmGroup.h"

#include "GroupAdministrator.h"
#include "Public.h"
#include "ocxTeranox.h"

#include <ProgramFolder.h>
#include <Ui.h>

#include <QPointer>

namespace {

// Shared by the load and save dialogs, so both offer the same file types.
const QString kFilter = QStringLiteral("Groups Files (*.grp);;All Files (*)");

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

} // namespace

QString frmGroup::captionWithFile(const QString &fileName) const
{
    return GetFileName(fileName, false) + QStringLiteral(" - ") + m_appName;
}

void frmGroup::showFileError(const QString &why)
{
    Ui::msgBox(QStringLiteral("An error occurred while accessing the specified file.\r\nError: ") + why,
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
}

// The list for the root holds one entry that is not a device, which is also why loading starts at
// index 1. One entry therefore means empty, and two mean a single amplifier.
bool frmGroup::IsSystemEmpty() const
{
    IdArray ids;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElement(GroupAdministrator1->FindIndex(QStringLiteral("R")), ids, last);
    return ids.size() <= 1;
}

void frmGroup::ResetStores()
{
    OpenScheduleStore();
    OpenLayoutStore();
}

// Takes both sides off line, the group control and the network control, so that they cannot
// disagree after a new or loaded system.
void frmGroup::forceGroupOffline()
{
    GroupAdministrator1->forceOffline();
    // The box's change reaches the handler of going on and off line; until
    // that exists the network control is taken off line here.
    ocxTeranox1->setOnLine(false);
}

void frmGroup::mnuNewGroup_Click()
{
    const QPointer<frmGroup> self(this);
    Ui::setBusyCursor(true);
    // A false answer ends the command before the tree, the windows and the devices are touched
    // here. ClearGroup is told whether the system holds any device.
    if (!ClearGroup(!IsSystemEmpty())) {
        Ui::setBusyCursor(false);
        return;
    }
    if (!self)
        return;
    GroupAdministrator1->Clear();
    Ui::setBusyCursor(true);
    WaitMilliseconds(1500);
    if (!self)
        return;
    Ui::setBusyCursor(false);
    // Windows go before the devices, so that no amplifier window outlives the device it shows.
    CloseAllGroupForms();
    CloseAllAmpForms();
    ocxTeranox1->RemoveAllDevice();
    if (!self)
        return;
    GroupAdministrator1->SaveGroup(QString());
    setWindowTitle(m_appName + QStringLiteral(" - (new)"));
    // Comes after the clearing steps, so that the changes they made do not count as unsaved work.
    SetAsSaved();
    Ui::setBusyCursor(false);
    ShowPlantInfo();
    ResetStores();
    forceGroupOffline();
}

void frmGroup::mnuGroupLoad_Click()
{
    const QPointer<frmGroup> self(this);
    if (m_blnDaSalvare) {
        const MsgResult answer =
            Ui::msgBox(QStringLiteral("Do you whish to save the current system configuration?"), MsgButtons::YesNo,
                       MsgIcon::Question, QStringLiteral("Save current system?"));
        if (!self)
            return;
        // The changes the operator wanted kept are not dropped for the new system.
        if (answer == MsgResult::Yes && (!GroupSave() || !self))
            return;
        SetAsSaved();
    }
    const QString name = Ui::getOpenFileName(QStringLiteral("Load"), platform::programFolder(), kFilter);
    // A cancelled dialog gives an empty name, and the present system then stays loaded.
    if (!self || name.isEmpty())
        return;
    Ui::setBusyCursor(true);
    if (GroupAdministrator1->OnLine())
        ocxTeranox1->setOnLine(false);
    if (!ClearGroup(false) || !self) {
        Ui::setBusyCursor(false);
        return;
    }
    // Done again without asking the group control, so the link is off before the tree is replaced
    // even if that control already said off line.
    ocxTeranox1->setOnLine(false);
    // The file is read before the old windows and devices are dropped. If it fails, the title and
    // the network control's device list are still those from before.
    if (!GroupAdministrator1->LoadGroup(name)) {
        Ui::setBusyCursor(false);
        QString prompt = QStringLiteral("Can't open ") + name + QStringLiteral(" file!");
        if (!GroupAdministrator1->LastFileError().isEmpty())
            prompt += QStringLiteral("\r\n") + GroupAdministrator1->LastFileError();
        Ui::msgBox(prompt, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
        return;
    }
    setWindowTitle(captionWithFile(name));
    CloseAllGroupForms();
    CloseAllAmpForms();
    // The old devices are removed first, so the network control ends up with just the ids of the
    // loaded tree.
    ocxTeranox1->RemoveAllDevice();
    if (!self)
        return;
    IdArray ids;
    QVector<QString> groups;
    qint16 last = 0;
    // Ids and group names are parallel lists. With three ids the loop adds those at 1 and 2, and
    // an id beyond the end of the names gets an empty group.
    GroupAdministrator1->GetGroupElementWithGroup(1, ids, groups, last);
    for (qsizetype n = 1; n < ids.size(); ++n) {
        const qint16 id = ids.at(n);
        ocxTeranox1->AddDevice(id);
        if (!self)
            return;
        ocxTeranox1->SetCurrentGroup(id, n < groups.size() ? groups.at(n) : QString());
    }
    // Runs once the devices are registered, so the presets meet the amplifiers of the new system.
    LoadSystemPreset();
    PointStoresAtSystemFile();
    ocxTeranox1->setEnableAutoSearch(GroupAdministrator1->EnableAutoSearch());
    // A loaded system starts off line, and the operator chooses anew how to connect.
    forceGroupOffline();
    Ui::setBusyCursor(false);
}

void frmGroup::mnuGroupSave_Click()
{
    const QPointer<frmGroup> self(this);
    if (GroupSave() && self)
        SetAsSaved();
}

void frmGroup::mnuGroupSaveAs_Click()
{
    const QPointer<frmGroup> self(this);
    if (SaveSystemAs() && self)
        SetAsSaved();
}

// Loading relies on this result to decide whether the present system may be replaced, so false
// also covers a cancelled Save As and a window that has gone.
bool frmGroup::GroupSave()
{
    if (GroupAdministrator1->Save()) {
        // The presets are appended to the file just written, so this must follow a successful
        // save.
        AppendSystemPresets();
        RenameCompanionFiles();
        return true;
    }
    // A named system that could not be written: the operator hears why and
    // may save it elsewhere.
    if (!GroupAdministrator1->FileName().isEmpty()) {
        const QPointer<frmGroup> self(this);
        showFileError(GroupAdministrator1->LastFileError());
        if (!self)
            return false;
    }
    // Reached at once by a system that has no name yet, and after the error message by one that
    // could not be written.
    return SaveSystemAs();
}

bool frmGroup::SaveSystemAs()
{
    const QPointer<frmGroup> self(this);
    const QString name = Ui::getSaveFileName(QStringLiteral("Save As"), platform::programFolder(), kFilter);
    if (!self || name.isEmpty())
        return false;
    if (!GroupAdministrator1->SaveGroup(name)) {
        showFileError(GroupAdministrator1->LastFileError());
        return false;
    }
    // The title takes the new name only once the file is written, so a failed save leaves the old
    // one showing.
    setWindowTitle(captionWithFile(name));
    AppendSystemPresets();
    // Copied here, while a plain save renames them: the originals stay with the system under its
    // former name.
    CopyCompanionFiles();
    return true;
}
