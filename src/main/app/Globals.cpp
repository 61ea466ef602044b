/*
 * Gives the program-wide state its one definition and its starting values.
 */
#include "Globals.h"

bool UserIsAdministrator = false;
QDateTime NextPeriodicEMailTime;
MonitoringSettings Monitoring;
