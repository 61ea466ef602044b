// The group panels and the table of group settings behind them.
#include "frmGroup.h"
#include "frmGroupDetails.h"

#include "OpenWindows.h"
#include "public/Public.h"
#include "Ui.h"

#include <GroupAdministrator.h>
#include <ocxTeranox.h>

namespace {

constexpr int kChannelsOfGroupMute = 6;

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
    SetGroupSettingsOutputAttenuation(intIndex, values.OutputAttenuation);
    SetGroupSettingsMute(intIndex, values.Mute);
    SetGroupSettingsSBy(intIndex, values.SwitchedOn);
}

void frmGroup::SetGroupSettingsMute(qint16 intIndex, bool blnMute)
{
    if (intIndex < 1 || intIndex >= m_groupSettings.size())
        return;
    m_groupSettings[intIndex].Mute = blnMute;
    if (!m_groupSettings.at(intIndex).EnableGroupFunction)
        return;
    forEachGroupAmplifier(intIndex, [this, blnMute](qint16 id) {
        for (qint16 channel = 1; channel <= kChannelsOfGroupMute && ocxTeranox1; ++channel)
            ocxTeranox1->SetMute(id, channel, blnMute, true);
    });
}

void frmGroup::SetGroupSettingsSBy(qint16 intIndex, bool blnSBy)
{
    if (intIndex < 1 || intIndex >= m_groupSettings.size())
        return;
    m_groupSettings[intIndex].SwitchedOn = blnSBy;
    if (!m_groupSettings.at(intIndex).EnableGroupFunction)
        return;
    forEachGroupAmplifier(intIndex, [this, blnSBy](qint16 id) { ocxTeranox1->SetOnOff(id, blnSBy, true); });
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
}

void frmGroup::ChangeAmpGroup(qint16 intIdDevice, const QString &strGroupName)
{
    ocxTeranox1->SetCurrentGroup(intIdDevice, strGroupName);
    if (strGroupName.isEmpty())
        return;
    const qint16 idx = FindGroupSettings(strGroupName);
    if (idx < 1 || !m_groupSettings.at(idx).EnableGroupFunction)
        return;
    const GroupSettings values = m_groupSettings.at(idx);
    SetGroupSettingsOutputAttenuation(idx, values.OutputAttenuation);
    SetGroupSettingsMute(idx, values.Mute);
    SetGroupSettingsSBy(idx, values.SwitchedOn);
}
