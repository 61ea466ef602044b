#pragma once
// The machine's serial ports as the program numbers them (COM1, COM2, ...):
// which numbers lead to a real device, and whether that device can be opened
// right now. Numbers map to devices as SerialControl::devicePathFor says (the
// default /dev/ttyS(n-1), or an override per number); a default device counts
// only when the system reports a port behind it, since most machines carry
// many /dev/ttyS nodes without a UART. A port the system reports that no
// number leads to (a USB adapter without an override) is listed with number 0,
// so the caller can say how to reach it.
//
// Probing opens the device without waiting for a carrier and closes it at
// once: it never blocks.
#include <QList>
#include <QString>

namespace platform {

struct SerialPortEntry
{
    enum class State {
        Free,         // opened and closed again: usable
        InUse,        // another program (or another part of this one) holds it
        NoAccess,     // this user may not read and write the device
        Unusable,     // the device exists but does not open as a serial port
        Missing,      // no device behind the number
    };

    int number = 0;   // the COM number; 0 for a port no number leads to
    QString devicePath;
    State state = State::Missing;
    QString detail;   // the system's reason when it did not open

    bool usable() const { return state == State::Free; }
};

class SerialPortList
{
public:
    // The numbers first to last that lead to a real device, in ascending
    // order, each probed; then the system's ports that no number reaches.
    static QList<SerialPortEntry> list(int first = 1, int last = 100);
    // One number, probed now.
    static SerialPortEntry probe(int number);
    // The device path, probed now (number 0).
    static SerialPortEntry probePath(const QString &devicePath);
    // Whether a number leads to a device that exists.
    static bool exists(int number);
    // "in use", "no access", ... for messages and logs.
    static QString stateText(SerialPortEntry::State state);
};

} // namespace platform
