#pragma once
// What the tree and the status list of the group control share: an item view
// whose mouse and key actions reach the control as plain notifications (press,
// move, release, double click, navigation), in the order the control's
// handlers expect them, and the pictures of the image list as icons.
//
// The view's own handling (focus, selection, expanding a node) runs first;
// the notification follows. A move with the left button held is not handed to
// the base view: it would sweep the selection along, and the control uses
// such a move to drag an item instead.
#include <QIcon>
#include <QTreeWidget>
#include <array>

class GroupItemView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit GroupItemView(QWidget *parent = nullptr);

    // Picture n of the image list (1 to 28) as an icon; a null icon otherwise.
    QIcon icon(int n) const;

    // True when a point given in global coordinates lies over the view's items.
    bool coversGlobal(const QPoint &global) const;

signals:
    // A button went down (the second press of a double click is no press).
    void mouseDown(Qt::MouseButton button, const QPoint &pos);
    void mouseMoved(Qt::MouseButtons buttons, const QPoint &pos, const QPoint &global);
    // A button came up; endsDoubleClick for the release after a double click,
    // which is no click.
    void mouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &global, bool endsDoubleClick);
    void mouseDoubleClicked(Qt::MouseButton button, const QPoint &pos);
    // The current item was changed by a key.
    void keyNavigated();
    // Return or Enter on the current item.
    void keyActivated();
    void escapePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_inDoubleClick = false;
    mutable std::array<QIcon, 29> m_icons;
};
