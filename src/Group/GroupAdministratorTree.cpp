// The tree and its two views (the structure as nested, every amplifier under
// the root), the list that follows it, and what the mouse and the keys do on
// both: selection, the events to the host, and dragging amplifiers and groups
// between groups.
//
// Signals run the host's handlers synchronously and the alignment question
// waits in the event loop: after either the control may be gone and the views
// rebuilt, so across them nothing is held but keys.
#include "GroupAdministrator.h"
#include "GroupPictures.h"

#include <VexaSlider.h>

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

using namespace group;

void GroupAdministrator::AddTreeNode(int start)
{
    // An explicit stack rather than recursion, and a record's children only
    // when its own node could be added, so that no structure, however deep or
    // broken, can run the walk without end.
    QVector<int> pending{start};
    while (!pending.isEmpty()) {
        const int i = pending.takeLast();
        if (!m_structure.isItem(i))
            continue;
        const Albero &a = m_structure.at(i);
        GroupTree::Node *node = nullptr;
        if (a.strReference == rootKey()) {
            node = tv1->addNode(nullptr, a.strReference, a.strName, Pic::Root, Pic::Root);
        } else if (GroupTree::Node *parent = tv1->nodeByKey(a.strParent)) {
            if (a.strReference.contains(QLatin1Char('G'))) {
                node = tv1->addNode(parent, a.strReference, a.strName, Pic::Group, Pic::GroupSelected);
            } else {
                const int pic = a.blnMismatch ? Pic::AmpMismatch : Pic::AmpOffline;
                node = tv1->addNode(parent, a.strReference, a.strName, pic, pic);
            }
        }
        if (!node)
            continue;
        const QString key = a.strReference;
        // Pushed last to first so that they are added first to last.
        for (int j = m_structure.upperBound(); j >= 1; --j)
            if (m_structure.at(j).strParent == key)
                pending.append(j);
    }
}

void GroupAdministrator::buildStructureView()
{
    QPointer<GroupAdministrator> self(this);
    optSubFolder->setEnabled(true);
    ListView1->clear();
    tv1->clearNodes();
    AddTreeNode(1);
    tv1->expandAllNodes(true);
    emit StructureSelected();
    if (!self)
        return;
    tv1->setSelectedNode(tv1->nodeByKey(rootKey()));
    ShowNodeInList(tv1->selectedNode());
}

void GroupAdministrator::buildAllView()
{
    optSubFolder->setEnabled(false);
    if (tv1->nodeCount() > 0) {
        ListView1->clear();
        tv1->clearNodes();
        GroupTree::Node *root = tv1->addNode(nullptr, rootKey(), m_structure.at(1).strName, Pic::Root, Pic::Root);
        ListView1->setTag(QStringLiteral("1"));
        for (int j = 1; j <= m_structure.upperBound(); ++j) {
            const Albero &a = m_structure.at(j);
            if (!a.strReference.contains(QLatin1Char('A')))
                continue;
            const QString text = a.strName + QStringLiteral(" (") + m_structure.GetNameByReference(a.strParent) +
                                 QLatin1Char(')');
            const int pic = a.blnMismatch ? Pic::AmpMismatch : Pic::AmpOffline;
            tv1->addNode(root, a.strReference, text, pic, pic);
        }
    }
    tv1->expandAllNodes(true);
    nodeClick(tv1->nodeAt(1));
    ListView1->viewport()->update();
    emit AllSelected();
}

void GroupAdministrator::nodeClick(GroupTree::Node *node)
{
    ShowNodeInList(node);
}

void GroupAdministrator::ShowNodeInList(GroupTree::Node *node)
{
    bool tagIsNumber = false;
    const int tagIndex = ListView1->Tag().toInt(&tagIsNumber);
    if (!node && tagIsNumber)
        node = tv1->nodeAt(tagIndex);
    if (!node || GroupTree::isAmpNode(node) || GroupTree::key(node).contains(QLatin1Char('A')))
        return;
    ListView1->clear();
    ListView1->setTag(QString::number(tv1->indexOf(node)));
    const int record = m_structure.FindIndex(GroupTree::key(node));
    if (m_structure.isItem(record)) {
        VexaSlider1->setValue(m_structure.at(record).intVolume);
        updateVolumeReadout();
    }
    for (int c = 0; c < node->childCount(); ++c)
        AddListItem(node->child(c));
    ListView1->viewport()->update();
}

