#include "StatusList.h"
#include "GroupPictures.h"

#include <Twips.h>

#include <QHeaderView>
#include <array>

namespace {

enum Role { TagRole = Qt::UserRole + 1, PictureRole };

struct Column
{
    const char *header;
    double percent; // of (list width - 130 twips); 0: the width it was created with
};

constexpr std::array<Column, StatusList::ColumnCount> kColumns = {{
    {"Name", 14}, {"Id", 4}, {"Ch.s", 6}, {"OnLine", 6.5}, {"On", 4}, {"Ready", 5.8}, {"Temp", 5.5},
    {"Prot.", 5}, {"Mains", 6}, {"Solo", 5}, {"Ch1", 4.3}, {"Ch2", 4.3}, {"Ch3", 4.3}, {"Ch4", 4.3},
    {"Ch1 Ohm(Max-Min)", 15}, {"Ch2 Ohm(Max-Min)", 15}, {"Idle ch1", 7}, {"Idle ch2", 7}, {"P.En.", 5.5},
    {"Ip Addr.", 0}, {"Task", 75},
}};

} // namespace

StatusList::StatusList(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(ColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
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
}

void StatusList::setColumnWidths(double listWidthTwips)
{
    for (int n = 0; n < ColumnCount; ++n)
        if (kColumns[n].percent > 0)
            setColumnWidth(n, twips::toPixelsX((listWidthTwips - 130) * kColumns[n].percent / 100.0));
}

StatusList::Item *StatusList::addItem(const QString &text, int smallPicture, const QString &itemTag)
{
    auto *item = new QTreeWidgetItem(this, QStringList{text});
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

int StatusList::smallPicture(const Item *item)
{
    return item ? item->data(0, PictureRole).toInt() : 0;
}

void StatusList::setSmallPicture(Item *item, int picture)
{
    if (!item)
        return;
    item->setData(0, PictureRole, picture);
    item->setIcon(0, group::listIcon(picture));
}

bool StatusList::isAmpItem(const Item *item)
{
    return item && group::isAmpPicture(smallPicture(item));
}

StatusList::Item *StatusList::selectedItem() const
{
    const QList<Item *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void StatusList::setSelectedItem(Item *item)
{
    clearSelection();
    if (item) {
        setCurrentItem(item);
        item->setSelected(true);
    }
}
