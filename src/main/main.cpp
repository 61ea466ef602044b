// Corvanta: the splash, the login when accounts exist, then the main window.
#include "app/Artwork.h"
#include "app/ProgramVersion.h"
#include "app/StartUp.h"

#include <ProgramLook.h>
#include <WindowPlacement.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(ProgramVersion::Major())
                                            .arg(ProgramVersion::Minor())
                                            .arg(ProgramVersion::Revision()));
    QApplication::setWindowIcon(Artwork::programIcon());
    widgets::applyProgramLook();
    platform::placement::install();
    // The windows hand over to one another (the splash closes before the login
    // opens); the program ends only where it says so.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!StartUp::Run())
        return 1;
    const int code = QApplication::exec();
    StartUp::UnloadAll();
    return code;
}
