#pragma once
// The readings an amplifier reports in its status ('S') and level-meter ('L')
// replies, beside the settings of AmpState that its commands change: what its
// sensors, protections and meters say and the counters and checksums of its
// settings. Tests set them to make the amplifier report a condition.
//
// The status is built from these and from AmpState only while `enabled` is
// set; otherwise the amplifier keeps answering its canned status text.
#include <QByteArray>
#include <array>
#include <optional>

namespace ampsim {

struct LiveStatus
{
    bool enabled = false;

    // The model prefix of the R series ("R0" to "R5") and TAVO ("T0"); the
    // V/W series writes none.
    QByteArray prefix;

    bool mains = true;
    // Ready of the channel pairs 1-2, 3-4, 5-6 (R and TAVO report the first).
    std::array<bool, 3> ready{true, true, true};
    // R series: channel 1 / 2 idle.
    std::array<bool, 2> idle{};
    std::array<bool, 6> protection{};
    std::array<bool, 6> signal{};
    // R and TAVO: degrees in the first; V/W: the sensor codes of the three
    // pairs, as the amplifier writes them (the program converts them).
    std::array<quint8, 3> temperature{35, 35, 35};
    // Output impedance of channels 1 and 2 in hundredths of an ohm;
    // 0xFFFF: no measurement.
    std::array<quint16, 2> impedance{0xFFFF, 0xFFFF};

    // The settings change counter (16 bits, wraps): every accepted power,
    // mute, volume, R-settings or input change counts one; on a TAVO
    // amplifier also every accepted parameter set ('x' "H").
    quint16 changeCounter = 0;

    // R series with a DSP on board (AmpState::hasDsp): the DSP settings
    // counter its status carries beside the checksums of its blocks; every
    // accepted parameter set ('x' "H") counts one (16 bits, wraps).
    quint16 dspCounter = 0;
    // Block checksums as reported: R DSP channel 1, channel 2, common; TAVO
    // channel, limiters, equalizer. Unset: the CRC-16 of the stored block.
    std::array<std::optional<quint16>, 3> checksum{};

    // TAVO: energy saving, limiter activity (bit 0 clip, 1 power, 2 current
    // clamp, 3 current, 4 thermal, 5 excursion), external gain in tenths.
    bool energySaving = false;
    quint8 limiters = 0;
    quint8 externalGain = 0;

    // Level meters of channels 1 to 6 while the amplifier is on (silence
    // while it is off): V/W a level of 0 to 15, R the raw byte (the program
    // makes a level of byte / 9), TAVO a 16-bit value; TAVO also reports
    // eight gain reductions.
    std::array<qint16, 6> meterIn{8, 8, 8, 8, 8, 8};
    std::array<qint16, 6> meterOut{8, 8, 8, 8, 8, 8};
    std::array<quint8, 8> gainReduction{};

    // The byte of the status that no decoder reads: R series positions 17-18,
    // V/W the fourteenth byte, TAVO positions 27-28. A working amplifier may
    // write anything there.
    quint8 unread = 0;
};

} // namespace ampsim
