#pragma once
// Whether a key is down or was pressed since the last question about it, for
// keys the program polls from a timer instead of handling in a window (Page Up
// and Page Down cycle the open windows of one kind). Only key presses that
// reach this program's windows are seen: a key pressed while another program
// has the keyboard belongs to that program.
#include <Qt>

namespace platform {

class KeyState
{
public:
    // True when the key is held down now or was pressed since the previous
    // call for the same key; the call forgets the earlier press. The first
    // call starts watching the application's key events.
    static bool pressedSinceLastAsk(Qt::Key key);
};

} // namespace platform
