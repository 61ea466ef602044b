#pragma once
// What the print windows share: they see every key press before the control
// that has the focus, and closing one discards it.
class QObject;
class QWidget;

namespace printwindows {

// Makes `filter` see the key presses of the window and of every control on it first.
void previewKeys(QWidget *window, QObject *filter);

// Takes the window out of the open windows, hides it and deletes it once
// control is back in the event loop (a caller up the stack may still be in it).
void discard(QWidget *window);

// While a print runs, events are handled inside the button handler that
// started it; a window discarded then (Cancel, Close) must outlive that
// handler. While a hold exists discarded windows are only hidden; they are
// deleted when the last hold ends.
class DeletionHold
{
public:
    DeletionHold();
    ~DeletionHold();
    DeletionHold(const DeletionHold &) = delete;
    DeletionHold &operator=(const DeletionHold &) = delete;
};

} // namespace printwindows