void GroupAdministrator::AddListItem(GroupTree::Node *node)
{
    StatusList::Item *item = ListView1->addItem(node->text(0), GroupTree::image(node), GroupTree::key(node));
    if (GroupTree::isAmpNode(node))
        UpdateListItem(m_structure.FindIndex(GroupTree::key(node)), item, false);
}

void GroupAdministrator::ShowSelectedInList()
{
    GroupTree::Node *selected = tv1->selectedNode();
    bool tagIsNumber = false;
    const int shown = ListView1->Tag().toInt(&tagIsNumber);
    if (!selected || !tagIsNumber)
        return;
    GroupTree::Node *group = isAmpKey(GroupTree::key(selected)) ? selected->parent() : selected;
    if (group && shown != tv1->indexOf(group))
        ShowNodeInList(group);
}

QString GroupAdministrator::KeyToId(const QString &key)
{
    return key.mid(1);
}

// ---------------------------------------------------------------------------
// Mouse and keys on the tree

void GroupAdministrator::treeMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    GroupTree::Node *node = tv1->itemAt(pos);
    m_pressPos = pos;
    m_pressKey = GroupTree::key(node);
    m_dragCancelled = false;
    if (!node) {
        tv1->setSelectedNode(nullptr);
        objDragNode.clear();
    } else {
        tv1->setSelectedNode(node);
        // A press on a group or the root leaves the drag source as it was.
        if (GroupTree::isAmpNode(node))
            objDragNode = GroupTree::key(node);
    }
    if (GroupTree::Node *selected = tv1->selectedNode())
        blnGroupSelected = !GroupTree::isAmpNode(selected);
    emit MouseDown(static_cast<qint16>(button));
}

void GroupAdministrator::treeMouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &global,
                                     bool endsDoubleClick)
{
    QPointer<GroupAdministrator> self(this);
    if (m_dragging == DragSource::Tree) {
        dropAt(global);
    } else if (button == Qt::LeftButton && !endsDoubleClick && !m_dragCancelled) {
        // A click: on the node it went down on, that node's children fill the list.
        GroupTree::Node *node = tv1->itemAt(pos);
        if (node && GroupTree::key(node) == m_pressKey)
            nodeClick(node);
        treeClick();
    }
    if (self)
        objDragNode.clear();
}

void GroupAdministrator::treeClick()
{
    m_idSelected.clear();
    GroupTree::Node *selected = tv1->selectedNode();
    if (selected && GroupTree::isAmpNode(selected))
        m_idSelected = KeyToId(GroupTree::key(selected));
    QPointer<GroupAdministrator> self(this);
    emit ItemClick();
    if (self)
        ShowSelectedInList();
}

void GroupAdministrator::treeDoubleClick()
{
    GroupTree::Node *selected = tv1->selectedNode();
    if (!selected)
        return;
    if (GroupTree::isAmpNode(selected))
        emit AmpSelected(PlantStructure::keyId(GroupTree::key(selected)));
    else if (GroupTree::image(selected) != Pic::Root)
        emit GroupSelected(selected->text(0));
}

void GroupAdministrator::treeKeyNavigated()
{
    // A node chosen with the keys counts as a node clicked.
    GroupTree::Node *node = tv1->currentItem();
    tv1->setSelectedNode(node);
    blnGroupSelected = !GroupTree::isAmpNode(node);
    nodeClick(node);
    treeClick();
}

// ---------------------------------------------------------------------------
// Mouse and keys on the list

void GroupAdministrator::listMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    StatusList::Item *row = ListView1->itemAt(pos);
    m_pressPos = pos;
    m_pressKey = StatusList::tag(row);
    m_dragCancelled = false;
    if (!row) {
        objDragItem.clear();
        ListView1->setSelectedItem(nullptr);
        blnGroupSelected = false;
        return;
    }
    objDragItem = StatusList::tag(row);
    ListView1->setSelectedItem(row);
    if (StatusList::isAmpItem(row))
        blnGroupSelected = false;
    emit MouseDown(static_cast<qint16>(button));
}

void GroupAdministrator::listMouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &global,
                                     bool endsDoubleClick)
{
    QPointer<GroupAdministrator> self(this);
    if (m_dragging == DragSource::List) {
        dropAt(global);
    } else if (button == Qt::LeftButton && !endsDoubleClick && !m_dragCancelled) {
        StatusList::Item *row = ListView1->itemAt(pos);
        if (row && StatusList::tag(row) == m_pressKey)
            blnGroupSelected = !StatusList::isAmpItem(row);
        listClick();
    }
    if (self)
        objDragItem.clear();
}

