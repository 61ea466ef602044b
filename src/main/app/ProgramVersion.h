#pragma once
// What the program tells about itself: its release numbers, the product name
// of the edition it runs as and the texts of its version information.
#include "CommonEnums.h"

#include <QString>

namespace ProgramVersion {

int Major();
int Minor();
int Revision();

// "Release 3.1.4".
QString ReleaseText();

// The application's title, as the maker's own edition shows it.
QString Title();

// The product text of the main window's caption: the edition's product name,
// " rel. " and the release numbers ("Corvanta rel. 3.1.4").
QString AppName(CustomerVersion edition);

// The legal notice and the file description of the version information.
QString LegalCopyright();
QString FileDescription();

// The edition the program runs as, from the marker file of the program folder.
CustomerVersion Edition();

} // namespace ProgramVersion
