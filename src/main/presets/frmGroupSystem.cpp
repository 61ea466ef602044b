// The System menu's file commands (new, load, save, save as), the system
// presets they keep in the system file, the companion files of the schedule
// and layout stores, and the PC master's check of the amplifiers whose stored
// settings the network control gives as they answer.
//
// A system file is the group control's sections followed by one preset block
// per amplifier. It is written whole in one atomic write, so a failed or
// interrupted save leaves the old file as it was; its blocks are checked
// before a load changes anything.
#include "window/frmGroup.h"

#include "GroupAdministrator.h"
#include "app/StartUp.h"
#include "PresetText.h"
#include "public/Public.h"
#include "ocxTeranox.h"

#include <ProfileIni.h>
#include <ProgramFolder.h>
#include <SafeFile.h>
#include <Ui.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

const QString kFilter = QStringLiteral("Groups Files (*.grp);;All Files (*)");

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

// The file a store or companion name stands for, its last part matched
// without regard to case against the files that exist.
QString resolved(const QString &name)
{
    return platform::ProfileIni(name).resolvedPath();
}

bool sameFile(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Moves a file over another (replacing it in one step, as rename does).
bool moveOver(const QString &from, const QString &to, QString *why)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *why = QStringLiteral("Could not move %1 to %2.").arg(from, to);
    return false;
}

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
    CloseAllGroupForms();
    CloseAllAmpForms();
    ocxTeranox1->RemoveAllDevice();
    if (!self)
        return;
    GroupAdministrator1->SaveGroup(QString());
    setWindowTitle(m_appName + QStringLiteral(" - (new)"));
    SetAsSaved();
    Ui::setBusyCursor(false);
    ShowPlantInformation(true);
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
    if (!self || name.isEmpty())
        return;
    // A file whose settings cannot all be used is refused before anything
    // of the present system changes.
    {
        QMap<qint16, QByteArray> blocks;
        QString why;
        if (QFile::exists(resolved(name)) && !ReadCheckedSystemPresets(name, blocks, &why)) {
            Ui::msgBox(QStringLiteral("Can't open ") + name + QStringLiteral(" file!\r\n") + why, MsgButtons::Ok,
                       MsgIcon::Critical, QStringLiteral("Error!"));
            return;
        }
    }
    Ui::setBusyCursor(true);
    if (GroupAdministrator1->OnLine())
        ocxTeranox1->setOnLine(false);
    if (!ClearGroup(false) || !self) {
        Ui::setBusyCursor(false);
        return;
    }
    ocxTeranox1->setOnLine(false);
    if (!GroupAdministrator1->LoadGroup(name)) {
        Ui::setBusyCursor(false);
        QString prompt = QStringLiteral("Can't open ") + name + QStringLiteral(" file!");
        if (!GroupAdministrator1->LastFileError().isEmpty())
            prompt += QStringLiteral("\r\n") + GroupAdministrator1->LastFileError();
        Ui::msgBox(prompt, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
        return;
    }
    setWindowTitle(captionWithFile(name));
    {
        // Saves of this system cut short by a kill leave copies beside it.
        // They go only from the folder this copy holds: anywhere else
        // another copy may be saving this very system.
        const QFileInfo system(resolved(name));
        platform::removeInterruptedSaves(StartUp::FolderLock(), system.path(),
                                         {system.fileName(), system.fileName() + QStringLiteral(".schd"),
                                          system.fileName() + QStringLiteral(".lyt")});
    }
    CloseAllGroupForms();
    CloseAllAmpForms();
    ocxTeranox1->RemoveAllDevice();
    if (!self)
        return;
    IdArray ids;
    QVector<QString> groups;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElementWithGroup(1, ids, groups, last);
    for (qsizetype n = 1; n < ids.size(); ++n) {
        const qint16 id = ids.at(n);
        ocxTeranox1->AddDevice(id);
        if (!self)
            return;
        ocxTeranox1->SetCurrentGroup(id, n < groups.size() ? groups.at(n) : QString());
    }
    // The groups' settings outlive a system: what a group of the new one
    // holds on its amplifiers is no state of their own.
    TellGroupHolds();
    LoadSystemPreset();
    if (!self)
        return;
    PointStoresAtSystemFile();
    ocxTeranox1->setEnableAutoSearch(GroupAdministrator1->EnableAutoSearch());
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

bool frmGroup::GroupSave()
{
    const QPointer<frmGroup> self(this);
    const QString name = GroupAdministrator1->FileName();
    if (!name.isEmpty()) {
        QString why;
        if (AppendSystemPresets(name, &why)) {
            // The system is saved; a companion that could not follow is
            // reported, and its store keeps its file until the next save.
            if (!RenameCompanionFiles(&why))
                showFileError(why);
            return true;
        }
        // A named system that could not be written: the operator hears why
        // and may save it elsewhere.
        showFileError(why);
        if (!self)
            return false;
    }
    return SaveSystemAs();
}

bool frmGroup::SaveSystemAs()
{
    const QPointer<frmGroup> self(this);
    const QString name = Ui::getSaveFileName(QStringLiteral("Save As"), platform::programFolder(), kFilter);
    if (!self || name.isEmpty())
        return false;
    QString why;
    if (!AppendSystemPresets(name, &why)) {
        showFileError(why);
        return false;
    }
    setWindowTitle(captionWithFile(name));
    if (!CopyCompanionFiles(&why))
        showFileError(why);
    return true;
}

bool frmGroup::AppendSystemPresets(const QString &fileName, QString *why)
{
    platform::BusyCursor busy;
    IdArray ids;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElement(GroupAdministrator1->FindIndex(QStringLiteral("R")), ids, last);
    QByteArray blocks;
    for (qsizetype n = 1; n < ids.size(); ++n) {
        const qint16 id = ids.at(n);
        try {
            QByteArrayList unset;
            QByteArrayList asked;
            ocxTeranox1->SavedSettingsMarks(id, unset, asked);
            asked += SavedGroupSettingsMissed(id);
            blocks += preset::SystemPresetBlock(id, preset::WithSettingsMarks(BuildPresetText(id, true), unset, asked));
        } catch (const std::exception &e) {
            *why = QStringLiteral("The settings of amplifier %1 cannot be read: %2").arg(id).arg(preset::errorText(e));
            return false;
        }
    }
    blocks += "\r\n";
    if (!GroupAdministrator1->SaveGroup(fileName, blocks)) {
        *why = GroupAdministrator1->LastFileError();
        return false;
    }
    return true;
}

bool frmGroup::CarryCompanionFiles(QString *why,
                                   const std::function<bool(const QString &from, const QString &to, QString *why)> &carry)
{
    struct Companion
    {
        clsIni &store;
        const char *extension;
    };
    bool ok = true;
    const QString system = GroupAdministrator1->FileName();
    for (const Companion &c : {Companion{m_objIni, ".schd"}, Companion{LayoutIni, ".lyt"}}) {
        const QString target = system + QLatin1String(c.extension);
        if (sameFile(target, c.store.FileName()))
            continue;
        if (!carry(resolved(c.store.FileName()), resolved(target), why)) {
            ok = false;
            continue;
        }
        c.store.setFileName(target);
    }
    return ok;
}

bool frmGroup::RenameCompanionFiles(QString *why)
{
    return CarryCompanionFiles(why, [](const QString &from, const QString &to, QString *why) {
        // A store never written is empty: there is nothing to move.
        return !QFile::exists(from) || moveOver(from, to, why);
    });
}

bool frmGroup::CopyCompanionFiles(QString *why)
{
    return CarryCompanionFiles(why, [](const QString &from, const QString &to, QString *why) {
        if (QFile::exists(from)) {
            QByteArray contents;
            QString unread;
            if (!platform::readWholeFile(from, contents, &unread)) {
                *why = QStringLiteral("Could not read %1: %2.").arg(from, unread);
                return false;
            }
            QString failure;
            if (!platform::saveFileAtomically(to, contents, &failure)) {
                *why = QStringLiteral("Could not write %1: %2").arg(to, failure);
                return false;
            }
        } else if (QFile::exists(to) && !QFile::remove(to)) {
            // An empty store: a companion left from an earlier system of the
            // same name must not come back as this one's.
            *why = QStringLiteral("Could not remove %1.").arg(to);
            return false;
        }
        return true;
    });
}

void frmGroup::PointStoresAtSystemFile()
{
    const QString system = GroupAdministrator1->FileName();
    m_objIni.setFileName(system + QStringLiteral(".schd"));
    LayoutIni.setFileName(system + QStringLiteral(".lyt"));
}

bool frmGroup::ReadCheckedSystemPresets(const QString &fileName, QMap<qint16, QByteArray> &blocks, QString *why)
{
    QByteArray contents;
    QString unread;
    if (!platform::readWholeFile(resolved(fileName), contents, &unread)) {
        *why = QStringLiteral("Could not read %1: %2.").arg(fileName, unread);
        return false;
    }
    QMap<qint16, qsizetype> offsets;
    if (!preset::ReadSystemPresetBlocks(contents, blocks, why, &offsets))
        return false;
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        QString reason;
        qsizetype where = 0;
        if (!it.value().isEmpty() && !preset::CheckPresetText(it.value(), &reason, &where)) {
            // A block read with LF line ends has as many lines as with CR LF,
            // so its line counts from where it stands in the file.
            const qsizetype line = preset::LineAt(contents, offsets.value(it.key())) + preset::LineAt(it.value(), where) - 1;
            *why = QStringLiteral("The preset of amplifier %1 cannot be used: %2 (line %3)")
                       .arg(it.key())
                       .arg(reason)
                       .arg(line);
            return false;
        }
    }
    return true;
}

