// The group panels and the table of group settings behind them.
#include "frmGroup.h"
#include "frmGroupDetails.h"

#include "OpenWindows.h"
#include "public/Public.h"
#include "Ui.h"

#include <GroupAdministrator.h>
#include <PlantStructure.h>
#include <ocxTeranox.h>

#include <QSet>

#include <algorithm>

namespace {

constexpr int kChannelsOfGroupMute = 6;

// The names a saved system gives what an amplifier missed of its groups'
// settings, beside the rows of its own (a channel's mute or its release
// followed by the channel, the standby or its release, the attenuation).
// A reader that knows them not passes them over.
constexpr char kGroupMute[] = "GroupMute";
constexpr char kGroupUnmute[] = "GroupUnmute";
constexpr char kGroupStandby[] = "GroupStandby";
constexpr char kGroupOn[] = "GroupOn";
constexpr char kGroupVolume[] = "GroupVolume";

} // namespace

void frmGroup::ResetGroupSettings()
{
    m_groupSettings = {GroupSettings{}};
}

qint16 frmGroup::FindGroupSettings(const QString &name) const
{
    for (qint16 i = 1; i < m_groupSettings.size(); ++i) {
        if (m_groupSettings.at(i).GroupName == name)
            return i;
    }
    return 0;
}

qint16 frmGroup::AddGroupSettings(const QString &name)
{
    GroupSettings record;
    record.GroupName = name;
    m_groupSettings.append(record);
    return qint16(m_groupSettings.size() - 1);
}

void frmGroup::ClearGroupSettings(const QString &name, qint16 intKeepIndex)
{
    for (qint16 i = 1; i < m_groupSettings.size(); ++i) {
        if (i != intKeepIndex && m_groupSettings.at(i).GroupName == name)
            m_groupSettings[i] = GroupSettings{};
    }
}

const frmGroup::GroupSettings *frmGroup::groupSettings(qint16 index) const
{
    if (index < 1 || index >= m_groupSettings.size())
        return nullptr;
    return &m_groupSettings.at(index);
}

frmGroupDetails *frmGroup::FindGroupDetailsForm(const QString &name) const
{
    for (QWidget *w : platform::OpenWindows::list()) {
        if (w->objectName() != QLatin1String("frmGroupDetails"))
            continue;
        auto *panel = qobject_cast<frmGroupDetails *>(w);
        if (panel && panel->GroupName() == name)
            return panel;
    }
    return nullptr;
}

void frmGroup::CloseGroupDetailsForm(const QString &name)
{
    if (frmGroupDetails *panel = FindGroupDetailsForm(name))
        panel->close();
}

void frmGroup::CloseAllGroupForms()
{
    for (;;) {
        QWidget *found = nullptr;
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w->objectName().startsWith(QLatin1String("frmGroupDetails"))) {
                found = w;
                break;
            }
        }
        if (!found)
            return;
        // A panel that refused to close would keep this walk going for ever.
        if (!found->close())
            platform::OpenWindows::remove(found);
    }
}

void frmGroup::ShowGroupDetails(const QString &strGroupName)
{
    if (frmGroupDetails *open = FindGroupDetailsForm(strGroupName)) {
        open->show();
        open->raise();
        return;
    }
    qint16 idx = FindGroupSettings(strGroupName);
    if (idx < 1)
        idx = AddGroupSettings(strGroupName);
    const GroupSettings record = m_groupSettings.at(idx);
    QPointer<frmGroupDetails> panel = new frmGroupDetails(this);
    panel->setArrayIndex(idx);
    panel->setGroupName(strGroupName);
    panel->setEnableGroupFunction(record.EnableGroupFunction);
    panel->setMute(record.Mute);
    panel->setStandby(!record.SwitchedOn);
    panel->setOutputAttenuation(record.OutputAttenuation);
    panel->setExpanded(record.Expanded);
    // Laying the panel out runs the event loop.
    if (!panel)
        return;
    PlaceForm(panel, idx, 0);
    panel->show();
}

