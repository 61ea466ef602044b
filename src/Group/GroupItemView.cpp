#include "GroupItemView.h"

#include <ProgramLook.h>
#include "GroupPictures.h"

#include <QKeyEvent>
#include <QMouseEvent>

GroupItemView::GroupItemView(QWidget *parent) : QTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cell colours are drawn readable against the row they stand on.
    setItemDelegate(new widgets::ReadableItemDelegate(this));
}

QIcon GroupItemView::icon(int n) const
{
    if (n < 1 || n >= static_cast<int>(m_icons.size()))
        return QIcon();
    QIcon &cached = m_icons[n];
    if (cached.isNull())
        cached = group::listIcon(n);
    return cached;
}

bool GroupItemView::coversGlobal(const QPoint &global) const
{
    return isVisible() && viewport()->rect().contains(viewport()->mapFromGlobal(global));
}

void GroupItemView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    // Taken here in every case: a press on the view is never one on the control.
    event->accept();
    emit mouseDown(event->button(), event->position().toPoint());
}

void GroupItemView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        QTreeWidget::mouseMoveEvent(event);
    emit mouseMoved(event->buttons(), event->position().toPoint(), event->globalPosition().toPoint());
}

void GroupItemView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    event->accept();
    const bool endsDoubleClick = m_inDoubleClick;
    m_inDoubleClick = false;
    emit mouseUp(event->button(), event->position().toPoint(), event->globalPosition().toPoint(), endsDoubleClick);
}

void GroupItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base view turns a double click that lands on another item than the
    // first press into a press; that one is a press here too.
    QTreeWidget::mouseDoubleClickEvent(event);
    event->accept();
    m_inDoubleClick = true;
    emit mouseDoubleClicked(event->button(), event->position().toPoint());
}

void GroupItemView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit keyActivated();
        return;
    case Qt::Key_Escape:
        emit escapePressed();
        break;
    default:
        break;
    }
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    if (currentItem() != before && currentItem())
        emit keyNavigated();
}
