#pragma once
// The enumerations both monitor controls publish, with their fixed numbers.
#include <QtGlobal>

// Background skins. The number is kept and stored with the host's form; the
// panels are drawn the same whatever it is.
enum class TipiSfondo : qint32 {
    Azzurro = 0,
    radica = 1,
    Blu = 2,
    Legno = 3,
};

// Kinds of rows in the event list; also the number of the row's icon.
enum class EventType : qint32 {
    MAINS_LOST = 1,
    PROTECT = 2,
    Temperature = 3,
};