void frmGroup::forEachGroupAmplifier(qint16 intIndex, const std::function<void(qint16 id)> &send)
{
    IdArray ids;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElementByName(m_groupSettings.at(intIndex).GroupName, ids, last);
    platform::Ui::setBusyCursor(true);
    // Each command waits for its reply (the event loop runs): the id list is a
    // copy, and the window and its control are looked at again every time.
    QPointer<frmGroup> self(this);
    for (qint16 i = 1; i < ids.size(); ++i) {
        if (!self || !ocxTeranox1)
            break;
        send(ids.at(i));
    }
    if (self)
        AlignFormAmps();
    platform::Ui::setBusyCursor(false);
}

void frmGroup::SetGroupSettingsEnable(qint16 intIndex, bool blnValue)
{
    if (intIndex < 1 || intIndex >= m_groupSettings.size())
        return;
    GroupSettings &record = m_groupSettings[intIndex];
    const bool turningOn = blnValue && !record.EnableGroupFunction;
    record.EnableGroupFunction = blnValue;
    if (!turningOn)
        return;
    // Copies: the sends below run the event loop, in which the panel may
    // change the record again.
    const GroupSettings values = record;
    // "Original device settings will be aligned to the group settings": an
    // amplifier this switches on or unmutes is on and unmuted by its own
    // state too, whatever its own commands or a system file left there.
    SetGroupSettingsOutputAttenuation(intIndex, values.OutputAttenuation);
    ApplyGroupMute(intIndex, values.Mute, true);
    ApplyGroupPower(intIndex, values.SwitchedOn, true);
}

void frmGroup::SetGroupSettingsMute(qint16 intIndex, bool blnMute)
{
    ApplyGroupMute(intIndex, blnMute, false);
}

void frmGroup::SetGroupSettingsSBy(qint16 intIndex, bool blnSBy)
{
    ApplyGroupPower(intIndex, blnSBy, false);
}

void frmGroup::ApplyGroupMute(qint16 intIndex, bool blnMute, bool blnAlign)
{
    if (intIndex < 1 || intIndex >= m_groupSettings.size())
        return;
    m_groupSettings[intIndex].Mute = blnMute;
    if (!m_groupSettings.at(intIndex).EnableGroupFunction)
        return;
    // The mute holds from before it goes out, so that no status that shows
    // it passes for an amplifier's own; a release ends once it has gone out.
    if (blnMute) {
        m_groupSettings[intIndex].MuteHeld = true;
        TellGroupHolds();
    }
    // Where another group holds the mute, this one neither lifts it nor
    // sends it again.
    const QSet<qint16> others = HeldByGroups(intIndex).muted;
    const QPointer<frmGroup> self(this);
    // While the release goes out, the amplifiers released first answer and
    // are given what they missed: the hold still standing must not cancel a
    // release one of them missed again.
    if (!blnMute)
        ++m_groupSettings[intIndex].MuteReleases;
    forEachGroupAmplifier(intIndex, [this, blnMute, blnAlign, &others](qint16 id) {
        if (others.contains(id))
            return;
        for (qint16 channel = 1; channel <= kChannelsOfGroupMute && ocxTeranox1; ++channel)
            ocxTeranox1->SetMute(id, channel, blnMute, true, false, blnAlign);
    });
    if (!self || intIndex >= m_groupSettings.size())
        return;
    if (!blnMute && m_groupSettings.at(intIndex).MuteReleases > 0)
        --m_groupSettings[intIndex].MuteReleases;
    // Not when the panel muted the group again meanwhile.
    if (!blnMute && !m_groupSettings.at(intIndex).Mute) {
        m_groupSettings[intIndex].MuteHeld = false;
        TellGroupHolds();
    }
}

