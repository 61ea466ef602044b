// Shared entry point of every test executable: one application object for the
// whole run (the code under test pumps the Qt event loop), offscreen, and a
// fresh program folder so that no test sees another's files.
#include "TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef CORVANTA_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Offscreen always; an executable registered with screens of its own
    // (offscreen:configfile=...) keeps them.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen" && !platform.startsWith("offscreen:"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test mode, also when a test binary is started by hand rather than
    // through ctest: serial ports map to no real device and the transports
    // refuse any destination outside loopback.
    qputenv("CORVANTA_TEST", "1");
    // The protocol object's UDP defaults point at loopback and at ports of this
    // run, so that test binaries running side by side never meet on 8001.
    if (qEnvironmentVariableIsEmpty("CORVANTA_UDP_LOCAL_PORT"))
        qputenv("CORVANTA_UDP_LOCAL_PORT", QByteArray::number(testenv::freeUdpPort()));
    if (qEnvironmentVariableIsEmpty("CORVANTA_UDP_REMOTE_PORT"))
        qputenv("CORVANTA_UDP_REMOTE_PORT", QByteArray::number(testenv::freeUdpPort()));
    if (qEnvironmentVariableIsEmpty("CORVANTA_UDP_BROADCAST"))
        qputenv("CORVANTA_UDP_BROADCAST", "127.0.0.1");
    // The locales the build generated, for the program's run under LANG (the
    // application takes the C library's locale from it as it starts) and for
    // the tests that switch locales themselves.
    if (qEnvironmentVariableIsEmpty("LOCPATH"))
        qputenv("LOCPATH", CORVANTA_LOCALE_DIR);
    QTemporaryDir programDir;
    if (qEnvironmentVariableIsEmpty("CORVANTA_PROGRAM_DIR"))
        qputenv("CORVANTA_PROGRAM_DIR", programDir.path().toLocal8Bit());
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
