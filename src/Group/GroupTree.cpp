/*
 * Keeps the tree's items together with two indexes: a list in the order of adding, which gives the
 * collection index, and a hash from key to item. The key and both picture numbers live in the item
 * under private data roles, so the static readers need nothing but the node. Nodes must be added,
 * rekeyed and removed through these methods, or list, hash and tree drift apart. When the current
 * item changes, the old and the new node swap pictures through showPictureOf().
 */
#include "GroupTree.h"
#include "GroupPictures.h"

#include <QHeaderView>

namespace {
enum Role { KeyRole = Qt::UserRole + 1, ImageRole, SelectedImageRole };
} // namespace

GroupTree::GroupTree(QWidget *parent) : GroupItemView(parent)
{
    setObjectName(QStringLiteral("tv1"));
    setColumnCount(1);
    header()->hide();
    setIndentation(16);
    setRootIsDecorated(true);
    // contains() compares pointers without following them, and it also sorts out null, which is
    // never in the list.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](Node *now, Node *before) {
        // Only nodes still in the collection: the one before may be on its way out.
        if (m_nodes.contains(before))
            showPictureOf(before, false);
        if (m_nodes.contains(now))
            showPictureOf(now, true);
    });
}

GroupTree::Node *GroupTree::addNode(Node *parent, const QString &key, const QString &text, int image,
                                    int selectedImage)
{
    if (key.isEmpty() || m_byKey.contains(key))
        return nullptr;
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    node->setData(0, ImageRole, image);
    node->setData(0, SelectedImageRole, selectedImage);
    node->setIcon(0, icon(image));
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    m_nodes.append(node);
    m_byKey.insert(key, node);
    return node;
}

void GroupTree::removeNode(Node *node)
{
    if (!node)
        return;
    QVector<Node *> gone{node};
    // The list grows while it is walked: entry i appends its children, until the whole subtree is
    // in it, node first.
    for (int i = 0; i < gone.size(); ++i)
        for (int c = 0; c < gone.at(i)->childCount(); ++c)
            gone.append(gone.at(i)->child(c));
    // Done while the items are still alive, so that the view does not choose a neighbour as the
    // current item during the delete.
    if (gone.contains(currentItem()))
        setSelectedNode(nullptr);
    // The bookkeeping comes before the delete because key() reads the item, and the handler for a
    // changed current item trusts m_nodes.
    for (Node *n : gone) {
        if (key(n) == m_dropHighlightKey)
            m_dropHighlightKey.clear();
        m_nodes.removeOne(n);
        m_byKey.remove(key(n));
    }
    delete node; // deletes the children with it
}

void GroupTree::clearNodes()
{
    setSelectedNode(nullptr);
    m_dropHighlightKey.clear();
    // Emptied before the items are destroyed, so a signal raised by clear() finds no node to
    // touch.
    m_nodes.clear();
    m_byKey.clear();
    clear();
}

GroupTree::Node *GroupTree::nodeAt(int index) const
{
    return index >= 1 && index <= m_nodes.size() ? m_nodes.at(index - 1) : nullptr;
}

int GroupTree::indexOf(const Node *node) const
{
    // The list answers -1 for a node it does not hold, which the + 1 turns into 0.
    return node ? static_cast<int>(m_nodes.indexOf(const_cast<Node *>(node))) + 1 : 0;
}

QString GroupTree::key(const Node *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

int GroupTree::image(const Node *node)
{
    return node ? node->data(0, ImageRole).toInt() : 0;
}

int GroupTree::selectedImage(const Node *node)
{
    return node ? node->data(0, SelectedImageRole).toInt() : 0;
}

bool GroupTree::setKey(Node *node, const QString &newKey)
{
    if (!node || newKey.isEmpty())
        return false;
    const QString old = key(node);
    // Without this test a node would be refused its own key as taken.
    if (old == newKey)
        return true;
    if (m_byKey.contains(newKey))
        return false;
    m_byKey.remove(old);
    m_byKey.insert(newKey, node);
    node->setData(0, KeyRole, newKey);
    return true;
}

void GroupTree::setImages(Node *node, int image, int selectedImage)
{
    if (!node)
        return;
    node->setData(0, ImageRole, image);
    node->setData(0, SelectedImageRole, selectedImage);
    showPictureOf(node, node == currentItem());
}

bool GroupTree::isAmpNode(const Node *node)
{
    return node && group::isAmpPicture(image(node));
}

GroupTree::Node *GroupTree::selectedNode() const
{
    Node *node = currentItem();
    // Qt can keep a current item that is not selected; such a node does not count as the
    // selection.
    return node && node->isSelected() ? node : nullptr;
}

void GroupTree::setSelectedNode(Node *node)
{
    if (!node) {
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    setCurrentItem(node);
    node->setSelected(true);
}

void GroupTree::expandAllNodes(bool expanded)
{
    for (Node *n : std::as_const(m_nodes))
        n->setExpanded(expanded);
}

bool GroupTree::moveNode(Node *node, Node *newParent)
{
    if (!node || !newParent)
        return false;
    if (isWithin(newParent, node))
        return false;
    // Taking an item out of the tree loses its expanded state and its place as current item, so
    // both are noted first and restored below. m_nodes is not touched: the node keeps its
    // collection index under the new parent.
    Node *oldParent = node->parent();
    const bool wasCurrent = node == currentItem();
    const bool expanded = node->isExpanded();
    if (oldParent)
        oldParent->removeChild(node);
    else
        takeTopLevelItem(indexOfTopLevelItem(node));
    newParent->addChild(node);
    node->setExpanded(expanded);
    if (wasCurrent)
        setSelectedNode(node);
    return true;
}

bool GroupTree::isWithin(const Node *node, const Node *ancestor)
{
    for (const Node *n = node; n; n = n->parent())
        if (n == ancestor)
            return true;
    return false;
}

void GroupTree::setDropHighlight(Node *node)
{
    // No node gives an empty key. addNode() and setKey() refuse empty keys, so looking one up
    // finds nothing.
    const QString wanted = key(node);
    if (wanted == m_dropHighlightKey)
        return;
    if (Node *old = nodeByKey(m_dropHighlightKey)) {
        // An invalid QVariant removes the colour, and the row falls back to the view's own.
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_dropHighlightKey = wanted;
    if (node) {
        node->setBackground(0, palette().color(QPalette::Highlight).lighter(140));
        node->setForeground(0, palette().color(QPalette::HighlightedText));
    }
}

void GroupTree::showPictureOf(Node *node, bool selected)
{
    if (node)
        node->setIcon(0, icon(selected ? selectedImage(node) : image(node)));
}