void frmGroup::ApplyGroupPower(qint16 intIndex, bool blnSBy, bool blnAlign)
{
    if (intIndex < 1 || intIndex >= m_groupSettings.size())
        return;
    m_groupSettings[intIndex].SwitchedOn = blnSBy;
    if (!m_groupSettings.at(intIndex).EnableGroupFunction)
        return;
    if (!blnSBy) {
        m_groupSettings[intIndex].StandbyHeld = true;
        TellGroupHolds();
    }
    const QSet<qint16> others = HeldByGroups(intIndex).standby;
    const QPointer<frmGroup> self(this);
    if (blnSBy)
        ++m_groupSettings[intIndex].StandbyReleases;
    forEachGroupAmplifier(intIndex, [this, blnSBy, blnAlign, &others](qint16 id) {
        if (!others.contains(id))
            ocxTeranox1->SetOnOff(id, blnSBy, true, false, blnAlign);
    });
    if (!self || intIndex >= m_groupSettings.size())
        return;
    if (blnSBy && m_groupSettings.at(intIndex).StandbyReleases > 0)
        --m_groupSettings[intIndex].StandbyReleases;
    if (blnSBy && m_groupSettings.at(intIndex).SwitchedOn) {
        m_groupSettings[intIndex].StandbyHeld = false;
        TellGroupHolds();
    }
}

void frmGroup::SetGroupSettingsOutputAttenuation(qint16 intIndex, qint16 intValue)
{
    if (intIndex < 1 || intIndex >= m_groupSettings.size())
        return;
    m_groupSettings[intIndex].OutputAttenuation = intValue;
    if (!m_groupSettings.at(intIndex).EnableGroupFunction)
        return;
    forEachGroupAmplifier(intIndex, [this, intValue](qint16 id) {
        ocxTeranox1->SetVolumes(id, intValue, intValue, intValue, intValue, intValue, intValue, true);
    });
}

void frmGroup::SetGroupSettingsExpanded(qint16 intIndex, bool blnExpanded)
{
    if (intIndex >= 1 && intIndex < m_groupSettings.size())
        m_groupSettings[intIndex].Expanded = blnExpanded;
    platform::Ui::setBusyCursor(false);
}

void frmGroup::renameGroup(const QString &strOldName, const QString &strNewName)
{
    qint16 idx = FindGroupSettings(strOldName);
    if (idx < 1)
        idx = AddGroupSettings(strNewName);
    // A record the new name still had from a group gone is no one's.
    ClearGroupSettings(strNewName, idx);
    m_groupSettings[idx].GroupName = strNewName;
    if (frmGroupDetails *panel = FindGroupDetailsForm(strOldName))
        panel->setGroupName(strNewName);
    // The amplifiers directly in the group carry its new name.
    const QVector<Albero> items = GroupAdministrator1->SystemStructure();
    for (const Albero &group : items) {
        if (!group.blnIsGroup || group.strName != strNewName)
            continue;
        for (const Albero &a : items) {
            if (!a.blnIsGroup && a.strParent == group.strReference)
                TellAmplifierGroup(static_cast<qint16>(a.strReference.mid(1).toInt()));
        }
    }
    TellGroupHolds();
}

void frmGroup::TellAmplifierGroup(qint16 intIdDevice)
{
    const QVector<Albero> items = GroupAdministrator1->SystemStructure();
    const QString key = QStringLiteral("A") + QString::number(intIdDevice);
    QString parent;
    for (const Albero &a : items) {
        if (a.strReference == key)
            parent = a.strParent;
    }
    QString name;
    for (const Albero &g : items) {
        // The root ("R", the one item without a parent) is no group.
        if (g.strReference == parent && !g.strParent.isEmpty())
            name = g.strName;
    }
    ocxTeranox1->SetCurrentGroup(intIdDevice, name);
    TellGroupHolds();
}

