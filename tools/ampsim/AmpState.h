#pragma once
// What an emulated amplifier remembers between requests: the settings its
// commands change and the counters and texts its queries report. Tests read
// and preset it directly.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <array>

namespace ampsim {

// Channels 1 to 6 are kept; an amplifier uses the first `channels` of them.
inline constexpr int kMaxChannels = 6;

// The R-series settings ('R'), as the eight bytes of the request give them.
struct RSettings
{
    std::array<quint8, 2> inputGain{};
    std::array<quint8, 2> maxOutVoltage{};
    quint8 maxMainsCurrent = 0;
    std::array<bool, 2> clipLimiter{};
    std::array<bool, 2> gate{};
    quint16 idleTime = 0;

    bool operator==(const RSettings &) const = default;
};

// The readings of the technical information ('T'), as the reply's bytes carry
// them. R series and TAVO: the auxiliary rails of channels 1-2 (+ and -, tenths
// of a volt), the 5 V supply (tenths), mains voltage and current, the external
// voltage (tenths), the power rails + and - of channel 1 and of channel 2, then
// the flags (bit 0 clock 1-2, bit 1 auxiliary supply, bit 2 IGBT, bit 3 boost).
// V/W series: the twelve rail bytes (auxiliary +, - of channels 1-2, 3-4, 5-6,
// then power +, - of the same pairs) in its own scales, and the clock flags
// (bit 0 channels 1-2, bit 1 3-4, bit 2 5-6).
struct TechInfo
{
    std::array<quint8, 10> readings{150, 150, 50, 230, 20, 240, 120, 120, 120, 120};
    quint8 flags = 0x03;
    // +15 V / -15 V auxiliary and +80 V / -80 V power rails.
    std::array<quint8, 12> vwRails{190, 2, 190, 2, 190, 2, 125, 124, 125, 124, 125, 124};
    quint8 vwClocks = 0x07;
};

struct AmpState
{
    int channels = 2;
    // An R-series amplifier with a DSP processor (its status reports the flag).
    bool hasDsp = false;

    bool power = false;
    std::array<bool, kMaxChannels> mute{};
    std::array<bool, kMaxChannels> channelOn{true, true, true, true, true, true};
    std::array<quint8, kMaxChannels> volume{};
    std::array<quint8, kMaxChannels> temperatureStatus{};
    std::array<bool, kMaxChannels> temperatureLed{};
    std::array<int, kMaxChannels> resets{};
    RSettings r;
    quint8 inputSelect = 0;
    // Factory defaults ('e'): six volumes, then the mute and the last value.
    std::array<quint8, 8> defaults{};

    QByteArray clock;        // the time text last set ('o')
    QByteArray information;  // the information text ('i' sets it, 'I' reports it after the model prefix)
    QMap<quint16, quint8> flash;  // bytes written with 'y'; unwritten bytes read 0xFF
    QList<QByteArray> events;     // the event memory, oldest first: time, channel, code (10 characters)
    QMap<quint16, QByteArray> eventLinks;  // a record's link replaced (a corrupt chain), by address
    std::array<quint8, kMaxChannels> temperature{30, 30, 30, 30, 30, 30};  // degrees

    TechInfo tech;

    quint32 lifeTimeMinutes = 0;
    quint16 turnOns = 0;
    quint16 protections = 0;
    int identifyRequests = 0;  // '?'
    int eepromResets = 0;      // 'f'

    // The settings back to the factory's; the counters, texts, flash and
    // channel count stay.
    void restoreFactorySettings()
    {
        const AmpState factory;
        power = factory.power;
        mute = factory.mute;
        channelOn = factory.channelOn;
        volume = factory.volume;
        temperatureStatus = factory.temperatureStatus;
        temperatureLed = factory.temperatureLed;
        r = factory.r;
        inputSelect = factory.inputSelect;
        defaults = factory.defaults;
    }
};

} // namespace ampsim
