// The main window's handlers of the group control's events: the group power
// and mute loops, the menu states of the two views, new items registered with
// the network control, and the hand-over of selections to the windows that
// show them.
#include "window/frmGroup.h"

#include "GroupAdministrator.h"
#include "ocxTeranox.h"

#include <Ui.h>

#include <QAction>
#include <QPointer>

using platform::Ui;

void frmGroup::connectGroupControlEvents()
{
    GroupAdministrator *g = GroupAdministrator1;
    connect(g, &GroupAdministrator::AmpSelected, this, &frmGroup::GroupAdministrator1_AmpSelected);
    connect(g, &GroupAdministrator::GroupSelected, this, &frmGroup::GroupAdministrator1_GroupSelected);
    connect(g, &GroupAdministrator::VolumeChange, this, &frmGroup::GroupAdministrator1_VolumeChange);
    connect(g, &GroupAdministrator::OnLineChanged, this, &frmGroup::GroupAdministrator1_OnLineChanged);
    connect(g, &GroupAdministrator::Mute, this, &frmGroup::GroupAdministrator1_Mute);
    connect(g, &GroupAdministrator::AllSelected, this, &frmGroup::GroupAdministrator1_AllSelected);
    connect(g, &GroupAdministrator::StructureSelected, this, &frmGroup::GroupAdministrator1_StructureSelected);
    connect(g, &GroupAdministrator::NewItem, this, &frmGroup::GroupAdministrator1_NewItem);
    connect(g, &GroupAdministrator::ItemClick, this, &frmGroup::GroupAdministrator1_ItemClick);
    connect(g, &GroupAdministrator::PowerOn, this, &frmGroup::GroupAdministrator1_PowerOn);
    connect(g, &GroupAdministrator::GroupChanged, this, &frmGroup::GroupAdministrator1_GroupChanged);
    connect(g, &GroupAdministrator::SearchRequested, this, &frmGroup::GroupAdministrator1_SearchRequested);
}

void frmGroup::GroupAdministrator1_GroupSelected(const QString &strGroupName)
{
    ShowGroupDetails(strGroupName);
}

void frmGroup::GroupAdministrator1_VolumeChange(const QVector<qint16> &, qint16)
{
    // The group attenuation chosen in the group control is not sent.
}

void frmGroup::GroupAdministrator1_AllSelected()
{
    setRuleEnabled(QStringLiteral("mnuItem"), false);
    for (int index = 8; index <= 11; ++index)
        setRuleEnabled(toolbarButton(index), false);
}

void frmGroup::GroupAdministrator1_StructureSelected()
{
    for (const char *name : {"mnuGroupSave", "mnuGroupSaveAs", "mnuItem", "mnuAmplifier"})
        setRuleEnabled(QLatin1String(name), true);
    for (int index = 8; index <= 11; ++index)
        setRuleEnabled(toolbarButton(index), true);
}

void frmGroup::GroupAdministrator1_NewItem(qint16 intIdDevice)
{
    const QPointer<frmGroup> self(this);
    ocxTeranox1->AddDevice(intIdDevice);
    // The item's group was reported before the device was registered.
    if (self)
        TellAmplifierGroup(intIdDevice);
    if (self)
        NoteJoinedGroups(intIdDevice);
}

void frmGroup::GroupAdministrator1_ItemClick()
{
    setRuleEnabled(QStringLiteral("mnuAmpProperties"), true);
    setRuleEnabled(QStringLiteral("mnuPopupScheduled"), true);
}

void frmGroup::GroupAdministrator1_GroupChanged(qint16 intDevice, const QString &strGroupName)
{
    ChangeAmpGroup(intDevice, strGroupName);
}

void frmGroup::GroupAdministrator1_PowerOn(const QVector<qint16> &intDevices, bool blnValue)
{
    // A second group power command while one runs is dropped, not queued.
    if (m_blnPowerGuard)
        return;
    m_blnPowerGuard = true;
    const QPointer<frmGroup> self(this);
    Ui::setBusyCursor(true);
    // The ids are the event's own copy: a change of the plant meanwhile does
    // not move them.
    const QVector<qint16> ids = intDevices;
    for (qsizetype n = 1; n < ids.size(); ++n) {
        const bool accepted = ocxTeranox1->SetOnOff(ids.at(n), blnValue, false, false);
        if (!self)
            return;
        if (accepted)
            GroupAdministrator1->SetItemOn(ids.at(n), blnValue);
    }
    GroupAdministrator1->RefreshList();
    AlignFormAmps();
    if (!self)
        return;
    Ui::setBusyCursor(false);
    m_blnPowerGuard = false;
}

void frmGroup::GroupAdministrator1_Mute(const QVector<qint16> &intDevices, bool blnStatus)
{
    GroupAdministrator1->setMuteEnable(false);
    const QPointer<frmGroup> self(this);
    Ui::setBusyCursor(true);
    const QVector<qint16> ids = intDevices;
    for (qsizetype n = 1; n < ids.size(); ++n) {
        ocxTeranox1->SetMute(ids.at(n), 0, blnStatus, false, false);
        if (!self)
            return;
    }
    GroupAdministrator1->setMuteEnable(true);
    AlignFormAmps();
    if (!self)
        return;
    Ui::setBusyCursor(false);
}
