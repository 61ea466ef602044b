// Writes the starting corpus of every fuzz target, from the vectors the
// tests use: frames and the noisy reads of the receive tests, the blocks of
// default settings objects, an ini sample, 'x' replies and numbers; the
// emulator's status, level, information and technical replies of each family;
// the preset texts of amplifiers of each family, alone and as system blocks;
// statuses of one amplifier in a row, with commands and link faults between.
//   fuzz_seeds <folder>   (one sub-folder per target)
#include "CommonError.h"
#include "DSPChannelSetting.h"
#include "DSPConfig.h"
#include "DspSettings.h"
#include "ProtocolFrame.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"
#include "Tools.h"

#include "Amplifier.h"
#include "AmpWire.h"
#include "CommandRegistry.h"

#include "Clock.h"
#include "presets/PresetText.h"
#include "public/Public.h"
#include "ocxTeranox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString g_root;

void seed(const char *target, const QByteArray &bytes)
{
    static int n = 0;
    QDir().mkpath(g_root + '/' + target);
    QFile f(g_root + '/' + target + "/seed" + QString::number(++n));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A block of a default object; nothing when the object cannot make one.
template <typename Write>
void seedBlock(char kind, Write write)
{
    try {
        seed("fuzz_blocks", kind + write());
    } catch (const CommonError &) {
        // a default object without the children its block needs: no seed
    }
}

QByteArray piece(const QByteArray &b)
{
    return char(b.size()) + b;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    g_root = QString::fromLocal8Bit(argv[1]);

    const QByteArray reply = ProtocolFrame::BuildFrame(4, 'L', "R0LEVELS");
    const QByteArray noisy[] = {
        "xxx" + ProtocolFrame::BuildFrame(12, 'S', "R0STATUS") + "xx",
        QByteArray::fromHex("616203") + reply,
        QByteArray::fromHex("1b") + reply,
        ProtocolFrame::BuildFrame(9, 'x', QByteArray("03H01\x06", 6)) + ProtocolFrame::BuildFrame(21, 'S', "R0DATA"),
        ProtocolFrame::BuildFrame(5, 'I', "INFO").left(6),
    };
    for (const QByteArray &bytes : noisy) {
        seed("fuzz_receive", QByteArray("\x03\x04\x00\x01\x05\x00", 6) + bytes);
        seed("fuzz_frame", bytes);
    }
    seed("fuzz_frame", QByteArray("\x0cS", 2));
    seed("fuzz_frame", QByteArray("\x09x", 2) + QByteArray("03H01\x02\x03\x1b{}", 10));

    const Tools t;
    DSPConfig config;
    DSPChannelSetting channel;
    TAVOChannelSetting tavo;
    seedBlock('\0', [&] { return t.GetGlobalProtocolString(config); });
    seedBlock('\1', [&] { return t.GetChannelProtocolString(channel); });
    seedBlock('\2', [&] { return t.GetTAVOChannelProtocolString(tavo); });
    if (tavo.TAVOLimiter())
        seedBlock('\3', [&] { return t.GetTAVOChannelLimProtocolString(*tavo.TAVOLimiter()); });
    if (tavo.Equalizer())
        seedBlock('\4', [&] { return t.GetTAVOChannelEqProtocolString(*tavo.Equalizer()); });
    QByteArray tavoBlock;
    try {
        tavoBlock = t.GetTAVOChannelProtocolString(tavo);
    } catch (const CommonError &) {
        // no TAVO block to seed the replies with
    }
    // The channel block a TAVO reads back (the status target's kind 7).
    if (!tavoBlock.isEmpty())
        seed("fuzz_status", QByteArray(1, '\7') + tavoBlock);

    const QByteArray ini = "; settings\r\n[SERIAL PORT]\r\nPORT NUMBER = 3 \r\nQuoted=\"  spaced  \"\r\n"
                           "Empty=\r\n\r\n  [ e-mail ]\r\nServer=mail\r\n[GR\xDCN]\r\nK\xC9Y=\xE8\xFF\r\nk=v\r";
    seed("fuzz_ini", piece("SERIAL PORT") + piece("port number") + piece("Quoted") + piece("4") + ini);
    seed("fuzz_ini", piece("S") + piece(QByteArray("a\0y", 3)) + piece(QByteArray("a\0x", 3)) + piece("2") + ini);

    for (const QByteArray &x : {QByteArray("R003G00C8"), QByteArray("R003GFFFFFFFE"), QByteArray("R000ab1STAGE LEFT"),
                                QByteArray("R000al2"), QByteArray("R003M") + QByteArray("\xa0\x36\x10\x00", 4),
                                QByteArray("T004C") + tavoBlock})
        seed("fuzz_xreply", '\1' + x);

    for (const QByteArray &n : {QByteArray("1.234,5"), QByteArray(" -12 "), QByteArray(".5"), QByteArray("2147483647,5")})
        seed("fuzz_numbers", QByteArray(9, '\1') + n);
    // The reply's kind (as the status target numbers them), the device's slot,
    // then the reply as the emulator writes it for each family and model.
    const std::pair<char, char> replies[] = {{'S', 0}, {'L', 1}, {'I', 5}, {'T', 6}};
    struct Model
    {
        ampsim::Family family;
        QByteArray prefix; // empty: the family's canned status
    };
    const Model models[] = {{ampsim::Family::RSeries, {}}, {ampsim::Family::RSeries, "R3"},
                            {ampsim::Family::VW, {}},      {ampsim::Family::TAVO, {}},
                            {ampsim::Family::TAVO, "T0"}};
    char slot = 0;
    for (const Model &m : models) {
        ampsim::Amplifier amp(1, m.family);
        if (!m.prefix.isEmpty()) {
            amp.live().enabled = true;
            amp.live().prefix = m.prefix;
        }
        for (const auto &[letter, kind] : replies) {
            const ampsim::Handler *h = ampsim::CommandRegistry::instance().find(letter, m.family);
            ampsim::Request r;
            r.id = 1;
            r.command = letter;
            r.checksumOk = true;
            if (const auto reply = h ? (*h)(amp, r) : std::nullopt)
                seed("fuzz_status", QByteArray(1, kind) + char(slot % 4) + reply->params);
        }
        ++slot;
    }
    // Statuses of one amplifier in a row (fuzz_statusseq), for each of its
    // shapes and each on-line mode: two alike, one changed at the panel
    // (volume and change counter), the same again, a command of the PC, a
    // poll and a status.
    for (char shape = 0; shape < 6; ++shape) {
        for (char mode = 0; mode < 3; ++mode) {
            // The first byte gives the shape (modulo 6) and the mode (its
            // high nibble modulo 3).
            char setup = char(mode << 4);
            while (setup % 6 != shape)
                ++setup;
            const char steps[] = {
                setup,
                0, 0,                  // a status, nothing moved
                0, 0,
                0, 0x09, 0, 9, 1,      // volume 1 to 9 at the panel, the counter one up
                0, 0,
                4, 0, 1, 10,           // the PC sets volume 1 to 10
                7,                     // the poll
                5, 20,                 // 200 ms go by
                0, 0,
            };
            seed("fuzz_statusseq", QByteArray(steps, sizeof steps));
            // All 32 steps: a channel muted at the panel; every command of
            // the PC while its frames are lost, given with the next status;
            // statuses enough for the frames no status counted to be given
            // up; an older status late, twice; answers late and damaged; a command
            // off line, pushed on line as master.
            const char full[] = {
                setup,
                0, 0x02, 0,            // channel 1 muted at the panel
                0, 0,
                0x23, 1, 60, 0,        // the next 60 frames to the amplifier lost
                4, 1, 1, 0,            // unmute channel 1
                4, 1, 2, 1,            // mute channel 2
                4, 2, 0, 0,            // power off
                4, 4, 0, 20, 21, 30, 31, 0x05, 10, 44, 1, // R settings
                4, 5, 0, 2,            // input AES3
                4, 0, 1, 10,           // volume 1 to 10
                4, 3, 0, 3, 4, 5, 6, 7, 8, // the volumes of all channels
                4, 6, 1, 8,            // channel 1's processor gain
                4, char(0x84), 1, 0x2A, // a band's gain of channel 1
                3, 0, 0, 0,            // the line clean
                0, 0,                  // a status: what was given goes
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x18, 0, 6,            // the second status again, late
                0x18, 0, 0,            // and again: its counter has gone back
                5, 30,                 // 300 ms go by
                0x13, 3, 2, 5,         // the next two answers 50 ms late
                4, 0, 2, 20,           // volume 2 to 20
                0x13, 2, 1, 0,         // the next answer damaged
                4, 1, 1, 1,            // mute channel 1
                3, 0, 0, 0,
                0, 0,
                6,                     // off line
                4, 0, 1, 12,           // volume 1 to 12
                0x16,                  // on line as master
                0, 0,
            };
            seed("fuzz_statusseq", QByteArray(full, sizeof full));
        }
    }
    // The plant driven through a faulty line (fuzz_promises): the mode (0 off
    // line, 1 slave, 2 master) and two bytes of each amplifier's own settings,
    // then steps, each its operation and its bytes. Each seed walks a road
    // where a lost frame once broke a promise, and the last mixes them all.
    {
        const auto b = [](std::initializer_list<int> list) {
            QByteArray out;
            for (int v : list)
                out += char(v);
            return out;
        };
        const QByteArray onAndPlaying = b({1, 2, 1, 3, 1, 4, 1, 5});
        const QByteArray polls = b({0x12, 0x0f});
        const auto plant = [&](int mode, const QByteArray &units, const QByteArray &steps) {
            seed("fuzz_promises", char(mode) + units + steps);
        };
        // As master, the panel mutes the V/W's channel 1 and turns it to
        // full while off line; on line its level's three tries are lost.
        plant(2, onAndPlaying,
              polls + b({0x0a, 0, 0x0d, 0, 1, 0, 0x0d, 0, 0, 0x0f, 0x0b, 0, 0x24, 0x0a, 1}) + polls + polls);
        // A TAVO's level, its try lost, then its panel: the record must not keep the PC's.
        plant(1, onAndPlaying, polls + b({0x0b, 0, 4, 0, 3, 0, 6}) + polls + b({0x0d, 3, 0, 2}) + polls + polls);
        // A TAVO's level taken, then its panel: unknown from there on.
        plant(2, onAndPlaying, polls + b({0, 3, 0, 6}) + polls + b({0x0d, 3, 0, 2}) + polls);
        // As slave, another unit of the R with processor at its address, its
        // change counter lower: its own state is taken, the record read from
        // the unit before is never pushed onto it.
        plant(1, onAndPlaying, polls + b({0x10, 2, 0, 9}) + polls + polls);
        // The same, the other unit's counter one lower, then the operator's
        // level taken there: it shows the count the unit before showed last,
        // behind the record's, with another input and level. Taken as well.
        plant(1, onAndPlaying, polls + b({0x10, 2, 1, 3, 0, 2, 0, 15}) + polls + polls);
        // A TAVO's level taken before its first status, then a preset
        // recalled at it: unknown as slave, given again as master.
        for (const int mode : {1, 2})
            plant(mode, onAndPlaying, b({0, 3, 0, 6, 0x0f, 3, 1, 0}) + polls + polls);
        // A TAVO's unmute taken before its first status, every answer lost,
        // then a preset recalled at it that mutes the channel at a level of
        // its own: not sent again as slave, given again as master.
        for (const int mode : {1, 2})
            plant(mode, onAndPlaying, b({0x0b, 0xf9, 0x72, 0x02, 3, 1, 0x0f, 3, 0x0f, 1}) + polls + polls);
        // The same on the V/W, whose first status has no counter to tell.
        for (const int mode : {1, 2})
            plant(mode, onAndPlaying, b({0x0b, 0xf9, 0x38, 0x02, 0, 1, 0x0f, 0, 0x0f, 1}) + polls + polls);
        // A group's fader taken by the R without processor, every answer
        // damaged: missed, it is given again once the R answers.
        plant(2, onAndPlaying, polls + b({0x0b, 6, 0x34, 0x08, 4, 2, 8, 8}) + polls + polls);
        // As slave, a group's mute the R without processor missed, every try
        // lost, while it stands by: only the group's mute is given it as it
        // answers, not its record's power.
        plant(1, b({1, 2, 2, 18, 1, 4, 1, 5}), polls + b({0x0b, 0, 0x34, 0x08, 0x14, 0}) + polls + polls);
        // A preset applied off line to each amplifier, muting channel 1 with
        // the power on, given as each answers as master and as slave (the R
        // without processor's input too); its levels 30 dB down, or 30.
        const QByteArray preset = b({0x41, 0x0f, 0x1e, 0x0f, 0x1e, 0x0f, 0x1e, 0x11, 0x22, 0x01});
        for (const int mode : {1, 2}) {
            for (int unit = 0; unit < 4; ++unit)
                plant(0, b({0, 2, 0, 3, 0, 4, 0, 5}),
                      b({7, unit}) + preset + b({0x0a, mode == 1 ? 3 : 1}) + polls + polls);
        }
        // Off line, the operator's unmute of the R without processor's muted
        // channel 1, then a group's fader over it; on line as master the
        // group's level goes before the unmute, never the R's own level.
        plant(0, b({1, 2, 3, 3, 1, 4, 1, 5}), b({2, 1, 1, 8, 0x13, 0, 19}) + polls);
        // Everything in turn: group commands, a system loaded, another
        // control, a preset recalled at an amplifier, a unit swapped, faults
        // of every kind.
        plant(2, onAndPlaying,
              polls + b({0x08, 0, 0x0f, 0x12, 4, 0x08, 4, 0x0f, 8, 8, 8, 8, 0x08, 1, 0x0f, 0x0b, 5, 0}) // group
                  + b({0x02, 0, 0x81, 0x0c, 0x86, 0x13, 0x01, 1, 1, 2, 3, 4, 5, 6, 0x12, 8})            // faults
                  + b({0x0e, 1, 1, 1, 0x0f, 2, 5, 3, 0x10, 0, 1, 6, 0x04, 0, 0x12, 0x34})               // own changes
                  + b({0x05, 1, 2, 0x06, 1, 6, 0x0b, 3, 0x12, 0x03, 2, 1, 0x09, 0x1f}) + preset + preset + preset
                  + preset + b({0x11, 0x40, 0x08, 3, 0x0f, 0x08, 2, 0x0f}) + polls + polls);
        // A system loaded as master gives the V/W (its channels muted at
        // the amplifier, the first at full) levels 14 dB down; channel 2's
        // level asked again before its status, then on line as slave the
        // unmute of every channel: only channel 2, whose level was asked,
        // plays; the others keep the amplifier's mute.
        plant(2, b({0x1f, 0x0f, 0, 2, 0, 3, 0, 4}),
              polls + b({0x09, 0x02, 0x43, 7, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 1, 7, 0x0a, 0x03, 0x02, 0, 0}));
        // As master, the line holds back every try of a TAVO's level until
        // the volumes were taken after it, then lands them: the record must
        // not claim the volumes' level where the amplifier holds the older.
        plant(0, b({0, 2, 0xff, 0xff, 0xff, 0x0f, 0x1e, 0x1e}),
              b({0x83, 0x6c, 0x69, 0x6d, 0, 0, 0xff, 0x16, 0x12, 0x01, 0x0f}));
        // As master, the V/W's levels taken, then another unit at its address,
        // off, its channels muted at other levels: the levels are believed
        // after their statuses keep showing otherwise, the channels muted.
        seed("fuzz_promises", QByteArray::fromHex("0201020103010401b727050060620000620002000000000f240a01120f1238383838"
                                                  "38383838383838383838383838383838383838383838383838121212121212121212"
                                                  "12121212121212121212121212121238383838383838384038383838383838383838"
                                                  "38383838383838410f"));
        // As master, a TAVO's unmute sent twice, its first acknowledgement
        // late, then a system loaded: its first status comes before that
        // acknowledgement, then a group's fader and a preset recalled at it.
        // The record must not keep the fader's level where the preset's is.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120f08000f120408040f08080a0808010f0b0500026f00810c8613"
                                                  "010108000f120408040f08080a0808010f0b05000200810c861301010203040506120f12"
                                                  "040804ffffffffffffff06040012370501020601060b0312030208020f120f120f"));
        // As slave, another unit at the TAVO's address before a status showed
        // the PC's frames, then the operator's levels and presets recalled
        // at it as often: the record must not keep the PC's level.
        seed("fuzz_promises", QByteArray::fromHex("010202010301040105120f00030102010301040105000000030002602300050701451e08"
                                                  "000000010a03120f0d03000237373737ce31cececece12bcbcbc0f000300062a00000200"
                                                  "03002300050701451e08000000010a03120f0d03000237373737ce31cececececececece"
                                                  "cececece3737373737010affffff0637370f"));
        // As master, the TAVO's level taken with mutes and unmutes no status
        // showed counted, then another unit at its address whose counter
        // shows one of those frames at most: the record must not keep the
        // PC's level once no late status can show the others.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120f08000f120408010f3033303430300b010f120408010f0b010f"
                                                  "0b050003010401051301010102030405061200000034010f020f0e0101010f0205031003"
                                                  "01060400120f120f120f"));
        // As slave, another unit at the R with processor's address, its
        // counter far ahead, its settings changed by the PC's R settings
        // before a second status agreed on them: its processor blocks are
        // not judged against the record (the input they route) meanwhile.
        seed("fuzz_promises", QByteArray::fromHex("0102420103010405010c0000000006120f0d03001237373737373338383838383a3a3a3a"
                                                  "3a3a3a3a3a3a03010401050c000000616d337838383838383838383838123738126368616e6e656c0f"));
        // As master, a system loaded gives the V/W mutes and unmutes; a
        // group's fader, held back behind the mutes before its first status,
        // then the operator's levels of the muted channels: the first of
        // them taken as it answers leaves the other channels owing the
        // group's level, which goes before their unmutes.
        seed("fuzz_promises", QByteArray::fromHex("021f02000f03000004120f09024307079307070700000001070a0302ff34333031ff"
                                                  "ffffffffff060000000001000000000000000000000000000000000003020000"));
        // As master, the R with processor's unmute of every channel taken,
        // every acknowledgement damaged, then a preset recalled at it that
        // mutes its channels at levels of their own: the counter runs ahead,
        // its settings are taken over, and the unmute is not sent again
        // over the preset's levels.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120f08000f120408010f3033303430300b010f0b05000202030405"
                                                  "061200000034010f020f0e0101010f0205030400120f120f120f000034010f020f0e0101"
                                                  "010f020503100301060400120f120f120f"));
        // As slave, the R with processor's unmute taken before its first
        // status, then another unit at its address, muted at other levels,
        // and on line as master: the unmute taken is not given again over a
        // level the record only made up.
        seed("fuzz_promises", QByteArray::fromHex("020102010301045c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c24242424242424247efef9"
                                                  "02daf9120f0d333535353534efefef8181013e3e2424232424243e3e3e3e3e3e3e3e3e3e"
                                                  "ffffffffffffc2ffffffffffffffffffffffffff00000000000000003a30303133393533"
                                                  "c531343233351237371263683a616e6e656c0f"));
        // As slave, another unit at the R with processor's address whose count
        // stands between the one the unit before showed last and the
        // record's, which the PC's levels and standby moved on: channel 2's
        // mute, which the PC never gave, reads otherwise there. Its state is
        // taken, the record never pushed onto it.
        seed("fuzz_promises", QByteArray::fromHex("006000020003000f122b050703410f1e0f1e0fb87709006062000000230003005e5e2a001e"
                                                  "11a2010a5e5e5e5e5e5e5e5e5e03120f120f5e5e5e5ecb5e5e5e5e5e5e6062000000230003"
                                                  "005e5e2a001e11a2010a5e5e5e5e5e5e5e19000000000000005e5e5e5e5e5e5e5e5e5e5e5e5e"));
        // As master, a system loaded while the line delivers the V/W's
        // setting frames late: both tries of one channel's level answered
        // while the next channels' levels wait, before their unmutes.
        seed("fuzz_promises", QByteArray::fromHex("ffffff0c60620000620002000000000f240a01120f12616c30303030303030303030313435"
                                                  "3534323439303538313634323632363812000800f7fbffffffff7fffff6368611f1f1f1f"
                                                  "1f1f1f1f1f1fffffffffffffffff3102000302000300041e11010a01120f120f"));
        // As slave, a group's unmute refused by the R with processor, whose
        // channel 1 no group held and its own status showed muted: missed,
        // then kept muted by the groups as the amplifier's own mute.
        seed("fuzz_promises", QByteArray::fromHex("01020201fe03fe0105120f00fd3a3a3a3a7a3130333a3a3a3a3a3a3a3a3a7e3a3a3a0900"
                                                  "6062070000000f120408010f0b010f0b05000200810c86efefefefefefef0f01020201fe"
                                                  "efefefefefefefefefef01020201fe03fe0105120f00fdfb3737efefefefefefefef7eef"
                                                  "efefefefefefefefefefefebefef3717120f"));
        // As master, a system loaded, then a group's levels taken by the R
        // with processor before its first status, while its unmute waits;
        // a preset recalled at it mutes the channel at a level of its own.
        seed("fuzz_promises", QByteArray::fromHex("01680201030103010401051200120f010d7d0400030006122f0d3031354526300f040105"
                                                  "1200120f010d7d0400030006122f0d3031354526300f08040f08080012370501020601060b"
                                                  "0312030208020f120f120a1e0f"));
        // As master, the V/W given its record on line, channel 1's unmute
        // lost on every try; a preset recalled at it mutes the channel at a
        // level of its own before a status showed the unmute.
        seed("fuzz_promises", QByteArray::fromHex("00ff02010301600301040105120f0affffffffffffffffffffffff12000d00010f0b0024"
                                                  "0a01120f120f040138127200b7000d00013d000f04010512080b00240a01120f12000d00"
                                                  "01000f04010512080b00240a01120f120f"));
        // Off line, a system loaded as slave: on line its TAVO's level is
        // dropped (no status tells it); off line again the operator unmutes
        // the channel, then on line as master: the channel, muted at a level
        // of its own, keeps that mute, the unmute not sent over a level the
        // operator never saw.
        seed("fuzz_promises", QByteArray::fromHex("0000fcff9797979766cf578b00606200009797979797979797fbfffaf81e00fb97979759"
                                                  "595959595959595959595997979797979797979797979797fbfffaf81e00020f11004230"
                                                  "300c00"));
        // The line holds back a level of the V/W's channel 1 and lands it
        // after a mute asked since, every try of that mute lost: the record
        // pushed as master, its level set off line...
        plant(0, onAndPlaying,
              b({0, 0, 0, 0, 0x0b, 0x7a, 1, 0x0b, 0, 0x10, 0x0a, 1}) + polls + b({0x0b, 0, 0x33, 2, 0, 0x83, 0x11, 0x50})
                  + polls);
        // ... and the operator's level of the muted channel, which the
        // panel then unmutes.
        plant(2, onAndPlaying,
              polls
                  + b({2, 0, 0x83, 0x0b, 0x7a, 1, 0x0b, 0, 0x10, 0, 0, 0, 0, 0x0d, 0, 1, 0, 0x0b, 0, 0x24, 2, 0, 0x83,
                       0x11, 0x50})
                  + polls);
        // As slave, a group's unmute held back on the line lands late; a
        // preset's mute of channel 1 is lost while that unmute's late
        // acknowledgement comes in its place: the preset's levels wait for
        // a status to show the mute.
        seed("fuzz_promises", QByteArray::fromHex("017d040000000000000006121f1f1f1f1f1f616c1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f"
                                                  "c71f1f1f1f1f1f1f1f1f1f1f1f1f616c1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1fc71f1f1f"
                                                  "1f1f1f1f1f0000000000492f0d00120f000000037f0006122f031006122f0d12001500"));
        // A late acknowledgement of one channel's mute comes in place of
        // another channel's: the levels after it wait for a status to show
        // the mute.
        seed("fuzz_promises", QByteArray::fromHex("67676767676767666767030000000000000067776767676200000000022003ffffffffff"
                                                  "ffffffffffffffffffffffffffffff00e30000004db9b96767676767670300e3b9b9b9b9"
                                                  "b936453030"));
        // As master, the operator's mute of a TAVO sent twice (its first
        // acknowledgement late), then a group's unmute damaged on the way
        // while that late acknowledgement comes in its place: the record
        // shows the mute its statuses show.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120f08000b120b0408040f08080a080801bfbfbfbfbfbfbfbfbfbf"
                                                  "0fbfbfbf2f0b05000200810c8613010108000fe3120408040f0808020808010f0b050002"
                                                  "ffff0c86134102010304050612bfbfbfbfbfbf0f2f0b05000200810c24fc242424242424"
                                                  "2424242424232424243e303330420f120f120f"));
        // The operator's switch-on held back on the line while the
        // amplifier held channel 1 muted, then another unit at the address
        // playing it and a group's mute, itself held back: the switch-on
        // lands after that mute was asked (the line's doing).
        seed("fuzz_promises", QByteArray::fromHex("613b1f06000000001f210000001f1f1f1f3b1f1f1f1f1f1f1f1f1f1f00071f1fb7000d00"
                                                  "013d002e04010512080b00240a01120fffffffffffc4c4c4c4c4c4c4c4c4c4c4c4c4c4c4"
                                                  "3000000000000102030301040105120f5b08000f33304330302f120d12ff0c001500"));
        // On line as master the whole record is given, an unmute nobody
        // asked among it, and its tries lost; then on line as slave: what
        // the record gave is no one's asking, and does not go.
        seed("fuzz_promises", QByteArray::fromHex("017d040010000000000006161f3b1f06000000001f210000001f1f1f1f1f1f1f1f1f1f1f"
                                                  "90ddff02010301603003010401051f1f1f00071f1fb7000d00013d0f121f1f1f1f991f1f"
                                                  "c71fdde01f120f0aff002e04010512080b00240a01120f121f1f1f1f991f1fc71fdde01f"
                                                  "120f0affffffffff1fff"));
        // A TAVO's tries taken, their acknowledgements late, counted by a
        // status; a system loaded as master, the PC's level taken, then its
        // panel: the late acknowledgements are of frames counted before.
        seed("fuzz_promises", QByteArray::fromHex("01de81fdff0f03600004120132020201fe03fe0104122b0f3a3a3a3a7e3a3a3a09006062"
                                                  "070200810c636f6d6d6f6eefef0f0102020101fe03004530300f036000ac6d6f6eefefef"
                                                  "41451730300f090243150000002b00000000009307070700000401070a0302ff3637210b"
                                                  "00000030021f000093ef40070707ef00"));
        // As slave, every channel unmuted before the first status, then
        // another unit at the address, a preset recalled there muting a
        // channel at its own level: that unmute does not go, as slave nor
        // later as master.
        seed("fuzz_promises", QByteArray::fromHex("0100fefe0103fe0000000000000d000100613b1f0b00efefefefefefefefefefefefebef"
                                                  "ef37efefefefefefefefebefef376262070000000f120408010f0b010f0b05000200810c"
                                                  "86efefefefffefef0f010246461f02000f600003120f0409024307079307070700009500"
                                                  "220101fe03feefef01efef240107eb0a"));
        // A preset's levels held back on the way, then a group's unmute over
        // the levels the record shows, read from the amplifier.
        seed("fuzz_promises", QByteArray::fromHex("01020201030501eefe810c86efefefefefefef0f63120f00fdfb3737efefefefefef1f1f"
                                                  "1f1f1f303443306fefef010202001f1f1f1f1f1f1f1f01feefefefefefef30300163120f"
                                                  "00fdfb3737efefefefefef1f1f1f1f1f1f1f01feefefefefefef30300112ef05ef7eefef"
                                                  "efefefeffb37efefefefefefebffef3217120f"));
        // On line again as slave, a TAVO takes the operator's unmute, every
        // answer lost, then a preset recalled at it mutes it at its own level
        // while the PC's tries still awaited account for its counter: the
        // unmute is not sent again over a level nobody knows.
        seed("fuzz_promises", QByteArray::fromHex("020102e2dde2e2f2e2e2e2d3ffffffffffffffe2e2e2e2e2e212102450ff101010efefef"
                                                  "efefefefefefef6fefef303330413030efefefefefefefefefefefefefefef0c00efefef"
                                                  "efef30323036303169696969696969696969e2a2e2e2fb3737efefefefefef1e070bf972"
                                                  "0203010f030f01120f120f"));
        // The same preset applied as the presets window gives it, its mutes
        // not taken: its levels and unmutes wait in the control.
        seed("fuzz_promises", QByteArray::fromHex("01020201030501eefe810c86efefefefefefef0f63120f00fdfb3737efefefefefef1f1f"
                                                  "1f1f1f30344330efefef010202001f1f1f1f1f1f1f1f01feefefefefefef30300163120f"
                                                  "00fdfb3737efefefefefef1f1f1f1f1f1f1f01feefefefefefef30300112ef05ef7eefef"
                                                  "efefefeffb37efefefefefefebffef3217120f"));
        // The operator's unmute of every V/W channel held back on the line,
        // then a group's mute and levels given the muted channels: the unmute
        // lands once the line is clean, and the record pushed back mutes the
        // channels before their levels move.
        seed("fuzz_promises", QByteArray::fromHex("011f02000f03600004120f09024396070000000000000000930707070000040107020302"
                                                  "ff41453030efefefefefef0f0102ef1f1f1f1f1f1f1f01feef34322130020f02000f0300"
                                                  "0004120f0902430707ff3a3a3affffffffff063030000001000000000000000000000000"
                                                  "009307070700"));
        // As slave, a group's standby refused by an R, given again as it
        // answers and refused again, while another amplifier's status, its
        // request timed out, comes right behind the refusal: the standby is
        // still missed, and the record is not pushed over the amplifier.
        seed("fuzz_promises", QByteArray::fromHex("01020201fe03fe0105120f00fd3a3a3a3a7a3130333a3a3a3a3a3a3a3a3a7e3a3a2d3a09"
                                                  "00ffffa0f89dfff0f40408010f0b010f0b0c860200ef008105efefefefefef0f01020201"
                                                  "feefefefefefef1400efef01020201fe03fe0105120f00fdfb3737efefefefefefefef7e"
                                                  "efefefefefefefefefefefefebefef3717120f"));
        // A TAVO's unmute taken before its first status, its acknowledgements
        // lost, the channel muted there since by a preset at a level of its
        // own; on line as master the unmute is not given again over that
        // level, which no status shows.
        seed("fuzz_promises", QByteArray::fromHex("0000fcff9797979766979700fbffffffffffffff00003400060d0f1203002c3737373737"
                                                  "333866cf576a6a6a6a6a6a6a59599797fb1e979759ff9797979766cf578bff606200fb97"
                                                  "979700979797975959596200979797970097976970fbfffaf81e00fb9797975959020f11"
                                                  "004230300c00"));
        // The same unmute asked of a TAVO already read, off line and on
        // line again as master after a preset recalled at it.
        seed("fuzz_promises", QByteArray::fromHex("011f020030efefefefefef0f0102ef1f1f1f1f1f1f1f613b1f0677000000001f21000108"
                                                  "1f011f020030efefefefefef0f0002ef1f1f1f1f1f1f1f176a6a6a2098007062000001fe"
                                                  "ef34332130020f0201feef34332130020f01024201030104020a0a0a0a0a0a0a0a0a0a0a"
                                                  "0a0a000f0f001f1f0a0a0a0a0a0a000000fc00"));
        // Off line, a system loaded and the operator's unmute of a TAVO
        // never read, a preset recalled at it meanwhile; on line as master
        // the unmute does not go over the level nobody gave.
        seed("fuzz_promises", QByteArray::fromHex("0000fcff9797979766979700003500000d0612030f123737373737333866cf5759599797"
                                                  "979797975d979797971797fbfffaf81e00020f1100303638463030423031cf5759599797"
                                                  "616197979797971797fb5d97120f3b019769686868fbfffaf81e00020f11004230310c00"));
        // As slave, a group's unmute held back on the line lands on a V/W
        // after a preset's mutes were taken, while a switch-on and levels
        // given are still to go: the record's mutes go again first.
        seed("fuzz_promises", QByteArray::fromHex("613b1f06000000001f210001081f150000001f1f1f1f1f1f1fffffff031f2e000d333043"
                                                  "30302e2f00013d002e04010592080b002f240a010102420103010405010c384630300612"
                                                  "0f17030037371237030037371237373733003b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b04"
                                                  "010512"));
        // As master, the record's unmute pushed back held back on the line,
        // a preset recalled at the V/W meanwhile: the unmute lands at the
        // preset's level (the line's doing).
        seed("fuzz_promises", QByteArray::fromHex("613b1f06000000001f210001081f1f1f1f3b1f1f1f1f1f1f1f1f1f1f00071f1fb7000d00"
                                                  "013d002e04010512080b00240a01120fff1f1f3b1f1f1f1f1f1f1f1f1f1f00071f1fb700"
                                                  "0d00ffff1616161616161616160d00013d002e04010512080b00240a01120fff1f1f3b1f"
                                                  "1f1f1f1f1f1f1f1f1f00071f1f12ff0c001500"));
        // As slave, a group's unmute of an R's channel muted there waits
        // for a level of the operator's the line refused, and is asked again
        // meanwhile, the record showing the channel unmuted since the first:
        // it is still missed, and once the level is taken the groups give it
        // (the channel keeps the amplifier's own mute); the record is not
        // pushed over the amplifier.
        seed("fuzz_promises", QByteArray::fromHex("01020201fe03fe0105120f00fd3a3a3a3a7a3130333a3a3a3a3a3a3a3a3a7e3a3a3a0900"
                                                  "606207001200010008040f0f303330393030bfbf2f0b050000020002000808080402080f"
                                                  "0801bfbfbfbfbfbf0fc4bfbf2f0b050002000808080402080a0830efefefef6fefefef7e"
                                                  "efefefefefefefefefefefef69eff33717120f"));
        // Switch-ons a TAVO took that no status showed counted, a system
        // loaded as master, the PC's levels taken, then another unit at the
        // address whose counter stands where the levels alone would leave
        // the first's: what it holds is not the PC's level.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120f08003030303030303030303031343535343234393035383136"
                                                  "24232424241717041effffffffffff020304050612000100000000000001000034010f02"
                                                  "0f0e0131010ffefafcfbffedf0e90f120f000030010f020f30340e010101300b010f0000"
                                                  "00000010100301060400120f120b120f"));
        // As slave, a level given a muted V/W channel goes aside; a group
        // unmutes it, and a preset recalled at the amplifier later mutes every
        // channel: the record pushed back plays the level the channel took.
        seed("fuzz_promises", QByteArray::fromHex("01020201fe03fe0105120f00fd3a3a3a3a7a3130333a3a3a3a3a3a3a3a3a7e3a3a3a0900"
                                                  "6062070000000f120408010f0b010f0b05000200810c86efefefefefefef0f01020201fe"
                                                  "efefefefefefefefefef01020201fe03fe0105120f00fdfb3737efefefefefefefef7e60"
                                                  "efefefefefefefefefefefefebefef3720120f"));
        // Off line, a level given a V/W never read and a group's mute; on line
        // as master the mute goes before the level.
        seed("fuzz_promises", QByteArray::fromHex("000002ffffff0f1e1e836c693afefefefefefefefefefefefefefefefefefefefe60fefe"
                                                  "fefefefe059001f405000200810c24fc24fefefe6ffe0b050002007f810c242424dce324"
                                                  "24252424232424243e303300ff0230ffff0f1e1e30ffff0f1e1e1e6903006c0083fefefe"
                                                  "fefefefefe"));
        // As slave, an unmute taken before a V/W's first status; another unit
        // and a preset recalled at it mute a channel at another level: the
        // unmute is not pushed back over it as master.
        seed("fuzz_promises", QByteArray::fromHex("0100fefe0103fe000008003f0400000d000100613b1f0b00efefefefefefefefefefefef"
                                                  "ebefef37efefefefefefefefebefef376262070000000f120408010f0b010f0b05000200"
                                                  "810c86efefefefffefef0f010246461f02000f600003120f040902430707930707070000"
                                                  "9500220101fe03feefef01efef240107eb0a"));
        // A TAVO's level and a group's mute (or the PC's unmute) taken, then
        // another unit at its address whose change counter, with a preset
        // recalled at it, stands where the PC's frames would leave the
        // first one's: only the mute its status shows tells the change the
        // PC did not make, and the level must not stay the PC's.
        seed("fuzz_promises", QByteArray::fromHex("010204010000000004000237373737ce31ce32cebc12bcbc0fcece000300062a00000200"
                                                  "0300230005070145040105000000030002602300050701451e08000000010a03eef0f2f2"
                                                  "000237373737ce31cececece12bcbcbc0f008a00062a373737010affffff0630340f"));
        seed("fuzz_promises", QByteArray::fromHex("010204010000000004000237373737ce31ce32cebc12bcbc0fcece000300062a00000200"
                                                  "0300230005070145048d05000000030002602300050701451e08000000010a03eef0f2f2"
                                                  "00610237373737ce31cececece12bcbcbc0f000300062a373737010affffff0630340f"));
        // As master the record pushed to an R, its level's tries held back
        // by the line, then a system loaded as slave: the late copy lands
        // as the line's doing, not an ask of the slave's.
        seed("fuzz_promises", QByteArray::fromHex("017d040010000000000006161f3b1f06000000001f210081001f1fffff29ff001f1fffff"
                                                  "29ffffffffff1f261f1f1f1f1f1f1f90ddff02310301602f3003010401051f1f1f00071f"
                                                  "fffffff7ff1f12ffffff2edd29ff001f1fffff29ffffffffff1f2c1f1f1f1f1f1f1f90dd"
                                                  "ff02310301602f3003010401051f1f1f0007ff"));
        // A group's level to a TAVO answered late, then a preset whose
        // level frame the line refuses while that late acknowledgement
        // comes: taken for the preset's, the record claimed a level the
        // amplifier never took.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120f08000b120b0408040f08080a080801bfbfbfbfbfbfbfbfbfbf"
                                                  "0fbfbfbf2f0b05000300810c8613010108000fe3020408040f0808020808010f0b050002"
                                                  "ffff0c86134102010304050612bfbfbfbf01bfbf0f2f0b02"));
        // A TAVO's level taken on line as master while tries of an earlier
        // level of the PC's were still awaited, then a preset recalled at
        // it (muted, louder): the awaited tries explain its counter, only
        // its mute, which no frame of the PC's set, tells. Its unmute went
        // before its level.
        seed("fuzz_promises", QByteArray::fromHex("010202010300006270003312400501eefe810c86efefefefefefef0f63120f0000000000"
                                                  "0000000f00fdfb3737efef1fefefefef5f1f1f1f1f1f01feefef03ffffffffffffffffff"
                                                  "ffff00006777676368616e6e656c3120ebff17efefefef0f63120fefefef30300163120f"
                                                  "00fdfb3737efefefefefef1f32ef120f"));
        // On line again as slave, a muted TAVO took the operator's unmute,
        // its acknowledgements lost, then a preset recalled at it muted it
        // at a level of its own: the unmute went again at that level.
        seed("fuzz_promises", QByteArray::fromHex("020102e2dde2e2f2e2e2e2e2e2e2e2e2e2e2efefefef00efefefefefefefefefefefefef"
                                                  "efefefefefefefefefefefefefefefefefefefefefefefefefefefefefefefefe2e2e269"
                                                  "69696969979e6969696969696969696969696969e2a2e2e2fb3737efefefefefef1e070b"
                                                  "f9720203010f030f01120f120f"));
        // An R not read yet took the operator's unmute, its acknowledgements
        // late, then a preset recalled at it muted it at the level its record
        // made up: the unmute went again at that level.
        seed("fuzz_promises", QByteArray::fromHex("011f020030efefef00080000000000001f1f1f1f1f1f613b1f0677000000001f21007062"
                                                  "000401feef34332130020f0201feef34332130020f0102420103030104020a0a0a0a0a0a"
                                                  "0a0a0a0a0a0a0a000f06001f1f0a0a0a0a0a0a00000000"));
        // As master a V/W took the operator's unmute; another unit at its
        // address showed the channel muted at a level of its own, which the
        // record read; going on line as master again gave the unmute at it.
        seed("fuzz_promises", QByteArray::fromHex("0201020103010401b7c32705006062000062000200000079002400000000000000073838"
                                                  "3838385d38383838383838383838383838383812121212121212120512080b00240a0112"
                                                  "0f12000d0001000f0407000000212020202020383838383838383838383838253838410f"));
        // As master after a system load, a TAVO took the PC's level; another
        // unit put at its address, its counter one behind where the PC's
        // frames left the first one's, caught up by a preset recalled at it:
        // the record kept the PC's level.
        seed("fuzz_promises", QByteArray::fromHex("020102010301040105120ff908000f120408010f3033303430300b010f120408010f0b01"
                                                  "0f0b050003010401051301010102030405061200000034010f020f0e0101010f02050310"
                                                  "0301060400120f120f230f"));
        // As slave, another TAVO at the address, its counter behind the PC's
        // frames acknowledged, made it up with presets recalled at it around
        // the operator's unmute: the record kept the PC's level.
        seed("fuzz_promises", QByteArray::fromHex("010204010000000004000237373737ce31ce32cebc12bcbc0fcece800300062a00000200"
                                                  "0300230005070145048d05000000030002602300050701451e08000000010a03eef0f2f2"
                                                  "00610237373737ce31cec6cece12bcbcbc0f000300062a373737010affffff0630340f"));
        // On line again as slave, the PC's level known, a TAVO took the
        // operator's unmute, its answers lost, then a preset recalled at it
        // muted it: tries of the PC's still awaited accounted for the count,
        // and the unmute went again at the preset's level.
        seed("fuzz_promises", QByteArray::fromHex("020102e2dde2e2f2e2e2e22de2e2e2e2e2e212102450ff101010efefefefefefefefefef"
                                                  "efefefefefefefefefefefefefefef8fefef0c00efefefefefefef0113efefefef696969"
                                                  "69696969696969e2a2e2e2fb3737efefefefefef1e070bf9720203010f030f01120f120f"));
        // The same as master, a preset's mute gone out in the same tick as
        // the unmute's first try, before it: a status showing the channel
        // muted denies that try all the same.
        seed("fuzz_promises", QByteArray::fromHex("020102e2dde2e250a3ff101010efefefefefefefefefef6fefef303330413135efefefef"
                                                  "efefefefefebefefefefefefef1e070bf972020401050bf9720203010f030f01120c00e2"
                                                  "a2e2e2fb1e070b3737efefefefefef1e070bf9720203010f030ff5120f120f"));
        // As master after a system load, another TAVO at the address, its
        // counter one behind where the PC's frames leave the first one's,
        // showed it at a status no request left unanswered could make late;
        // the next, after a level of the PC's and a preset recalled at it,
        // showed the count the PC's frames explain: the record kept the PC's
        // level.
        seed("fuzz_promises", QByteArray::fromHex("010204010000000004000237373737ce31ce32cebc12bcbc0fcea3ce800300062a000002"
                                                  "000300270005070145048d05000000030002602300050701451e080000ffffffffffff7f"
                                                  "ffffff00010a03eef0f2f200e50231313038ce31cec6cece12bcbcbc0f000300062a0500"
                                                  "0000030002603737371f1f1f1fff0630340f"));
        // A copy of the PC's group unmute the line held back landed on a V/W
        // after a system loaded as master, past a status that showed a
        // channel muted at its panel, as the system mutes it: the system's
        // level then went to the channel, which played at it.
        seed("fuzz_promises", QByteArray::fromHex("613b1f0600000000e1de0102081f1f1f1f3b1f1f1f1f1f1f1fe11f1f1f00071f1fb7000d"
                                                  "00013d002e061f14001f1f1f1f1f1f1f1f1f00071f1fb7000d3033ff1616161616161616"
                                                  "160d000d00ff297e3a093a3a3a3a6062070000000f12047508ff16161616161616163b1f"
                                                  "1f1f1f1f1f240a01120fff1f1f3b1f1f001500"));
        // As slave, a TAVO's unmute taken with every answer lost, then a
        // preset recalled at it: level tries of the PC's still awaited
        // accounted for the counter's move, and the unmute went again at the
        // preset's level.
        seed("fuzz_promises", QByteArray::fromHex("020102e2dde2e2f2e2e2e2d3ffffffffffffffffffffffffffffffffffffe2e2e2e2e2e2"
                                                  "12102450ff101010efefefefefef3fefefef6fefef343931413030efefefefefefefefef"
                                                  "efefefefefef0c00efefef696969e2a2e2e2fb3737efefefefefef1e070bf9720203010f"
                                                  "030f01120f120f"));
        // An R whose statuses waited while an unmute of the PC's could land
        // counted as read, and a system loaded as master gave the settings
        // its record only made up.
        seed("fuzz_promises", QByteArray::fromHex("613b1f06000000001f210001081f1f1f1f3b1f1f1f1f1f1f1f1f657175616c697a000000"
                                                  "0000007f040105127f0b0b0b0b0b1f1f1f1f1f1f00071f1f1f1f161616161616e2e2d3ff"
                                                  "16160d002a3d002e04010512080900240a010b0b0b0b13000000002d00000b0b0b0b0b0b"
                                                  "1f1f1f1f1f1f00071f1f12ff0c001500"));
    }
    // Preset texts of fresh records: the check (mode 1) and system blocks (mode 0).
    {
        platform::FakeClock clock;
        InitDampingTable();
        ocxTeranox control;
        QByteArray system = "[Plant]\r\nPlantName=Demo\r\n";
        qint16 id = 0;
        for (const Real_Device_Model model : {Real_Device_Model::REAL_MODEL_V_Amplifier, Real_Device_Model::REAL_MODEL_R3_Amplifier,
                                              Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, Real_Device_Model::REAL_MODEL_TAVO}) {
            control.AddDevice(++id, model);
            Amplifiers record;
            control.ReadStatus(id, record);
            try {
                const QByteArray text = preset::BuildPresetText(record);
                seed("fuzz_presettext", QByteArray("\1\0\0", 3) + text);
                system += preset::SystemPresetBlock(id, text) + "\r\n";
            } catch (const CommonError &) {
                // a model this record cannot write: no seed
            }
        }
        seed("fuzz_presettext", QByteArray("\0\5\0", 3) + system);
    }
    // Programmes on the days the clocks change in Rome (the zone's index 1),
    // as the schedule store holds them: On, Off, period, week days, day of the
    // month, its name, LastOn and End, each after its length.
    {
        const auto piece = [](const QByteArray &text) { return char(text.size()) + text; };
        struct Programme
        {
            quint32 nowUtc;
            const char *period, *weekDays, *serialDay, *serialDayName, *lastOn, *end;
        };
        const Programme programmes[] = {
            {1792890600, "1", "", "", "", "", ""},                                 // 2026-10-25 01:10 UTC
            {1792890600, "1", "1", "25", "", "2026-10-25 02:30:00", "2026-12-31"},  // weekly on Sundays
            {1806195000, "1", "", "", "Sunday", "2027-03-28 03:00:00", ""},          // 2027-03-28 00:50 UTC
        };
        for (const Programme &p : programmes) {
            QByteArray bytes(1, '\1');
            for (const int shift : {16, 24, 0, 8})
                bytes += char((p.nowUtc >> shift) & 0xff);
            bytes += piece("02:30") + piece("23:00") + piece(p.period) + piece(p.weekDays) + piece(p.serialDay)
                     + piece(p.serialDayName) + piece(p.lastOn) + piece(p.end);
            seed("fuzz_schedule", bytes);
        }
    }
    return 0;
}
