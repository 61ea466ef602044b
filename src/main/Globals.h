#pragma once
// Program-wide state of the main program that windows of several kinds read.
#include "SettingsFile.h"

#include <QDateTime>

#include <array>

// Whether the operator who logged in is a system administrator. False at
// start; only a successful login sets it.
extern bool UserIsAdministrator;

// When the next periodic status e-mail is due (null while none is planned).
extern QDateTime NextPeriodicEMailTime;

// The alarm, socket, load, parallel-port and log settings as the main window
// read them from settings.ini, and as the preferences change them.
extern MonitoringSettings Monitoring;

// Output damping of a channel: the cable that joins it to its loudspeakers.
struct DampingEntry
{
    bool blnMetric = false;
    double dblLen = 0;    // metres when metric, else feet
    double dblSize = 0;   // position in the cable size list
};

// DampingTable[id][channel] for device ids 1 to 99 and channels 1 and 2
// (entries 0 are kept unused).
extern std::array<std::array<DampingEntry, 3>, 100> DampingTable;

// Metric cables of size position 9 on both channels of every device; lengths
// stay as they are.
void InitDampingTable();
