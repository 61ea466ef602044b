#pragma once
// What the amplifier, damping and assistant windows need of the main window,
// filled once by the main window (or by a test). Until it is filled the
// windows find no network control and send nothing; a procedure whose hook is
// empty does nothing (the preset and limiter procedures belong to other parts
// of the program and are connected through these hooks).
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class GroupAdministrator;
class ocxTeranox;
struct Amplifiers;

namespace ampwindows {

struct Host
{
    QPointer<ocxTeranox> control;
    QPointer<GroupAdministrator> group;
    // The owner of the windows (they stay above it); none: free windows.
    QPointer<QWidget> mainWindow;

    // The assistant's service changes are refused (no administrator logged in).
    std::function<bool()> assistantReadOnly;

    // Preset handling of the main window: true with the preset's name when
    // saved or loaded. intMode 0 a file, 1 and 2 a slot of the amplifier.
    std::function<bool(qint16 id, QString &name, qint16 mode)> savePreset;
    std::function<bool(qint16 id, QString &name, qint16 mode)> loadPreset;
    std::function<void(qint16 id)> printPreset;
    std::function<void(qint16 id, qint16 channel)> copyDspOtherSettings;
    // The TAVO amplifier's window (it implements AmpInterf and its name begins
    // "frmAmp"): created for a TAVO amplifier, and given the record's TAVO
    // settings after the common filling. Without it a TAVO amplifier opens nothing.
    std::function<QWidget *(qint16 id)> createTavoWindow;
    std::function<void(QWidget *window, const Amplifiers &record)> updateTavoWindow;
    // The event list of a new window from the record (the main window's SetEvents).
    std::function<void(const Amplifiers &record, QWidget *window)> setEvents;
    // The R window's lock-level request (the main window's ChangeLockLevel).
    std::function<void(qint16 id, qint16 level, const QString &password)> changeLockLevel;
};

// The program's one host.
Host &host();

} // namespace ampwindows
