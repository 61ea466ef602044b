#pragma once
// What the TAVO channel window and its dialogs share: the main window's side
// of them (its network control, owner window, user rights, preset commands and
// the safe-mode request), the way they write numbers into boxes, the key and
// focus hooks of their boxes, and the modal showing that tests take over.
//
// Every TAVO editor works on channel 1 of its amplifier and sends through the
// main window's network control only after asking the channel into safe mode.
#include "Ui.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class QDialog;
class QLineEdit;
class ocxTeranox;
class TAVOChannelSetting;
struct Amplifiers;

namespace tavoeditors {

struct Host
{
    // The main window's network control: every read and write goes through it.
    QPointer<ocxTeranox> control;
    // The owner of the TAVO windows (they stay above it); none: free windows.
    QPointer<QWidget> mainWindow;
    // Whether the logged-in user is an administrator; none: not one.
    std::function<bool()> userIsAdministrator;
    // The monitoring setting that shows the service parts; none: off.
    std::function<bool()> debugEnabled;
    // The main window's preset commands in the preset-file mode: they fill the
    // preset's name and tell whether it was loaded / saved. None: nothing done.
    std::function<bool(qint16 amplifierId, QString &name)> loadPreset;
    std::function<bool(qint16 amplifierId, QString &name)> savePreset;
    // The main window's safe-mode request (its SetTAVOSafeMode); none: refused.
    std::function<bool(qint16 amplifierId, qint16 channel, bool state)> safeMode;
    // settings.ini, where the access codes may be set; empty: the program folder's.
    QString settingsFile;
};

// The program's one host.
Host &host();

bool isAdministrator();
bool debugEnabled();

// ShowTavoSafeMode(state) on the open TAVO window and dialogs of that
// amplifier and channel, at most one of each kind; the main window calls it
// once the amplifier accepted a safe-mode change.
void ShowTavoSafeModeInWindows(qint16 amplifierId, qint16 channel, bool state);
// The editors' request: the host's hook; false without one.
bool requestSafeMode(qint16 amplifierId, qint16 channel, bool state);

// A copy of the amplifier's first TAVO channel setting; nullptr when the
// record holds none (or there is no network control).
std::shared_ptr<TAVOChannelSetting> readChannelSetting(qint16 amplifierId, QString *information = nullptr);

// Shows a dialog modally and returns when it is closed. Tests replace it to
// work the dialog as an operator would (nothing modal runs in a test).
std::function<void(QDialog *)> &modalRunner();

// Numbers written into boxes and labels in the user's locale form (digits,
// decimal separator, minus sign) and no grouping: a double with up to 15
// significant digits, a single with up to 7, and fixed decimals (halves to even).
QString plainText(double value);
QString plainSingle(float value);
QString fixed(double value, int decimals);
// The leading number of a text in the locale's form, or with comma or point as
// the decimal point; 0 for none.
double readNumber(const QString &text);
// A single as the shortest decimal that reads back as that same single: what
// the amplifier holds, so that sending it back changes nothing.
double singleValue(float value);
// A number as the setters that take a 32-bit whole number get it: the nearest,
// halves to even. Beyond 32 bits (or not a number) it is an overflow
// (CommonError), never a wrapped value.
qint32 wholeLong(double value);

// Key and focus hooks of a box. The filter sees every typed character as its
// character code (Enter as 13) and drops it by setting it to 0; Enter then
// runs onEnter, and the box losing the focus runs onLeave. Arrow keys run
// onArrow (up: true) when set.
struct BoxHooks
{
    std::function<void(qint16 &)> filter;
    std::function<void()> onEnter;
    std::function<void()> onLeave;
    std::function<void(bool up)> onArrow;
};
void hookBox(QLineEdit *box, BoxHooks hooks);

// A picture the operator clicks (the window's loudspeaker, pressure and
// equalizer images).
class ClickPicture : public QLabel
{
    Q_OBJECT
public:
    ClickPicture(QWidget *parent, const QString &name, const QImage &picture);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Drawn pictures of the window.
QImage loudspeakerPicture(const QSize &px);
QImage pressurePicture(const QSize &px);
QImage equalizerPicture(const QSize &px);

// Keeps a window disabled with the hourglass pointer for the life of the
// scope, and puts both back however the scope is left.
class BusyWindow
{
public:
    explicit BusyWindow(QWidget *window);
    ~BusyWindow();
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    platform::BusyCursor m_cursor;
    QPointer<QWidget> m_window;
};

// The texts the editors show.
inline const QString SafeModeRefused =
    QStringLiteral("Unable to set the amplifier in safe mode. Settings not applied. Please retry");
inline const QString InvalidParameters = QStringLiteral("Invalid parameters set. Please verify and retry");
// The same, saying what is invalid.
inline QString invalidParameters(const QString &why)
{
    return QStringLiteral("Invalid parameters set: %1. Please verify and retry").arg(why);
}

// A twips rectangle from a design laid out in pixels at 96 dpi.
inline QRectF px(double x, double y, double w, double h)
{
    return QRectF(x * 15.0, y * 15.0, w * 15.0, h * 15.0);
}

// Sends each value through its setter of the network control, in order and
// whatever the answers; the control is looked up again before every send.
using ValueSetter = bool (ocxTeranox::*)(qint16, qint16, double);
void sendValues(qint16 amplifierId, qint16 channel, const QList<std::pair<ValueSetter, double>> &sends);

// The dialogs' shared look: the window's colours and the framed groups.
void applyDialogLook(QWidget *dialog);

} // namespace tavoeditors
