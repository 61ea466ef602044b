#pragma once
// The status list of the group control (ListView1): a list in report view with
// 21 columns whose rows carry the key of the item they show (their tag) and a
// picture number of the control's image list. The list's own tag holds the
// tree index of the node whose children it shows.
#include <QTreeWidget>

class StatusList : public QTreeWidget
{
    Q_OBJECT
public:
    using Item = QTreeWidgetItem;
    static constexpr int ColumnCount = 21;

    explicit StatusList(QWidget *parent = nullptr);

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // Writes the 21 header texts.
    void setColumnHeaders();
    // Sets the widths of every column but "Ip Addr." from the list's width in twips.
    void setColumnWidths(double listWidthTwips);

    Item *addItem(const QString &text, int smallPicture, const QString &tag);
    Item *itemByTag(const QString &tag) const;
    int itemCount() const { return topLevelItemCount(); }
    Item *itemAt(int row) const { return topLevelItem(row); }

    static QString tag(const Item *item);
    static void setTag(Item *item, const QString &tag);
    static int smallPicture(const Item *item);
    static void setSmallPicture(Item *item, int picture);
    // An amplifier row: one of the amplifier pictures.
    static bool isAmpItem(const Item *item);

    Item *selectedItem() const;
    void setSelectedItem(Item *item);

private:
    QString m_tag;
};
