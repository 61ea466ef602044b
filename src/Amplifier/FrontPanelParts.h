#pragma once
// The elements both front panels are made of, built and named alike: the
// title strip, the level meters and the thermometer, and a fader column with
// its read-out, mute box and lamps. Also the small accessors that the
// controls' indexed members share.
#include <PicToggle.h>
#include <vexalevmon.h>

#include <QString>
#include <QtGlobal>
#include <array>

class QCheckBox;
class QLabel;
class QWidget;
class VexaSlider;

namespace monitor {

struct TitleStrip
{
    QLabel *name = nullptr;   // lblName
    QLabel *group = nullptr;  // lblGroup
    QLabel *device = nullptr; // lblDevice
    QCheckBox *autoClose = nullptr; // chkAutoClose
};
TitleStrip buildTitleStrip(QWidget *page);
// "?" below 1, else the id.
void showDevice(QLabel *device, qint16 id);

struct MeterLook
{
    qint16 stati, statiBassi, statiMedi, altezza;
    bool autoDrop;
};
// A level meter Vin(i) or vout(i) with its channel number under it.
vexalevmon *levelMeter(QWidget *page, const QString &name, int index, double x, const MeterLook &look);
// The temperature bar termometro(index) with its caption and read-out lblTemp(index).
vexalevmon *thermometer(QWidget *page, int index, double x, const QString &pairCaption, QLabel **readoutOut);
// Shows a temperature: the bar is full at 90 degrees. Beyond the bar's ends
// the end segment shows, where the bar would otherwise keep a stale reading
// exactly when it runs hot.
void showTemperature(vexalevmon *bar, QLabel *readout, qint16 degrees);
// A fader's read-out of a level in dB: "-12db", " 0db", "+3db", in the
// user's digits.
QString levelText(int db);

struct FaderColumn
{
    VexaSlider *fader = nullptr;   // ocxvolume(i)
    QLabel *readout = nullptr;     // lblVCh(i)
    PicToggle *muteLamp = nullptr; // ledMute<i+1>
    QCheckBox *muteBox = nullptr;  // cmdMute<i+1>
    PicToggle *signal = nullptr;   // ledSignal(i)
    PicToggle *protect = nullptr;  // ledProtect(i)
};
FaderColumn buildFaderColumn(QWidget *page, int i, double x);

// The element of an array that an index names, or nullptr.
template <typename T, size_t N>
T *element(const std::array<T *, N> &elements, qint16 index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? elements[static_cast<size_t>(index)] : nullptr;
}

// A lamp's state by index; *ok false when the index names no lamp.
template <size_t N>
bool lampValue(const std::array<PicToggle *, N> &lamps, qint16 index, bool *ok)
{
    PicToggle *l = element(lamps, index);
    if (ok)
        *ok = l != nullptr;
    return l && l->Value();
}
// Lights or darkens a lamp by index; false when the index names no lamp.
template <size_t N>
bool setLampValue(const std::array<PicToggle *, N> &lamps, qint16 index, bool v)
{
    PicToggle *l = element(lamps, index);
    if (l)
        l->setValue(v);
    return l != nullptr;
}

// A meter's level by index; *ok false when the index names no meter.
template <size_t N>
qint16 meterLevel(const std::array<vexalevmon *, N> &meters, qint16 index, bool *ok)
{
    vexalevmon *m = element(meters, index);
    if (ok)
        *ok = m != nullptr;
    return m ? m->Tensione() : 0;
}
// Pushes a level into a meter by index; false when the index names no meter.
template <size_t N>
bool setMeterLevel(const std::array<vexalevmon *, N> &meters, qint16 index, qint16 level)
{
    vexalevmon *m = element(meters, index);
    if (m)
        m->setTensione(level);
    return m != nullptr;
}

} // namespace monitor