QStringList frmGroup::GroupAndSubGroups(const QString &strKey) const
{
    const QVector<Albero> items = GroupAdministrator1->SystemStructure();
    QStringList keys{strKey};
    QStringList names;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        for (const Albero &a : items) {
            if (!a.blnIsGroup)
                continue;
            if (a.strReference == keys.at(k))
                names.append(a.strName);
            else if (a.strParent == keys.at(k) && !keys.contains(a.strReference))
                keys.append(a.strReference);
        }
    }
    return names;
}

void frmGroup::DropGroupSettings(const QStringList &names)
{
    for (const QString &name : names) {
        CloseGroupDetailsForm(name);
        ClearGroupSettings(name);
    }
    TellGroupHolds();
}

frmGroup::GroupHolds frmGroup::HeldByGroups(qint16 intExceptIndex) const
{
    GroupHolds held;
    QSet<qint16> steadyMuted;
    QSet<qint16> steadyStandby;
    const QVector<Albero> items = GroupAdministrator1->SystemStructure();
    // Only the groups the plant has: the table keeps the records of groups
    // deleted or renamed, and the ids of a name no group bears are no one's.
    QSet<QString> groups;
    for (const Albero &g : items) {
        if (g.blnIsGroup && !g.strParent.isEmpty())
            groups.insert(g.strName);
    }
    for (qint16 i = 1; i < m_groupSettings.size(); ++i) {
        const GroupSettings &record = m_groupSettings.at(i);
        if (i == intExceptIndex || !(record.MuteHeld || record.StandbyHeld) || !groups.contains(record.GroupName))
            continue;
        IdArray ids;
        qint16 last = 0;
        GroupAdministrator1->GetGroupElementByName(record.GroupName, ids, last);
        const bool muteReleasing = record.MuteReleases > 0 && !record.Mute;
        const bool standbyReleasing = record.StandbyReleases > 0 && record.SwitchedOn;
        for (qsizetype n = 1; n < ids.size(); ++n) {
            if (record.MuteHeld)
                (muteReleasing ? held.mutedReleasing : steadyMuted).insert(ids.at(n));
            if (record.StandbyHeld)
                (standbyReleasing ? held.standbyReleasing : steadyStandby).insert(ids.at(n));
        }
    }
    held.muted = held.mutedReleasing + steadyMuted;
    held.standby = held.standbyReleasing + steadyStandby;
    held.mutedReleasing -= steadyMuted;
    held.standbyReleasing -= steadyStandby;
    return held;
}

void frmGroup::TellGroupHolds()
{
    if (!ocxTeranox1)
        return;
    const GroupHolds held = HeldByGroups();
    for (const Albero &a : GroupAdministrator1->SystemStructure()) {
        if (a.blnIsGroup || !group::isAmpKey(a.strReference))
            continue;
        const qint16 id = PlantStructure::keyId(a.strReference);
        ocxTeranox1->SetGroupHold(id, held.muted.contains(id), held.standby.contains(id),
                                  held.mutedReleasing.contains(id), held.standbyReleasing.contains(id));
    }
}

QStringList frmGroup::GroupsAround(qint16 intIdDevice) const
{
    const QVector<Albero> items = GroupAdministrator1->SystemStructure();
    const auto parentOf = [&items](const QString &key) -> const Albero * {
        for (const Albero &a : items) {
            if (a.strReference == key) {
                for (const Albero &p : items) {
                    if (p.strReference == a.strParent && !p.strParent.isEmpty())
                        return &p;
                }
                return nullptr;
            }
        }
        return nullptr;
    };
    QStringList around;
    QString key = QStringLiteral("A") + QString::number(intIdDevice);
    for (int depth = 0; depth < items.size(); ++depth) {
        const Albero *group = parentOf(key);
        if (!group)
            break;
        around.prepend(group->strName);
        key = group->strReference;
    }
    return around;
}

