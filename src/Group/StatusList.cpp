/*
 * Builds and updates the rows of a flat, report-style list on top of a tree widget. One constant
 * table, indexed by column number, supplies the header texts, alignments and widths. Rows come
 * from addItem, which stores a key and picture numbers in item data beside what is drawn; later
 * updates find the row by that key and go through the write helpers, which compare first and
 * return false when there is nothing to do. A private delegate paints cells that have a picture
 * but no text and leaves the others to the stock painting.
 */
#include "StatusList.h"
#include "GroupPictures.h"

#include <Twips.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <ProgramLook.h>

#include <QStyledItemDelegate>
#include <array>

namespace {

// TagRole is kept in column 0 alone, PictureRole in each cell. The number is stored because an
// icon cannot be compared with a picture number.
enum Role { TagRole = Qt::UserRole + 1, PictureRole };

struct Column
{
    const char *header;
    double percent; // of (list width - 130 twips); 0: the width it was created with
    bool centred;
};

// The position in the table is the column number. A surplus row does not compile, but a missing
// one does and leaves the last column without a header or width.
constexpr std::array<Column, StatusList::ColumnCount> kColumns = {{
    {"Name", 14, false}, {"Id", 4, true}, {"Ch.s", 6, true}, {"OnLine", 6.5, true}, {"On", 4, true},
    {"Ready", 5.8, true}, {"Temp", 5.5, true}, {"Prot.", 5, true}, {"Mains", 6, true}, {"Solo", 5, true},
    {"Ch1", 4.3, true}, {"Ch2", 4.3, true}, {"Ch3", 4.3, true}, {"Ch4", 4.3, true},
    {"Ch1 Ohm(Max-Min)", 15, false}, {"Ch2 Ohm(Max-Min)", 15, false}, {"Idle ch1", 7, true},
    {"Idle ch2", 7, true}, {"P.En.", 5.5, true}, {"Ip Addr.", 0, false}, {"Task", 75, false},
}};

// Lamp cells (a picture and no text) show their lamp in the middle of the
// cell, so that a column of lamps lines up under its header.
class CellDelegate : public widgets::ReadableItemDelegate
{
public:
    using widgets::ReadableItemDelegate::ReadableItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        if (index.column() == 0 || !o.text.isEmpty() || o.icon.isNull()) {
            // The untouched option is passed because the base paint fills its own copy through
            // initStyleOption.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The icon leaves the option before the style draws, so the style paints only background
        // and selection and reserves no room for a decoration; the icon then goes on top.
        const QIcon icon = o.icon;
        o.icon = QIcon();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);
        const QRect r = QStyle::alignedRect(o.direction, Qt::AlignCenter, o.decorationSize, option.rect);
        icon.paint(painter, r);
    }
};

} // namespace

StatusList::StatusList(QWidget *parent) : GroupItemView(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(ColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setItemDelegate(new CellDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void StatusList::setColumnHeaders()
{
    QStringList headers;
    for (const Column &c : kColumns)
        headers << QString::fromLatin1(c.header);
    setHeaderLabels(headers);
    for (int column = 0; column < ColumnCount; ++column)
        headerItem()->setTextAlignment(column, kColumns[column].centred ? Qt::AlignCenter
                                                                        : Qt::AlignLeft | Qt::AlignVCenter);
}

// The percentages add up to 203.5, so the columns are wider than the list and the horizontal
// scroll bar is needed.
void StatusList::setColumnWidths(double listWidthTwips)
{
    for (int n = 0; n < ColumnCount; ++n)
        if (kColumns[n].percent > 0)
            setColumnWidth(n, twips::toPixelsX((listWidthTwips - 130) * kColumns[n].percent / 100.0));
}

StatusList::Item *StatusList::addItem(const QString &text, int smallPicture, const QString &itemTag)
{
    auto *item = new QTreeWidgetItem(this, QStringList{text});
    // Short cells read best centred under their header; the name, the load
    // texts, the address and the schedule from the left.
    for (int column = 1; column < ColumnCount; ++column)
        if (kColumns[column].centred)
            item->setTextAlignment(column, Qt::AlignCenter);
    // This write is forced, so picture 0 is stored too; a fresh cell already reads as 0 and an
    // unforced write would skip it.
    setSmallPicture(item, smallPicture);
    setTag(item, itemTag);
    return item;
}

StatusList::Item *StatusList::itemByTag(const QString &wanted) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (tag(topLevelItem(i)) == wanted)
            return topLevelItem(i);
    return nullptr;
}

QString StatusList::tag(const Item *item)
{
    return item ? item->data(0, TagRole).toString() : QString();
}

void StatusList::setTag(Item *item, const QString &itemTag)
{
    if (item)
        item->setData(0, TagRole, itemTag);
}

int StatusList::picture(const Item *item, int column)
{
    return item ? item->data(column, PictureRole).toInt() : 0;
}

// Number and icon must change together, since the comparison sees only the number. An icon set
// directly on the item would go unnoticed here.
bool StatusList::writePicture(Item *item, int column, int pic, bool force) const
{
    if (!item || (!force && picture(item, column) == pic))
        return false;
    item->setData(column, PictureRole, pic);
    item->setIcon(column, icon(pic));
    return true;
}

bool StatusList::writeText(Item *item, int column, const QString &text, bool force)
{
    if (!item || (!force && item->text(column) == text))
        return false;
    item->setText(column, text);
    return true;
}

bool StatusList::writeToolTip(Item *item, int column, const QString &tip, bool force)
{
    if (!item || (!force && item->toolTip(column) == tip))
        return false;
    item->setToolTip(column, tip);
    return true;
}

// An uncoloured cell has no brush and reads as black, so an unforced write of black to it stores
// nothing.
QColor StatusList::colour(const Item *item, int column)
{
    const QVariant v = item ? item->data(column, Qt::ForegroundRole) : QVariant();
    return v.isValid() ? v.value<QBrush>().color() : QColor(0, 0, 0);
}

bool StatusList::writeColour(Item *item, int column, const QColor &c, bool force)
{
    if (!item || (!force && colour(item, column) == c))
        return false;
    item->setForeground(column, c);
    return true;
}

// The decision rests on the picture in column 0, not on the key, so that picture has to be set
// first.
bool StatusList::isAmpItem(const Item *item)
{
    return item && group::isAmpPicture(smallPicture(item));
}

StatusList::Item *StatusList::selectedItem() const
{
    const QList<Item *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// A null item just clears the selection. Otherwise the row is selected explicitly, because whether
// setCurrentItem selects depends on the selection mode.
void StatusList::setSelectedItem(Item *item)
{
    clearSelection();
    if (item) {
        setCurrentItem(item);
        item->setSelected(true);
    }
}
