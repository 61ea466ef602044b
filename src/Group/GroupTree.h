#pragma once
// The tree of the group control (tv1): nodes with a key, a text, a picture and
// a selected-state picture (numbers of the control's image list), kept in a
// node collection whose index is the order the nodes were added, from 1; a
// removed node leaves the collection with its descendants and the later
// indices move down.
#include "GroupItemView.h"

#include <QHash>
#include <QVector>

class GroupTree : public GroupItemView
{
    Q_OBJECT
public:
    using Node = QTreeWidgetItem;

    explicit GroupTree(QWidget *parent = nullptr);

    // Adds a node as the last child of parent (a top-level node for none).
    // nullptr, and nothing added, when the key is empty or taken.
    Node *addNode(Node *parent, const QString &key, const QString &text, int image, int selectedImage);
    // Removes the node with all its descendants.
    void removeNode(Node *node);
    void clearNodes();

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    Node *nodeByKey(const QString &key) const { return m_byKey.value(key, nullptr); }
    // By collection index, from 1; nullptr outside the collection.
    Node *nodeAt(int index) const;
    int indexOf(const Node *node) const; // 0 for none

    static QString key(const Node *node);
    static int image(const Node *node);
    static int selectedImage(const Node *node);
    // False, and nothing changed, when the key is empty or another node has it.
    bool setKey(Node *node, const QString &key);
    void setImages(Node *node, int image, int selectedImage);
    // An amplifier node: one of the amplifier pictures.
    static bool isAmpNode(const Node *node);

    Node *selectedNode() const;
    void setSelectedNode(Node *node);
    void expandAllNodes(bool expanded);

    // Makes the node the last child of newParent. False, and nothing changed,
    // when newParent is the node itself or one of its descendants.
    bool moveNode(Node *node, Node *newParent);
    // True when node is ancestor itself or lies below it.
    static bool isWithin(const Node *node, const Node *ancestor);

    // The node marked as the place a dragged item would drop on; none clears it.
    void setDropHighlight(Node *node);
    Node *dropHighlight() const { return nodeByKey(m_dropHighlightKey); }

private:
    void showPictureOf(Node *node, bool selected);

    QVector<Node *> m_nodes;
    QHash<QString, Node *> m_byKey;
    QString m_dropHighlightKey;
};