void GroupAdministrator::listClick()
{
    m_idSelected.clear();
    StatusList::Item *row = ListView1->selectedItem();
    if (row && isAmpKey(StatusList::tag(row)))
        m_idSelected = KeyToId(StatusList::tag(row));
    emit ItemClick();
}

void GroupAdministrator::listDoubleClick()
{
    StatusList::Item *row = ListView1->selectedItem();
    if (!row)
        return;
    const QString tag = StatusList::tag(row);
    if (StatusList::isAmpItem(row)) {
        blnGroupSelected = false;
        emit AmpSelected(PlantStructure::keyId(tag));
        return;
    }
    // A group row opens the group in the list; the tree's selection stays.
    GroupTree::Node *node = tv1->nodeByKey(tag);
    if (!node)
        return;
    nodeClick(node);
    node->setExpanded(true);
    blnGroupSelected = true;
}

void GroupAdministrator::listKeyNavigated()
{
    StatusList::Item *row = ListView1->currentItem();
    ListView1->setSelectedItem(row);
    blnGroupSelected = !StatusList::isAmpItem(row);
    listClick();
}

// ---------------------------------------------------------------------------
// Drag and drop

namespace {

// What follows the pointer while an item is dragged: its picture and name.
QCursor dragCursor(const QIcon &icon, const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    const int w = 16 + 6 + fm.horizontalAdvance(text) + 8, h = std::max(20, fm.height() + 4);
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(71, 70, 94));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    icon.paint(&p, QRect(3, (h - 16) / 2, 16, 16));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(22, 0, w - 22, h), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.end();
    return QCursor(pm, 0, 0);
}

} // namespace

