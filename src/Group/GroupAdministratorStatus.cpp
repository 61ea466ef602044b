// The item status store: the live state the host pushes in for each amplifier.
// An id that names no amplifier of the plant changes nothing, for every member.
#include "GroupAdministrator.h"
#include "GroupPictures.h"

#include <TransPicBox.h>

#include <QLabel>

using namespace group;

// Hands the whole status to the structure in one call, where the setters below each change single
// fields of the record.
void GroupAdministrator::SetItemStatus(qint16 intItem, const ItemStatus &status)
{
    m_structure.setItemStatus(intItem, status);
}

namespace {

// Runs change on the amplifier's record when the plant holds it.
template <typename Change>
bool withAmp(PlantStructure &structure, qint16 id, Change change)
{
    const int i = structure.ampIndex(id);
    // A negative index means no such amplifier, so at() is reached only with an index that
    // ampIndex has found.
    if (i < 0)
        return false;
    change(structure.at(i));
    // True means that the record was found and the change was run, not that a value differs from
    // before.
    return true;
}

} // namespace

void GroupAdministrator::SetItemPreset(qint16 intItem, const QString &strPreset)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.strActivePreset = strPreset; });
}

void GroupAdministrator::SetScheduledAmp(qint16 intIdDevice, const QString &strDateOn, const QString &strDateOff)
{
    // The list is refreshed only when the amplifier was found. The other setters here that go
    // through withAmp write the record and leave the list as it is.
    if (withAmp(m_structure, intIdDevice, [&](Albero &a) {
            a.strDateOn = strDateOn;
            a.strDateOff = strDateOff;
        }))
        RefreshList();
}

void GroupAdministrator::SetItemOn(qint16 intItem, bool blnOnOff)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.blnOn = blnOnOff; });
}

void GroupAdministrator::SetItemOk(qint16 intItem, bool blnOk)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.blnOk = blnOk; });
}

void GroupAdministrator::SetItemReady(qint16 intItem, bool blnReady)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.blnReady = blnReady; });
}

void GroupAdministrator::SetItemIdle(qint16 intItem, bool blnIdleCh1, bool blnIdleCh2)
{
    withAmp(m_structure, intItem, [&](Albero &a) {
        a.blnIdleCh1 = blnIdleCh1;
        a.blnIdleCh2 = blnIdleCh2;
    });
}

// For an unknown id the three references keep what the caller put in them, so they need a value
// before the call.
void GroupAdministrator::GetItemStaus(qint16 intItem, bool &blnOnOff, bool &blnReady, bool &blnOk) const
{
    const int i = m_structure.ampIndex(intItem);
    if (i < 0)
        return;
    const Albero &a = m_structure.at(i);
    blnOnOff = a.blnOn;
    blnReady = a.blnReady;
    blnOk = a.blnOk;
}

void GroupAdministrator::SetAlertOnItem(qint16 intItem, bool blnAlert)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.blnOnAlert = blnAlert; });
}

void GroupAdministrator::EnableParallelOnItem(qint16 intItem, bool blnEnable)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.blnEnableParallel = blnEnable; });
}

void GroupAdministrator::SetMismatch(qint16 intItem, bool blnMismatch)
{
    withAmp(m_structure, intItem, [&](Albero &a) { a.blnMismatch = blnMismatch; });
}

// Picks one of four labels by status, -1 to 2, and copies its picture to picTxStatus. Any other
// number returns early, which keeps the current picture and means source is never null below.
void GroupAdministrator::SetTxStatus(qint16 intStatus)
{
    QLabel *source = nullptr;
    switch (intStatus) {
    case -1: source = picTxNo; break;
    case 0: source = picTxInProgress; break;
    case 1: source = picTxOk; break;
    case 2: source = picTxFailed; break;
    default: return;
    }
    picTxStatus->setPicture(source->pixmap().toImage());
}
