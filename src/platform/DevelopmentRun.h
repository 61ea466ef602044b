#pragma once
#include <QtGlobal>

namespace platform {
// True only in a development run (the environment variable
// CORVANTA_DEVELOPMENT_RUN set to 1); what it gates, such as block dumps,
// does nothing in normal use.
inline bool isDevelopmentRun()
{
    return qEnvironmentVariableIntValue("CORVANTA_DEVELOPMENT_RUN") == 1;
}
} // namespace platform