std::optional<qint16> frmGroup::EnabledGroupAttenuation(qint16 intIdDevice) const
{
    std::optional<qint16> attenuation;
    for (const QString &name : GroupsAround(intIdDevice)) {
        const qint16 idx = FindGroupSettings(name);
        if (idx >= 1 && m_groupSettings.at(idx).EnableGroupFunction)
            attenuation = m_groupSettings.at(idx).OutputAttenuation;
    }
    return attenuation;
}

void frmGroup::NoteJoinedGroups(qint16 intIdDevice)
{
    if (!ocxTeranox1)
        return;
    // What the groups around it hold, and the nearest enabled group's
    // attenuation: given as it answers, as to one that missed them.
    GroupSettingsMissed missed;
    missed.volume = EnabledGroupAttenuation(intIdDevice);
    const GroupHolds held = HeldByGroups();
    if (held.muted.contains(intIdDevice)) {
        for (int c = 1; c <= kChannelsOfGroupMute; ++c)
            missed.mute[static_cast<std::size_t>(c)] = true;
    }
    if (held.standby.contains(intIdDevice))
        missed.on = false;
    ocxTeranox1->SetGroupSettingsMissed(intIdDevice, missed);
}

QByteArrayList frmGroup::SavedGroupSettingsMissed(qint16 intIdDevice) const
{
    QByteArrayList names;
    if (!ocxTeranox1)
        return names;
    Amplifiers amp;
    ocxTeranox1->ReadStatus(intIdDevice, amp);
    if (amp.intIdDevice != intIdDevice)
        return names;
    const GroupSettingsMissed &missed = amp.udtGroupMissed;
    for (int c = 1; c <= kChannelsOfGroupMute; ++c) {
        if (const std::optional<bool> mute = missed.mute[static_cast<std::size_t>(c)])
            names << QByteArray(*mute ? kGroupMute : kGroupUnmute) + QByteArray::number(c);
    }
    if (missed.on)
        names << QByteArray(*missed.on ? kGroupOn : kGroupStandby);
    if (missed.volume)
        names << QByteArray(kGroupVolume);
    return names;
}

void frmGroup::GroupSettingsMissedLoaded(qint16 intIdDevice, const QByteArrayList &asked)
{
    if (!ocxTeranox1)
        return;
    GroupSettingsMissed missed;
    for (const QByteArray &name : asked) {
        for (int c = 1; c <= kChannelsOfGroupMute; ++c) {
            const QByteArray channel = QByteArray::number(c);
            if (name == kGroupMute + channel)
                missed.mute[static_cast<std::size_t>(c)] = true;
            else if (name == kGroupUnmute + channel)
                missed.mute[static_cast<std::size_t>(c)] = false;
        }
        if (name == kGroupStandby)
            missed.on = false;
        else if (name == kGroupOn)
            missed.on = true;
        // The groups' own value now: the one it missed, unless the group
        // set another since; none where no group around it is enabled.
        else if (name == kGroupVolume)
            missed.volume = EnabledGroupAttenuation(intIdDevice);
    }
    // Told the holds next, it keeps a mute or standby only where a group
    // holds it still, and a release only where none does.
    if (missed.any())
        ocxTeranox1->SetGroupSettingsMissed(intIdDevice, missed);
}

