#pragma once
// The access codes in front of the TAVO window's protected editors: one for
// the advanced parameters, one for the equalizer. They are settings: section
// [TAVO] of settings.ini may hold the SHA-256 of another code as
// AdvancedCodeSHA256 or EqualizerCodeSHA256 (64 hex digits); without a usable
// entry the factory code applies. Only digests are kept, in the program and in
// memory; a code is checked exactly (case and blanks count).
#include "ServicePassword.h"

#include <QString>

namespace tavoeditors {

enum class AccessCodeKind { Advanced, Equalizer };

// The code of that kind from the settings file (empty: settings.ini of the
// program folder).
tech::ServicePassword accessCode(AccessCodeKind kind, const QString &settingsFile = QString());

} // namespace tavoeditors
