/*
 * Holds the program's shared state; the damping table starts zeroed and non-metric, and gets its
 * defaults only once InitDampingTable runs.
 */
#include "Globals.h"

bool UserIsAdministrator = false;
QDateTime NextPeriodicEMailTime;
MonitoringSettings Monitoring;
std::array<std::array<DampingEntry, 3>, 100> DampingTable{};

void InitDampingTable()
{
    for (int id = 1; id <= 99; ++id) {
        for (int channel = 1; channel <= 2; ++channel) {
            DampingTable[id][channel].blnMetric = true;
            DampingTable[id][channel].dblSize = 9;
        }
    }
}