void frmGroup::GiveGroupSettings(qint16 intIdDevice)
{
    // While the control gives the amplifier the PC's own settings, one of
    // their commands may be in flight that is the very one a group's release
    // would send: the release waits for the next status, and gives only what
    // is then still missed.
    if (!ocxTeranox1 || !ocxTeranox1->OnLine() || m_givingGroupSettings.contains(intIdDevice)
        || ocxTeranox1->GivingSettings(intIdDevice))
        return;
    // Read afresh before each command: each waits, and what came meanwhile
    // (a command of the PC's own that reached it) may have given it already.
    const auto missedNow = [&] {
        Amplifiers amp;
        ocxTeranox1->ReadStatus(intIdDevice, amp);
        return amp.intIdDevice == intIdDevice ? amp.udtGroupMissed : GroupSettingsMissed{};
    };
    if (!missedNow().any())
        return;
    // Each command waits; the statuses meanwhile must not start it again.
    m_givingGroupSettings.insert(intIdDevice);
    const QPointer<frmGroup> self(this);
    const auto alive = [&] { return self && ocxTeranox1; };
    // Mutes first, the level next, then the power and the unmutes last: the
    // network control holds back each that what precedes it did not reach.
    const auto mutes = [&](bool on) {
        for (int c = 1; c <= kChannelsOfGroupMute && alive(); ++c) {
            if (const std::optional<bool> mute = missedNow().mute[static_cast<std::size_t>(c)]; mute && *mute == on)
                ocxTeranox1->SetMute(intIdDevice, static_cast<qint16>(c), on, true);
        }
    };
    mutes(true);
    if (alive()) {
        if (const std::optional<qint16> v = missedNow().volume)
            ocxTeranox1->SetVolumes(intIdDevice, *v, *v, *v, *v, *v, *v, true);
    }
    if (alive()) {
        if (const std::optional<bool> on = missedNow().on)
            ocxTeranox1->SetOnOff(intIdDevice, *on, true);
    }
    mutes(false);
    if (!self)
        return;
    m_givingGroupSettings.remove(intIdDevice);
    TellGroupHolds();
    AlignFormAmps();
}

void frmGroup::ChangeAmpGroup(qint16 intIdDevice, const QString &strGroupName)
{
    const QPointer<frmGroup> self(this);
    const auto alive = [&] { return self && ocxTeranox1; };
    // What the groups held on it where it was.
    Amplifiers before;
    ocxTeranox1->ReadStatus(intIdDevice, before);
    ocxTeranox1->SetCurrentGroup(intIdDevice, strGroupName);
    if (before.intIdDevice != intIdDevice) {
        TellGroupHolds();
        return;
    }
    const GroupHolds held = HeldByGroups();
    const bool muted = held.muted.contains(intIdDevice);
    const bool standby = held.standby.contains(intIdDevice);
    bool sent = false;
    // Out of a group that held mute or standby on it: back to its own state,
    // except where its new place holds the same, which is not lifted even
    // for a moment. The old holds stand until each release has gone out
    // (the release itself ends them): a status read while the sends wait
    // shows the group's mute on channels not yet released, and must not pass
    // for the amplifier's own.
    for (qint16 c = 1; c <= kChannelsOfGroupMute && !muted && alive(); ++c) {
        if (before.blnMuteHeldByGroup[c]) {
            ocxTeranox1->SetMute(intIdDevice, c, false, true);
            sent = true;
        }
    }
    if (before.blnSByHeldByGroup && !standby && alive()) {
        ocxTeranox1->SetOnOff(intIdDevice, true, true);
        sent = true;
    }
    if (!alive())
        return;
    TellGroupHolds();
    // Into its new place: the attenuation of its group while the group's
    // function is on, and what the groups around it hold that it was not
    // held in before. A group that holds nothing sends nothing.
    const qint16 idx = strGroupName.isEmpty() ? 0 : FindGroupSettings(strGroupName);
    if (idx >= 1 && m_groupSettings.at(idx).EnableGroupFunction) {
        const qint16 v = m_groupSettings.at(idx).OutputAttenuation;
        ocxTeranox1->SetVolumes(intIdDevice, v, v, v, v, v, v, true);
        sent = true;
    }
    for (qint16 c = 1; c <= kChannelsOfGroupMute && muted && alive(); ++c) {
        if (!before.blnMuteHeldByGroup[c]) {
            ocxTeranox1->SetMute(intIdDevice, c, true, true);
            sent = true;
        }
    }
    if (standby && !before.blnSByHeldByGroup && alive()) {
        ocxTeranox1->SetOnOff(intIdDevice, false, true);
        sent = true;
    }
    if (sent && self)
        AlignFormAmps();
}
