#pragma once
// The window of one V/W amplifier (two or four channels): the V/W monitor
// control fills it; the window forwards the members a V/W amplifier has and
// turns the control's eight events into commands of the network control. A
// V/W amplifier is muted with its lowest volume as well.
#include "AmpWindow.h"

class Amplifiermonitor;

class frmAmplifier : public AmpWindow
{
    Q_OBJECT
public:
    frmAmplifier();

    // The hosted control; the V/W assistant window sets its mute and volume.
    Amplifiermonitor *Amplifiermonitor1 = nullptr;

    // The width of a two-channel amplifier's window, in twips.
    static constexpr double TwoChannelWidth = 7150;

    void AmpInterf_NumCanali(qint16 v) override;
    qint16 AmpInterf_IdDevice() const override;
    void AmpInterf_IdDevice(qint16 v) override;
    QString AmpInterf_AmpName() const override;
    void AmpInterf_AmpName(const QString &v) override;
    QString AmpInterf_Group() const override;
    void AmpInterf_Group(const QString &v) override;
    void AmpInterf_Solo(bool v) override;
    void AmpInterf_SetTemperatures(qint32 first, const QVector<qint32> &ticks, const QVector<quint8> &t12,
                                   const QVector<quint8> &t34, const QVector<quint8> &t56, qint16 next) override;
    qint16 AmpInterf_ChannelTemp(qint16 ch) const override;
    void AmpInterf_ChannelTemp(qint16 ch, qint16 v) override;
    bool AmpInterf_PowerOn() const override;
    void AmpInterf_PowerOn(bool v) override;
    qint16 AmpInterf_Volume(qint16 ch) const override;
    void AmpInterf_Volume(qint16 ch, qint16 v) override;
    bool AmpInterf_Mute(qint16 ch) const override;
    void AmpInterf_Mute(qint16 ch, bool v) override;
    bool AmpInterf_Protection(qint16 ch) const override;
    void AmpInterf_Protection(qint16 ch, bool v) override;
    void AmpInterf_Ready(qint16 ch, bool v) override;
    void AmpInterf_Bridged(qint16 ch, bool v) override;
    bool AmpInterf_Signal(qint16 ch) const override;
    void AmpInterf_Signal(qint16 ch, bool v) override;
    void AmpInterf_ClearList() override;
    qint16 AmpInterf_LevmonGroup1(qint16 ch) const override;
    void AmpInterf_LevmonGroup1(qint16 ch, qint16 v) override;
    qint16 AmpInterf_LevmonGroup2(qint16 ch) const override;
    void AmpInterf_LevmonGroup2(qint16 ch, qint16 v) override;
    void AmpInterf_addEvent(const QString &name, const QString &data, qint32 type) override;
    void AmpInterf_Mains(bool v) override;
    void AmpInterf_RemoteCtrl(bool v) override;
    void AmpInterf_ChLink(qint16 link, bool v) override;
    void AmpInterf_SetCaption(const QString &v) override;
    void AmpInterf_Safe(bool v) override;

protected:
    bool monitorShowsLevels() const override;
    bool monitorAutoClose() const override;

private:
    void connectEvents();
    void muteWithVolume(qint16 channel, bool value);
};