void frmGroup::LoadSystemPreset()
{
    const QPointer<frmGroup> self(this);
    const QString name = GroupAdministrator1->FileName();
    QMap<qint16, QByteArray> blocks;
    QString why;
    if (name.isEmpty() || !QFile::exists(resolved(name))) {
        Ui::setBusyCursor(false);
        return;
    }
    Ui::setBusyCursor(true);
    QStringList failures;
    if (!ReadCheckedSystemPresets(name, blocks, &why))
        failures << why;
    // A file written before the marks says nothing of what a record only
    // made up: every value in it is the PC's, but for a TAVO's power, which
    // its record counts on while the amplifier is ready, no one's setting
    // (a marked file never gives it either).
    bool marked = false;
    for (const QByteArray &block : std::as_const(blocks)) {
        if (!preset::SettingsMark(block, preset::kUnsetTag).isEmpty()
            || !preset::SettingsMark(block, preset::kAskedTag).isEmpty()) {
            marked = true;
            break;
        }
    }
    IdArray ids;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElement(GroupAdministrator1->FindIndex(QStringLiteral("R")), ids, last);
    for (qsizetype n = 1; failures.isEmpty() && n < ids.size(); ++n) {
        const qint16 id = ids.at(n);
        const QByteArray block = blocks.value(id);
        if (block.isEmpty())
            continue;
        Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
        bool accepted = true;
        QString failure;
        if (!LoadPresetFromString(id, block, model, accepted, false, &failure) && !failure.isEmpty())
            failures << QStringLiteral("Amplifier %1: %2").arg(id).arg(failure);
        if (!self)
            return;
        // What the record only made up when the system was saved is not
        // given as master (no standby, full level or reset settings that
        // nobody set); what was asked is given as the amplifier answers. A
        // file without these marks gives every value as the PC's.
        QByteArrayList unset = preset::SettingsMark(block, preset::kUnsetTag);
        const QByteArrayList asked = preset::SettingsMark(block, preset::kAskedTag);
        if (!marked) {
            Amplifiers record;
            ocxTeranox1->ReadStatus(id, record);
            if (record.deviceModel && record.deviceModel->InnerModel() == Device_Model::MODEL_TAVO)
                unset << QByteArrayLiteral("Power");
        }
        ocxTeranox1->SettingsLoaded(id, unset, asked);
        // After the preset's own commands, which replace what was missed.
        GroupSettingsMissedLoaded(id, asked);
    }
    TellGroupHolds();
    Ui::setBusyCursor(false);
    if (!failures.isEmpty())
        Ui::msgBox(QStringLiteral("The settings of some amplifiers could not be loaded.\r\n") + failures.join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
}

void frmGroup::LoadSystemPresetFromRam()
{
    const QPointer<frmGroup> self(this);
    IdArray ids;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElement(GroupAdministrator1->FindIndex(QStringLiteral("R")), ids, last);
    QStringList failures;
    // Each amplifier that answers is given the PC's settings by the network
    // control once its status has filled the record, where it holds others;
    // what the record only made up is never sent. One of another model than
    // the PC keeps settings for is left alone there: its statuses are not
    // decoded, so nothing is given it.
    try {
        for (qsizetype n = 1; n < ids.size(); ++n) {
            const qint16 id = ids.at(n);
            Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
            const bool answered = ocxTeranox1->RequestDeviceModel(id, model);
            if (!self)
                return;
            if (!answered) {
                Ui::msgBox(QStringLiteral("Cannot communicate with ID %1.").arg(id), MsgButtons::Ok,
                           MsgIcon::Exclamation, QStringLiteral("Warning!"));
                if (!self)
                    return;
            }
        }
    } catch (const std::exception &e) {
        failures << preset::errorText(e);
    }
    Ui::setBusyCursor(false);
    if (!failures.isEmpty())
        Ui::msgBox(QStringLiteral("Could not overwrite amplifier presets.\r\nError: ") + failures.join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
}
