#pragma once
// A progress bar of the caller's window, as the bulk writes drive it: its
// range, its position and whether it shows. The host adapts its own control.
// A bulk write holds its own reference to the adapter for as long as it runs,
// so the adapter outlives a window that closes during the write; an adapter
// should hold its control through a QPointer and do nothing once it is gone.
#include <QtGlobal>

class IProgressBar
{
public:
    virtual ~IProgressBar() = default;
    virtual void setMax(qint32 value) = 0;
    virtual void setMin(qint32 value) = 0;
    virtual qint32 Value() const = 0;
    virtual void setValue(qint32 value) = 0;
    virtual void setVisible(bool visible) = 0;
    // Brings the bar in front of its window's other controls.
    virtual void ZOrder() {}
};
