#pragma once
// What the system colours of OleColor resolve to: the classic desktop scheme,
// so panels look the same whatever the Linux desktop theme is, or the
// program's own look once it is given.
#include <QPalette>

namespace widgets {

// Resolves the system colours from now on to the roles of that palette, each
// to the role the classic scheme uses it for: the button face is the face of
// windows, the window background the face of fields, and so on.
void useSystemScheme(const QPalette &palette);
// Back to the classic scheme.
void useClassicSystemScheme();

} // namespace widgets
