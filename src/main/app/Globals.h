#pragma once
// Program-wide state of the main program that windows of several kinds read.
#include "public/Public.h"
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

