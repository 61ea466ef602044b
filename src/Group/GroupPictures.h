#pragma once
// The pictures of the group control, drawn in code: the 28 pictures of its
// image list (numbered from 1, shared by the tree and the status list), the
// four transmission pictures and the brushed-metal background.
#include <QIcon>
#include <QImage>

namespace group {

// Numbers of the image list that the views test or set.
namespace Pic {
constexpr int LampProblem = 11;  // lit red ball
constexpr int LampPresent = 12;  // lit green ball
constexpr int LampNoProblem = 13; // dark red ball
constexpr int LampAbsent = 14;   // dark green ball
constexpr int AmpOffline = 21;   // grey-blue triangle
constexpr int AmpOnline = 22;    // light green triangle
constexpr int AmpAlert = 23;     // red triangle
constexpr int Root = 24;         // yellow house
constexpr int GroupSelected = 25;
constexpr int Group = 26;
constexpr int AmpMismatch = 27;  // orange triangle with an exclamation mark
constexpr int LampMuted = 28;    // lit yellow ball
constexpr int Count = 28;
} // namespace Pic

// Picture n (1 to 28) of the image list, 16 x 16 pixels on a transparent
// ground; a null image for any other number.
QImage listPicture(int n);
QIcon listIcon(int n);

// True for the pictures that mark an amplifier (21, 22, 23, 27).
constexpr bool isAmpPicture(int n)
{
    return n == Pic::AmpOffline || n == Pic::AmpOnline || n == Pic::AmpAlert || n == Pic::AmpMismatch;
}

// The transmission pictures, 24 x 24 pixels on white (the transparent colour
// of the box that shows them).
enum class TxPicture { No, InProgress, Ok, Failed };
QImage txPicture(TxPicture which);

// The background: brushed metal, 629 x 453 pixels, stretched by its holder.
QImage brushedMetal();

} // namespace group
