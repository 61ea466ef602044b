#pragma once
// A progress bar of the caller's window, as the bulk writes drive it: its
// range, its position and whether it shows. The host adapts its own control.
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
};
