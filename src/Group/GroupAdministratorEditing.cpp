// Structure editing: adding, deleting, renaming and re-keying items, moving a
// block, resetting, and the queries on the structure, with the views kept in
// step. Signals run the host's handlers synchronously, and a question box
// waits while the event loop runs: after either the control may be gone and
// the structure changed, so nothing is held across them but keys.
#include "GroupAdministrator.h"
#include "GroupPictures.h"

#include <Ui.h>

#include <QPointer>

using namespace group;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

// Only an explicit Yes counts, so closing the box any other way is a refusal. The box keeps the
// event loop running until it is answered, so a caller has to test its own QPointer before it
// touches a member again.
bool GroupAdministrator::confirmAlignment()
{
    return Ui::msgBox(QStringLiteral("Original device settings will be aligned to the group settings. Continue? "),
                      MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Align amplifier to group?")) ==
           MsgResult::Yes;
}

// --- queries ---

bool GroupAdministrator::GetBridged(qint16 intIdDevice, bool &blnBridged12, bool &blnBridged34) const
{
    return m_structure.GetBridged(intIdDevice, blnBridged12, blnBridged34);
}

void GroupAdministrator::GetDeviceLoadParameter(qint16 intIdDevice, float &sngLoadCh1, float &sngLoadCh2,
                                                float &sngMaxLoadCh1, float &sngMinLoadCh1, float &sngMaxLoadCh2,
                                                float &sngMinLoadCh2) const
{
    m_structure.GetDeviceLoadParameter(intIdDevice, sngLoadCh1, sngLoadCh2, sngMaxLoadCh1, sngMinLoadCh1,
                                       sngMaxLoadCh2, sngMinLoadCh2);
}

void GroupAdministrator::GetGroupElement(qint16 intIndex, IdArray &arrIntDevice, qint16 &intFine) const
{
    // The structure reports through an int reference, to which a qint16 cannot bind, hence the
    // local. It starts from the caller's value, so that value survives if the structure leaves it
    // alone, and the result has to fit 16 bits on the way back.
    int fine = intFine;
    m_structure.GetGroupElement(intIndex, arrIntDevice, fine);
    intFine = static_cast<qint16>(fine);
}

void GroupAdministrator::GetGroupElementWithGroup(qint16 intIndex, IdArray &arrIntDevice,
                                                  QVector<QString> &arrStrGroup, qint16 &intFine) const
{
    int fine = intFine;
    m_structure.GetGroupElementWithGroup(intIndex, arrIntDevice, arrStrGroup, fine);
    intFine = static_cast<qint16>(fine);
}

void GroupAdministrator::GetGroupElementByName(const QString &strName, IdArray &arrIntDevice, qint16 &intFine) const
{
    int fine = intFine;
    m_structure.GetGroupElementByName(strName, arrIntDevice, fine);
    intFine = static_cast<qint16>(fine);
}

void GroupAdministrator::GetGroup(qint16 intIndex, IdArray &arrIntDevice) const
{
    m_structure.GetGroup(intIndex, arrIntDevice);
}

// --- edits ---

bool GroupAdministrator::InsertItemRecord(const QString &parentKey, const QString &key, const QString &name,
                                          bool isGroup, bool bridged12, bool bridged34, qint16 channels,
                                          const QString &model)
{
    // A negative result is a refusal by the structure; the signal below then stays silent, since
    // there is no new record to report.
    if (m_structure.insertItemRecord(parentKey, key, name, isGroup, bridged12, bridged34, channels, model) < 0)
        return false;
    // Only amplifiers are announced. One placed directly under the root is reported with an empty
    // group name, one inside a group with that group's name. The name is copied before the signal
    // goes out, so a handler may change the structure freely.
    if (isAmpKey(key)) {
        const int parent = m_structure.FindIndex(parentKey);
        const QString groupName = parentKey == rootKey() ? QString() : m_structure.at(parent).strName;
        emit GroupChanged(PlantStructure::keyId(key), groupName);
    }
    return true;
}

bool GroupAdministrator::NewAmp(qint16 intIdDevice, const QString &strName, bool blnBridged12, bool blnBridged34,
                                bool blnAddInRoot, bool blnForce, qint16 intNChannels, const QString &strModel)
{
    // Keys stay unique: an id already in the plant is not added a second time.
    const QString key = ampKey(intIdDevice);
    // This test comes before the selection is touched and before any question, so a duplicate id
    // leaves the views as they were.
    if (m_structure.FindIndex(key) >= 0)
        return false;
    // The new amplifier goes where the tree selection points. With no selection, or when the host
    // asks for the root, the selection itself is moved to the root first.
    GroupTree::Node *selected = tv1->selectedNode();
    if (!selected || blnAddInRoot) {
        selected = tv1->nodeByKey(rootKey());
        tv1->setSelectedNode(selected);
    }
    if (!selected)
        return false;
    // An amplifier cannot hold children, so if one is selected its parent group takes the new
    // item. From here the target is carried as a key, because the node may not outlive the
    // question below.
    const QString parentKey = GroupTree::key(GroupTree::isAmpNode(selected) ? selected->parent() : selected);
    // Joining a real group means taking on its settings, so the user is asked. The root has no
    // such settings to impose, and blnForce skips the question.
    if (!parentKey.isEmpty() && parentKey != rootKey() && !blnForce) {
        QPointer<GroupAdministrator> self(this);
        if (!confirmAlignment() || !self)
            return false;
        // The question waited: the group or the id may have changed meanwhile.
        if (m_structure.FindIndex(key) >= 0)
            return false;
    }
    // The target is looked up by key only now: the group may have been deleted while the question
    // was open, and then nothing is added.
    const int parentIndex = m_structure.FindIndex(parentKey);
    if (!m_structure.isItem(parentIndex) || !m_structure.at(parentIndex).blnIsGroup)
        return false;

    // The node is added before the record because InsertItemRecord emits GroupChanged, and a
    // handler that looks in the tree should already find the amplifier.
    if (GroupTree::Node *parentNode = tv1->nodeByKey(parentKey))
        tv1->addNode(parentNode, key, strName, Pic::AmpOffline, Pic::AmpOffline);
    QPointer<GroupAdministrator> self(this);
    if (!InsertItemRecord(parentKey, key, strName, false, blnBridged12, blnBridged34, intNChannels, strModel))
        return false;
    // The record was stored before the signal ran, so the answer is true even if a handler
    // destroyed the control. No member may be used on this path.
    if (!self)
        return true;
    emit NewItem(intIdDevice);
    if (!self)
        return true;
    // Looked up again by key, as a NewItem handler may have removed the amplifier or rebuilt the
    // tree.
    if (GroupTree::Node *node = tv1->nodeByKey(key))
        tv1->setSelectedNode(node);
    ShowNodeInList(nullptr);
    return true;
}

void GroupAdministrator::NewFolder(const QString &strName)
{
    // The counter moves past every key in use, so a new group never takes the
    // key of a loaded one.
    int counter = m_itemCounter;
    do {
        // Group numbers must fit the qint16 counter. When they run out, the method leaves before
        // m_itemCounter or the tree is changed.
        if (counter >= 32767)
            return;
        ++counter;
    } while (m_structure.FindIndex(groupKey(counter)) >= 0 || tv1->nodeByKey(groupKey(counter)));
    // Example: with the counter at 1 and groups 2 and 3 already present, the loop tries 2, then 3,
    // and settles on 4, which is stored so the next search starts there.
    m_itemCounter = static_cast<qint16>(counter);
    const QString key = groupKey(counter);

    GroupTree::Node *root = tv1->nodeByKey(rootKey());
    tv1->setSelectedNode(root);
    GroupTree::Node *node = root ? tv1->addNode(root, key, strName, Pic::Group, Pic::GroupSelected) : nullptr;
    InsertItemRecord(rootKey(), key, strName, true, false, false, 2, QStringLiteral("Group"));
    if (node)
        tv1->setSelectedNode(node);
}

// Resolves the selection of whichever view last had the focus. True promises a key but not a node:
// a list row whose key is absent from the tree gives a null node, so callers must test it. With
// neither view focused the answer is false.
bool GroupAdministrator::focusedSelection(QString &key, GroupTree::Node *&node) const
{
    node = nullptr;
    if (m_focusedView == FocusedView::Tree) {
        node = tv1->selectedNode();
        if (!node)
            return false;
        key = GroupTree::key(node);
        return true;
    }
    if (m_focusedView == FocusedView::List) {
        StatusList::Item *row = ListView1->selectedItem();
        if (!row)
            return false;
        key = StatusList::tag(row);
        node = tv1->nodeByKey(key);
        return true;
    }
    return false;
}

IdArray GroupAdministrator::Delete()
{
    QString key;
    GroupTree::Node *node = nullptr;
    if (!focusedSelection(key, node))
        return IdArray{0};
    // Neither the root nor anything that is no item of the plant: a stale
    // selection must not take the plant with it.
    const int s = m_structure.FindIndex(key);
    // Indices below 2 cover both a key that was not found, which is negative, and the places at
    // the head of the structure. The answer for "nothing deleted" is an array holding a single 0.
    if (key == rootKey() || s < 2)
        return IdArray{0};
    // The parent is read before the removal, since the node can no longer be asked for it
    // afterwards.
    GroupTree::Node *showAfter = node ? node->parent() : nullptr;
    const IdArray ids = m_structure.removeBlock(s);
    // The view of all items is rebuilt whole from the structure. The tree view only loses the
    // node, and a click on its parent is replayed so the list shows what remains in that group.
    if (ViewingModeAll()) {
        buildAllView();
    } else {
        tv1->removeNode(node);
        if (showAfter) {
            nodeClick(showAfter);
            tv1->scrollToItem(showAfter);
        }
    }
    return ids;
}

void GroupAdministrator::Rename(const QString &strNewName)
{
    QString key;
    GroupTree::Node *node = nullptr;
    if (!focusedSelection(key, node) || !node)
        return;
    const int i = m_structure.FindIndex(GroupTree::key(node));
    if (!m_structure.isItem(i))
        return;
    m_structure.at(i).strName = strNewName;
    node->setText(0, strNewName);
    // Replaying the click on the parent redraws the list with the new name. The root has no
    // parent, so for it only the tree text changes.
    if (GroupTree::key(node) != rootKey())
        nodeClick(node->parent());
}

bool GroupAdministrator::ChangeAmpParameters(qint16 intNewIdDevice, qint16 intOldIdDevice, const QString &strNewName,
                                             bool blnBridged12, bool blnBridged34, bool *changed)
{
    if (changed)
        *changed = false;
    // The amplifier is the one of the old id, whatever the views select; it
    // changes whole or not at all.
    const int i = m_structure.ampIndex(intOldIdDevice);
    // The name is tested before the id is changed, so a name already taken by another item stops
    // the edit while the record is still untouched.
    if (i < 0 || m_structure.nameTakenByOther(strNewName, i))
        return false;
    const Albero &before = m_structure.at(i);
    // The comparison has to come before the edits: "before" is a reference to the live record, not
    // a copy, and would already show the new values afterwards.
    const bool differs = intNewIdDevice != intOldIdDevice || before.strName != strNewName
                         || before.blnBridged12 != blnBridged12 || before.blnBridged34 != blnBridged34;
    if (!ChangeIdAmp(intOldIdDevice, intNewIdDevice)) {
        Ui::msgBox(QStringLiteral("Id not available."), MsgButtons::Ok, MsgIcon::Exclamation,
                   QStringLiteral("Warning!"));
        return false;
    }
    // The record answers to the new id from here on, so the remaining steps must use that one and
    // not the old id.
    ChangeNameAmp(intNewIdDevice, strNewName);
    ChangeBridged(intNewIdDevice, blnBridged12, blnBridged34);
    if (changed)
        *changed = differs;
    if (ViewingModeAll())
        buildAllView();
    else if (GroupTree::Node *node = tv1->nodeByKey(ampKey(intNewIdDevice)))
        nodeClick(node->parent());
    return true;
}

bool GroupAdministrator::ChangeIdAmp(qint16 intOldId, qint16 intNewId)
{
    if (!m_structure.changeIdAmp(intOldId, intNewId))
        return false;
    // The views name items by key: they follow the record.
    const QString oldKey = ampKey(intOldId), newKey = ampKey(intNewId);
    if (oldKey != newKey) {
        tv1->setKey(tv1->nodeByKey(oldKey), newKey);
        StatusList::setTag(ListView1->itemByTag(oldKey), newKey);
    }
    return true;
}

bool GroupAdministrator::ChangeNameAmp(qint16 intId, const QString &strNewName)
{
    if (!m_structure.changeNameAmp(intId, strNewName))
        return false;
    // Only the tree text is updated here. The list row follows when the caller rebuilds its view,
    // as ChangeAmpParameters does at its end.
    if (GroupTree::Node *node = tv1->nodeByKey(ampKey(intId)))
        node->setText(0, strNewName);
    return true;
}

bool GroupAdministrator::ChangeBridged(qint16 intId, bool blnBridged12, bool blnBridged34)
{
    return m_structure.changeBridged(intId, blnBridged12, blnBridged34);
}

void GroupAdministrator::SetGroup(qint16 intIndex, bool blnOn, bool blnReady, bool blnOk)
{
    m_structure.setGroup(intIndex, blnOn, blnReady, blnOk);
}

bool GroupAdministrator::MoveItemBlock(int s, int t)
{
    if (!m_structure.moveItemBlock(s, t))
        return false;
    // The signal comes last and no member is used after it, because a handler may destroy the
    // control.
    emit StructureChanged();
    return true;
}

void GroupAdministrator::Clear()
{
    m_structure.clear();
    m_itemCounter = 1;
    m_activeSolo = 0;
    // Tag 1 names the first tree node, which is how targetGroup finds the group shown. AddTreeNode
    // below refills the emptied tree, so the tag has a node to refer to again.
    ListView1->setTag(QStringLiteral("1"));
    ListView1->setColumnHeaders();
    ListView1->clear();
    tv1->clearNodes();
    AddTreeNode(1);
    resetGroupPanel();
}
