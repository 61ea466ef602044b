#include "ProgramFolder.h"
#include "ProtocolFrame.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvanta"));
    std::printf("Corvanta - amplifier network control (development build)\n");
    std::printf("The main window is not built yet. This build provides:\n");
    std::printf("  - the protocol log with zip archiving\n");
    std::printf("  - the amplifier wire frame (build, escape, check)\n");
    std::printf("  - ini files (settings, window layout store) with safe saving\n");
    std::printf("Program folder: %s\n", qPrintable(platform::programFolder()));
    const QByteArray frame = ProtocolFrame::BuildFrame(1, 'S', QByteArray());
    std::printf("Status request to amplifier 1 on the wire: %s\n", frame.toHex(' ').toUpper().constData());
    return 0;
}
