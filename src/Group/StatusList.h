#pragma once
// The status list of the group control (ListView1): a list in report view with
// 21 columns whose rows carry the key of the item they show (their tag) and a
// picture number of the control's image list. The list's own tag holds the
// tree index of the node whose children it shows.
//
// The cells of a row are written through the write* helpers, which compare
// with what the cell shows and write only a difference (or everything when
// forced): a status that changes several times a second then touches only
// the cells that really changed, and the view repaints only those.
#include "GroupItemView.h"

class StatusList : public GroupItemView
{
    Q_OBJECT
public:
    using Item = QTreeWidgetItem;
    static constexpr int ColumnCount = 21;
    // A cell picture that shows nothing.
    static constexpr int NoPicture = -1;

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
    using GroupItemView::itemAt;

    static QString tag(const Item *item);
    static void setTag(Item *item, const QString &tag);
    static int smallPicture(const Item *item) { return picture(item, 0); }
    void setSmallPicture(Item *item, int picture) { writePicture(item, 0, picture, true); }
    // An amplifier row: one of the amplifier pictures.
    static bool isAmpItem(const Item *item);

    // The picture number of a cell (column 0 is the item itself); 0 before
    // any was written.
    static int picture(const Item *item, int column);
    // Each writes when force is set or the cell shows something else, and
    // tells whether it wrote.
    bool writePicture(Item *item, int column, int picture, bool force) const;
    static bool writeText(Item *item, int column, const QString &text, bool force);
    static bool writeToolTip(Item *item, int column, const QString &tip, bool force);
    // Text colour; a cell that was never coloured shows black.
    static bool writeColour(Item *item, int column, const QColor &colour, bool force);
    static QColor colour(const Item *item, int column);

    Item *selectedItem() const;
    void setSelectedItem(Item *item);

private:
    QString m_tag;
};