void GroupAdministrator::viewMouseMoved(DragSource from, Qt::MouseButtons buttons, const QPoint &pos,
                                        const QPoint &global)
{
    if (m_dragging != DragSource::None) {
        if (tv1->coversGlobal(global))
            dragOverTree(tv1->itemAt(tv1->viewport()->mapFromGlobal(global)));
        else
            tv1->setDropHighlight(nullptr);
        return;
    }
    // The left button alone, in the structure view, once the pointer has
    // really moved: a press that only trembles stays a click.
    if (buttons != Qt::LeftButton || ViewingModeAll() || m_dragCancelled || m_pressKey.isEmpty() ||
        (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    if (from == DragSource::Tree) {
        GroupTree::Node *node = tv1->nodeByKey(m_pressKey);
        if (node && m_pressKey != rootKey() && objDragNode == m_pressKey && GroupTree::isAmpNode(node))
            beginDrag(from, node->text(0), GroupTree::image(node));
    } else if (StatusList::Item *row = ListView1->itemByTag(m_pressKey); row && objDragItem == m_pressKey) {
        beginDrag(from, row->text(0), StatusList::smallPicture(row));
    }
}

void GroupAdministrator::beginDrag(DragSource from, const QString &text, int picture)
{
    m_dragging = from;
    QGuiApplication::setOverrideCursor(dragCursor(tv1->icon(picture), text, tv1->font()));
}

void GroupAdministrator::endDrag()
{
    if (m_dragging == DragSource::None)
        return;
    m_dragging = DragSource::None;
    QGuiApplication::restoreOverrideCursor();
    tv1->setDropHighlight(nullptr);
}

void GroupAdministrator::cancelDrag()
{
    if (m_dragging == DragSource::None)
        return;
    endDrag();
    m_dragCancelled = true;
}

void GroupAdministrator::dragOverTree(GroupTree::Node *node)
{
    tv1->setDropHighlight(node);
    RevealNodeAbove(node);
    if (node)
        tv1->scrollToItem(node);
}

void GroupAdministrator::RevealNodeAbove(GroupTree::Node *node)
{
    // Going down into the last child of an open group above, so that dragging
    // towards the top edge brings the rows above into view one by one.
    while (node) {
        GroupTree::Node *parent = node->parent();
        const int at = parent ? parent->indexOfChild(node) : tv1->indexOfTopLevelItem(node);
        GroupTree::Node *previous = at > 0 ? (parent ? parent->child(at - 1) : tv1->topLevelItem(at - 1)) : nullptr;
        if (!previous) {
            tv1->scrollToItem(parent ? parent : node);
            return;
        }
        if (!isGroupKey(GroupTree::key(previous)) || !previous->isExpanded() || previous->childCount() == 0) {
            tv1->scrollToItem(previous);
            return;
        }
        node = previous->child(previous->childCount() - 1);
    }
}

void GroupAdministrator::dropAt(const QPoint &global)
{
    if (tv1->coversGlobal(global))
        dropOnTree(tv1->itemAt(tv1->viewport()->mapFromGlobal(global)));
    else if (ListView1->coversGlobal(global))
        dropOnList();
    else
        endDrag();
}

void GroupAdministrator::dropOnTree(GroupTree::Node *target)
{
    endDrag();
    if (!target)
        return;
    QPointer<GroupAdministrator> self(this);
    QString sourceKey;
    if (!objDragNode.isEmpty()) {
        // An amplifier dragged inside the tree: onto its own group, or onto an
        // amplifier of it, it is where it was.
        sourceKey = objDragNode;
        GroupTree::Node *source = tv1->nodeByKey(sourceKey);
        if (!source || !source->parent())
            return;
        const QString ownGroup = GroupTree::key(source->parent());
        if (GroupTree::isAmpNode(target)) {
            if (GroupTree::key(target->parent()) == ownGroup)
                return;
            target = target->parent();
        }
        if (!target || GroupTree::key(target) == ownGroup)
            return;
    } else if (!objDragItem.isEmpty()) {
        // A row of the list, amplifier or group. The list may have been
        // refilled meanwhile: then there is no such row any more.
        sourceKey = objDragItem;
        if (!ListView1->itemByTag(sourceKey))
            return;
        GroupTree::Node *source = tv1->nodeByKey(sourceKey);
        if (!source || target == source)
            return;
        if (GroupTree::isAmpNode(target))
            target = target->parent();
    } else {
        return;
    }
    // Nothing moves into itself or below itself.
    if (!target || GroupTree::isWithin(target, tv1->nodeByKey(sourceKey)))
        return;
    const QString targetKey = GroupTree::key(target);
    if (moveToGroup(sourceKey, targetKey) != MoveResult::Moved || !self)
        return;
    nodeClick(tv1->nodeByKey(targetKey));
    objDragNode.clear();
}

void GroupAdministrator::dropOnList()
{
    endDrag();
    QPointer<GroupAdministrator> self(this);
    const int shown = ListView1->Tag().toInt();
    if (!objDragNode.isEmpty()) {
        // An amplifier from the tree joins the group the list shows.
        GroupTree::Node *source = tv1->nodeByKey(objDragNode);
        GroupTree::Node *group = tv1->nodeAt(shown);
        if (source && group && GroupTree::isAmpNode(source) && tv1->indexOf(source->parent()) != shown) {
            if (moveToGroup(objDragNode, GroupTree::key(group)) == MoveResult::Declined) {
                if (self)
                    objDragNode.clear();
                return;
            }
            if (!self)
                return;
        }
    }
    nodeClick(tv1->nodeAt(ListView1->Tag().toInt()));
    objDragNode.clear();
}

GroupAdministrator::MoveResult GroupAdministrator::moveToGroup(const QString &sourceKey, const QString &targetKey)
{
    QPointer<GroupAdministrator> self(this);
    if (targetKey != rootKey() && !confirmAlignment())
        return MoveResult::Declined;
    if (!self)
        return MoveResult::NotMoved;
    // The question waited: everything is looked up again.
    GroupTree::Node *source = tv1->nodeByKey(sourceKey);
    GroupTree::Node *target = tv1->nodeByKey(targetKey);
    if (!source || !target || GroupTree::isWithin(target, source))
        return MoveResult::NotMoved;
    const QString groupName = targetKey == rootKey() ? QString() : target->text(0);
    if (!MoveItemBlock(m_structure.FindIndex(sourceKey), m_structure.FindIndex(targetKey)))
        return MoveResult::NotMoved;
    if (!self)
        return MoveResult::Moved;
    tv1->moveNode(tv1->nodeByKey(sourceKey), tv1->nodeByKey(targetKey));
    RefreshList();
    // A group that moves keeps its own settings: only an amplifier has
    // something to bring into line with its new group.
    if (isAmpKey(sourceKey))
        emit GroupChanged(PlantStructure::keyId(sourceKey), groupName);
    return MoveResult::Moved;
}
