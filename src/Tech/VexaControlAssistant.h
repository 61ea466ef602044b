#pragma once
// The service and diagnostic panel of one V/W amplifier, in two channel pairs
// (pair 1: channels 1 and 2; pair 2: channels 3 and 4, the slave amplifier).
// Its host, the V/W assistant window, pushes every polled value into it and
// turns its events into amplifier commands.
//
// The interface, in order: TrimStr, LPSTRtoSTRING, GetAvailablePorts (here);
// CancellaTesto, AggiugiTesto, chkTest, ClearMains, ClearTest, Connected,
// Protection, Signal (base); AbilitaSlave (here); IdDevice, VPPower, VPAux,
// Clock, Ready, VNPower, VNAux, PowerOn, MainPresence, Volume, VolumeSlider,
// VolumeSliderButtonDown, Temperature, TimerVirtualTemp12 (base);
// TimerVirtualTemp34 (here); DisegnaAssi (base); DisegnaFormaDOnda (here);
// Mute, ReadOnly (base). The fourteen events are the base's signals.
#include <TechAssistantBase.h>

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class VexaControlAssistant : public TechAssistantBase
{
    Q_OBJECT
public:
    // One entry of the port table.
    struct PortInfo
    {
        QString portName;
        QString monitorName;
        QString description;
        qint32 portType = 0;
    };
    // The ports a server reports, or nothing when the enumeration failed.
    using PortLister = std::function<std::optional<QList<PortInfo>>(const QString &serverName)>;

    explicit VexaControlAssistant(QWidget *parent = nullptr);
    ~VexaControlAssistant() override;

    // The part of the text before its first character 0; all of it without one.
    static QString TrimStr(const QString &strName);
    // The zero-terminated single-byte text at the address, as Unicode; empty
    // for a null address.
    static QString LPSTRtoSTRING(const char *lngPointer);
    // Fills the port table with the serial ports of the server (this machine
    // when the name is empty or its own) and returns how many were reported;
    // 0 when they could not be enumerated. The table grows to hold them all.
    qint32 GetAvailablePorts(const QString &ServerName);

    // Enables or disables page "Ch3 + Ch4".
    void AbilitaSlave(bool blnAbilita);

    // The 1500 ms repeat of SetTemp for pair 2.
    void setTimerVirtualTemp34(bool on);

    // Draws the samples of a channel 1 to 4 over its cleared scale. False, with
    // nothing drawn, for another channel; false after drawing the scale for an
    // empty array.
    bool DisegnaFormaDOnda(qint16 intNumCanale, std::span<const qint16> arrSamples);

    // The port table and where its entries come from (the machine's serial
    // ports unless replaced).
    const std::vector<PortInfo> &portTable() const { return m_ports; }
    void setPortLister(PortLister lister) { m_lister = std::move(lister); }
    static std::optional<QList<PortInfo>> machineSerialPorts(const QString &serverName);

    static constexpr int PortTableEntries = 101;

protected:
    QList<int> muteChannelsConsidered() const override;

private:
    std::vector<PortInfo> m_ports;
    PortLister m_lister;
};
