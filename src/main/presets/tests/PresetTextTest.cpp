// The preset text: its two readers, its writer for each kind of amplifier,
// the check that refuses a damaged text, and the system file's preset blocks.
#include "PresetFixture.h"
#include "ProgramLocale.h"

#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "app/Globals.h"
#include "presets/PresetText.h"
#include "Tools.h"

#include <QLocale>

namespace {

using presettest::LocaleScope;

// Field n is the text between separator n-1 and separator n, counted from 1, and it needs its own
// closing separator to exist. In "0;0;-4;0;0;0;" field 3 starts after the second semicolon and
// ends at the third, which gives "-4". A missing field and an empty one both come back as an empty
// array, so asking for field 2 of "5;6" and of "5;;7;" gives the same answer.
TEST(PresetText, DelimitedFieldsOfASeparatorTerminatedList)
{
    struct Row
    {
        QByteArray text;
        qint16 n;
        QByteArray separator;
        QByteArray expected;
    };
    const Row rows[] = {
        {"0;1;0;0;0;0;", 2, ";", "1"},
        {"0;1;0;0;0;0;", 1, ";", "0"},
        {"0;0;-4;0;0;0;", 3, ";", "-4"},
        {"0;1;0;0;0;0;", 7, ";", ""},   // fewer separators than the field asked for
        {"5;6", 2, ";", ""},            // a last value without its separator is lost
        {"5;;7;", 2, ";", ""},          // an empty field
        {"5;6;", 0, ";", ""},           // no field 0
        {"ab--cd--", 2, "--", "cd"},    // a separator of two characters
    };
    for (const Row &r : rows)
        EXPECT_EQ(preset::GetDelimitedField(r.text, r.n, r.separator), r.expected) << r.text.constData() << " " << r.n;
}

// A close tag counts only if it stands behind the open one. Of the bytes between the two, one CR
// LF goes at the front and one at the back: "\r\n1\r\n" becomes "1". Taking more would eat into
// binary DSP values, which may themselves begin or end with these bytes.
TEST(PresetText, TheValueOfAnElementLosesOneLineEndOnEachSide)
{
    struct Row
    {
        QByteArray text;
        QByteArray tag;
        QByteArray expected;
        // A missing element or close tag reads as empty and is not logged. The logged case is a
        // value without its closing line end: "\r\n3" loses its first two bytes, the "3" left over
        // is too short to hold another CR LF, and it is still returned.
        bool logged;
    };
    const Row rows[] = {
        {"<OnOff>\r\n1\r\n</OnOff>", "OnOff", "1", false},
        {"<OnOff>\r\n1\r\n</OnOff>", "onoff", "", false},                 // names compare exactly
        {"<OnOff>\r\n\r\n</OnOff>", "OnOff", "", false},                  // an empty value
        {"<DspCh1>\r\n\r\nAB\r\n\r\n</DspCh1>", "DspCh1", "\r\nAB\r\n", false}, // one line end only
        {"<OnOff>\r\n1\r\n", "OnOff", "", false},                          // no close tag
        {"</OnOff><OnOff>\r\n0\r\n</OnOff>", "OnOff", "0", false},        // a close tag before the open one
        {"<Model>\r\n3</Model>", "Model", "3", true},                      // too short to end with a line end
        {"<A>\r\nx\r\n</A><A>\r\ny\r\n</A>", "A", "x", false},            // the first element counts
    };
    for (const Row &r : rows) {
        QStringList log;
        EXPECT_EQ(preset::GetPresetParameter(r.text, r.tag, [&](const QString &l) { log << l; }), r.expected)
            << r.text.constData();
        EXPECT_EQ(!log.isEmpty(), r.logged) << r.text.constData();
        if (!log.isEmpty()) {
            EXPECT_TRUE(log.first().startsWith(QStringLiteral("Errore in GetPresetParameter:")));
        }
    }
    // Texts far beyond 32,767 bytes are searched whole.
    const QByteArray big = QByteArray(100000, 'x') + "<OnOff>\r\n1\r\n</OnOff>";
    // The log function may be left out, as here.
    EXPECT_EQ(preset::GetPresetParameter(big, "OnOff"), "1");
}

// Adds nothing to the shared fixture; it gives the tests below their common name.
class PresetWriterTest : public presettest::RecordTest
{
};

// Fixes the whole text byte for byte, so a change in the order of elements, in a separator or in a
// line end shows here. Each amplifier value gets a setting that can be told from its neighbours,
// such as gains 26 and 32, so that swapped channels would be noticed.
TEST_F(PresetWriterTest, AnR4WithoutDspIsTwentyFourLines)
{
    Amplifiers r = record(3, Real_Device_Model::REAL_MODEL_R4_Amplifier);
    // The volume and mute lists have six places, counted from 0 in the member names: intV2 lands
    // in the third place and blnMute1 in the second.
    r.intV2 = -4;
    r.blnMute1 = true;
    r.blnOn = true;
    r.blnGate[0] = true;
    r.blnGate[1] = false;
    r.blnClipLimiter[0] = false;
    r.blnClipLimiter[1] = true;
    r.intInputGain[0] = 26;
    r.intInputGain[1] = 32;
    r.intMaxOutputVoltage[0] = 100;
    r.intMaxOutputVoltage[1] = 90;
    r.intMaxMainsCurrent = 15;
    r.InputSelection = static_cast<InputType>(2);
    // Beyond 16 bits on purpose: narrowed to 16 bits, 70000 would be written as 4464.
    r.lngIdleTime = 70000;
    const QByteArray text = preset::BuildPresetText(r);
    EXPECT_EQ(text, QByteArray("<Model>\r\n3\r\n</Model>\r\n"
                               "<Channels>\r\n2\r\n</Channels>\r\n"
                               "<Volumes>\r\n0;0;-4;0;0;0;\r\n</Volumes>\r\n"
                               "<Mute>\r\n0;1;0;0;0;0;\r\n</Mute>\r\n"
                               "<OnOff>\r\n1\r\n</OnOff>\r\n"
                               "<Settings>\r\n1;0;\r\n0;1;\r\n26;32;\r\n100;90;\r\n15;\r\n2;\r\n70000;\r\n</Settings>"));
    // No line end follows the last close tag, so 23 line ends make 24 lines: five elements of
    // three lines, then Settings with seven value lines between its tags.
    EXPECT_EQ(text.count("\r\n") + 1, 24);
}

// The model decides which blocks follow Settings, and the id decides whether OriginalID appears.
// Model holds the number of the model, not the id: the amplifier with id -101 still writes 4.
TEST_F(PresetWriterTest, ElementsFollowTheAmplifiersKind)
{
    // Placeholder ids carry their original id between Model and Channels.
    Amplifiers ghost = record(-101, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    ghost.intOriginalIdDevice = 12;
    EXPECT_TRUE(preset::BuildPresetText(ghost).startsWith(
        "<Model>\r\n4\r\n</Model>\r\n<OriginalID>\r\n12\r\n</OriginalID>\r\n<Channels>"));
    // The same model under an ordinary id writes no such element at all, not an empty one.
    EXPECT_FALSE(preset::BuildPresetText(record(5, Real_Device_Model::REAL_MODEL_R3_Amplifier)).contains("OriginalID"));

    // Without DSP and TAVO: no parameter blocks, no damping.
    for (Real_Device_Model m : {Real_Device_Model::REAL_MODEL_V_Amplifier, Real_Device_Model::REAL_MODEL_R4_Amplifier}) {
        const QByteArray text = preset::BuildPresetText(record(6, m));
        for (const char *tag : {"DspCommon", "DspCh1", "Damping", "TAVO"})
            EXPECT_FALSE(text.contains(tag)) << tag;
        // With no further blocks, Settings closes the text, again without a line end behind it.
        EXPECT_TRUE(text.endsWith("</Settings>"));
    }

    // TAVO: its three blocks last, no DSP or damping.
    const QByteArray tavo = preset::BuildPresetText(record(8, Real_Device_Model::REAL_MODEL_TAVO));
    EXPECT_FALSE(tavo.contains("DspCommon"));
    EXPECT_FALSE(tavo.contains("Damping"));
    EXPECT_TRUE(tavo.contains("</Settings>\r\n<TAVOCommon>\r\n"));
    EXPECT_TRUE(tavo.contains("</TAVOCommon>\r\n<TAVOLimiters>\r\n"));
    EXPECT_TRUE(tavo.contains("</TAVOLimiters>\r\n<TAVOEqualizer>\r\n"));
    EXPECT_TRUE(tavo.endsWith("</TAVOEqualizer>"));
}

TEST_F(PresetWriterTest, DspBlocksAreTheEncodersBytesAndDampingFollowsTheId)
{
    // Held for the whole test, so the writer and the direct encoder calls below run under one
    // locale.
    testenv::ProgramLocale locale("C");
    const Tools tools;
    Amplifiers dsp = record(7, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    // The first index is the amplifier's id and the second the channel, counted from 1. The three
    // values are written as metric, length and size, so this entry becomes "0", "12.5" and "4".
    DampingTable[7][1] = {false, 12.5, 4};
    DampingTable[7][2] = {true, 3, 2.5};
    QByteArray text = preset::BuildPresetText(dsp);
    // The expected bytes come from the encoder itself, called on the same configuration; the text
    // must carry them unaltered between the tags.
    EXPECT_EQ(preset::GetPresetParameter(text, "DspCommon"), tools.GetGlobalProtocolString(*dsp.objDspConfig));
    EXPECT_EQ(preset::GetPresetParameter(text, "DspCh2"),
              tools.GetChannelProtocolString(*dsp.objDspConfig->ChannelsSettings()->Item(2)));
    EXPECT_EQ(preset::GetPresetParameter(text, "DampingMetric1"), "0");
    EXPECT_EQ(preset::GetPresetParameter(text, "DampingLen1"), "12.5");
    EXPECT_EQ(preset::GetPresetParameter(text, "DampingSize1"), "4");
    EXPECT_EQ(preset::GetPresetParameter(text, "DampingSize2"), "2.5");
    // The damping elements come after the last channel block, metric before length.
    EXPECT_TRUE(text.contains("</DspCh2>\r\n<DampingMetric1>\r\n0\r\n</DampingMetric1>\r\n<DampingLen1>"));

    // One channel: only channel 1's block and damping.
    dsp.intNChannel = 1;
    text = preset::BuildPresetText(dsp);
    EXPECT_TRUE(text.contains("<DspCh1>"));
    EXPECT_FALSE(text.contains("<DspCh2>"));
    EXPECT_TRUE(text.contains("<DampingLen1>"));
    EXPECT_FALSE(text.contains("<DampingLen2>"));

    // Ids of no table entry get the table's start values on both channels.
    Amplifiers broadcast = record(0, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    // One channel, and still damping for both is expected: the limit by channel count seen above
    // does not apply to an id without a table entry.
    broadcast.intNChannel = 1;
    text = preset::BuildPresetText(broadcast);
    for (const char *c : {"1", "2"}) {
        EXPECT_EQ(preset::GetPresetParameter(text, QByteArray("DampingMetric") + c), "1");
        EXPECT_EQ(preset::GetPresetParameter(text, QByteArray("DampingLen") + c), "0");
        EXPECT_EQ(preset::GetPresetParameter(text, QByteArray("DampingSize") + c), "9");
    }
}

TEST_F(PresetWriterTest, DampingValuesUseTheSystemsDecimalSeparator)
{
    // 2.5 has a fractional part, without which the separator would never appear in the text.
    DampingTable[7][1] = {true, 2.5, 9};
    Amplifiers dsp = record(7, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    {
        LocaleScope c(QLocale::c());
        EXPECT_EQ(preset::GetPresetParameter(preset::BuildPresetText(dsp), "DampingLen1"), "2.5");
    }
    {
        // The same record is written again under a locale with a decimal comma, so the only
        // difference lies in how the writer formats the number.
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray text = preset::BuildPresetText(dsp);
        EXPECT_EQ(preset::GetPresetParameter(text, "DampingLen1"), "2,5");
        // Either separator reads back.
        EXPECT_EQ(preset::decimal("2,5"), 2.5);
        // In German the point groups thousands, so a reader that followed the locale alone could
        // not be relied on for this form. Accepting both lets a text written under one locale be
        // read under another.
        EXPECT_EQ(preset::decimal("2.5"), 2.5);
        QString why;
        // The check has to accept the comma as well, or a text just written would be refused on
        // the same system.
        EXPECT_TRUE(preset::CheckPresetText(text, &why)) << why.toStdString();
    }
}

// DSP blocks are binary, so neither the file writer nor the reader may stop at a zero byte,
// convert characters or take a stray angle bracket for a tag. The value holds each byte once, in
// rising order, starting with zero.
TEST_F(PresetWriterTest, BytesOfEveryValueCrossASystemFileUnchanged)
{
    QByteArray raw;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        raw += static_cast<char>(b);
    const QByteArray text = "<Model>\r\n3\r\n</Model>\r\n<DspCommon>\r\n" + raw + "\r\n</DspCommon>";
    // Blocks follow the ini part directly, one after another, with a single line end after the
    // last. The second block holds just "x": the block reader splits the file and leaves the
    // content to CheckPresetText.
    const QByteArray file = "[ITEMS NUMBER]\r\nItemsNumber=0\r\n" + preset::SystemPresetBlock(-101, text)
                            + preset::SystemPresetBlock(4, "x") + "\r\n";
    QMap<qint16, QByteArray> blocks;
    QString why;
    ASSERT_TRUE(preset::ReadSystemPresetBlocks(file, blocks, &why)) << why.toStdString();
    // QMap keeps its keys sorted, so -101 comes before 4 whatever the order in the file.
    EXPECT_EQ(blocks.keys(), (QList<qint16>{-101, 4}));
    EXPECT_EQ(blocks.value(-101), text);
    EXPECT_EQ(preset::GetPresetParameter(blocks.value(-101), "DspCommon"), raw);
    // The sign belongs to the tag name, and no line end stands between the block's tag and its
    // text.
    EXPECT_TRUE(file.contains("<Preset-101><Model>"));
}

// A saved system names, beside an amplifier's values, those its record only
// made up and those asked and not yet taken. A reader that knows not these
// marks (elements found by name; a file's blocks checked whole) reads every
// value as it reads the same text without them.
TEST_F(PresetWriterTest, TheSettingsMarksReadAsNothingToAReaderThatKnowsThemNot)
{
    testenv::ProgramLocale locale("C");
    const QByteArrayList unset{"Power", "Volume1", "Blocks"};
    const QByteArrayList asked{"Mute1"};
    // Tags that a model does not write are compared too: they must read as empty with and without
    // marks, so the marks may not make an absent element appear.
    const char *const readerTags[] = {"Model",        "OriginalID",    "Channels",      "Volumes",       "Mute",
                                      "OnOff",        "Settings",      "DspCommon",     "DspCh1",        "DspCh2",
                                      "DampingMetric1", "DampingLen1", "DampingSize1",  "DampingMetric2", "DampingLen2",
                                      "DampingSize2", "TAVOCommon",    "TAVOLimiters",  "TAVOEqualizer"};
    // One model with DSP blocks, one with TAVO blocks and one with neither, so the marks are tried
    // behind each kind of ending.
    for (Real_Device_Model m : {Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, Real_Device_Model::REAL_MODEL_TAVO,
                                Real_Device_Model::REAL_MODEL_V_Amplifier}) {
        const QByteArray text = preset::BuildPresetText(record(7, m));
        const QByteArray marked = preset::WithSettingsMarks(text, unset, asked);
        SCOPED_TRACE(marked.left(20).constData());
        // The marks are appended behind the untouched text, which is why a search by element name
        // meets the old values first. Each name, the last included, ends with a semicolon.
        EXPECT_TRUE(marked.startsWith(text + "\r\n<Unset>\r\nPower;Volume1;Blocks;\r\n</Unset>\r\n"
                                             "<Asked>\r\nMute1;\r\n</Asked>"));
        EXPECT_TRUE(marked.endsWith("</Asked>"));
        const QByteArray file = "[ITEMS NUMBER]\r\nItemsNumber=0\r\n" + preset::SystemPresetBlock(7, marked) + "\r\n";
        QMap<qint16, QByteArray> blocks;
        QString why;
        ASSERT_TRUE(preset::ReadSystemPresetBlocks(file, blocks, &why)) << why.toStdString();
        ASSERT_TRUE(preset::CheckPresetText(blocks.value(7), &why)) << why.toStdString();
        for (const char *tag : readerTags)
            EXPECT_EQ(preset::GetPresetParameter(blocks.value(7), tag), preset::GetPresetParameter(text, tag)) << tag;
        EXPECT_EQ(preset::SettingsMark(blocks.value(7), preset::kUnsetTag), unset);
        EXPECT_EQ(preset::SettingsMark(blocks.value(7), preset::kAskedTag), asked);
        // Nothing to mark: the text as ever, which reads as no marks.
        EXPECT_EQ(preset::WithSettingsMarks(text, {}, {}), text);
        EXPECT_TRUE(preset::SettingsMark(text, preset::kUnsetTag).isEmpty());
    }
}

// A marks list as a file edited by hand may hold it: every name counts once,
// in the order of its first place, whatever the list's length and whatever
// empty items, blanks or line breaks lie between the names.
TEST_F(PresetWriterTest, EveryNameOfAMarksListIsReadOnceWhateverLiesBetween)
{
    // Past 32,767 names, with a repeat and an empty item after every
    // thousandth: the last names count as the first ones do.
    QByteArray longList;
    QByteArrayList longNames;
    for (int i = 0; i < 40000; ++i) {
        longNames << "Name" + QByteArray::number(i);
        longList += longNames.last() + ';';
        // At i = 999 the list gets an empty item and then Name499 again. Over the loop this adds
        // 40 repeats, and the expected names stay at 40,000.
        if (i % 1000 == 999)
            longList += ";" + longNames.at(i - 500) + ';';
    }
    struct Row
    {
        const char *what;
        QByteArray list;
        QByteArrayList names;
    };
    const Row rows[] = {
        {"as written", "Power;Volume1;Blocks;", {"Power", "Volume1", "Blocks"}},
        {"an empty item", "Mute1;;Volume2;", {"Mute1", "Volume2"}},
        {"no last separator", "Mute1;;Volume2", {"Mute1", "Volume2"}},
        {"a leading separator", ";Mute1;Volume2;", {"Mute1", "Volume2"}},
        {"separators only", ";;;", {}},
        {"an empty list", "", {}},
        {"repeats", "Mute1;Volume2;Mute1;Mute1;Volume2;Power;", {"Mute1", "Volume2", "Power"}},
        {"blanks around names", " Mute1 ;\tVolume2;  ;Power ;", {"Mute1", "Volume2", "Power"}},
        {"one name a line", "Mute1;\r\nVolume2;\r\nPower;", {"Mute1", "Volume2", "Power"}},
        {"40,000 names", longList, longNames},
    };
    const QByteArray text = preset::BuildPresetText(record(7, Real_Device_Model::REAL_MODEL_V_Amplifier));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Put together by hand, because WithSettingsMarks would write the list in its own regular
        // form. Both tags get the same list and must read alike.
        const QByteArray marked = text + "\r\n<Unset>\r\n" + r.list + "\r\n</Unset>\r\n<Asked>\r\n" + r.list
                                  + "\r\n</Asked>";
        const QByteArrayList unset = preset::SettingsMark(marked, preset::kUnsetTag);
        EXPECT_EQ(unset.size(), r.names.size());
        // Compared inside EXPECT_TRUE with a message of at most twelve names, so a failure on the
        // long list does not print 40,000 of them.
        EXPECT_TRUE(unset == r.names) << "read as " << unset.mid(0, 12).join(';').constData();
        const QByteArrayList asked = preset::SettingsMark(marked, preset::kAskedTag);
        EXPECT_TRUE(asked == r.names) << "read as " << asked.mid(0, 12).join(';').constData();
    }
}

TEST_F(PresetWriterTest, DamagedTextsAreRefusedWithAReason)
{
    const QByteArray dsp = preset::BuildPresetText(record(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier));
    const QByteArray tavo = preset::BuildPresetText(record(8, Real_Device_Model::REAL_MODEL_TAVO));
    QString why;
    // The undamaged texts must pass first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(preset::CheckPresetText(dsp, &why)) << why.toStdString();
    ASSERT_TRUE(preset::CheckPresetText(tavo, &why)) << why.toStdString();

    // Looks up the present value and swaps it together with its open tag and line ends, leaving
    // the close tag in place. The text is taken by value, so the rows do not affect one another.
    // For an absent tag nothing matches and the text comes back whole.
    const auto replaced = [](QByteArray text, const QByteArray &tag, const QByteArray &value) {
        const QByteArray old = preset::GetPresetParameter(text, tag);
        return text.replace('<' + tag + ">\r\n" + old + "\r\n", '<' + tag + ">\r\n" + value + "\r\n");
    };
    // Renames the open tag only. The close tag stays behind, and that alone must not count as an
    // element.
    const auto without = [](QByteArray text, const QByteArray &tag) {
        return text.replace('<' + tag + '>', "<Gone>");
    };
    const QByteArray common = preset::GetPresetParameter(dsp, "DspCommon");
    struct Row
    {
        const char *what;
        QByteArray text;
    };
    // Apart from the first two, each row makes a single change to an accepted text, so the refusal
    // can be traced to it. Settings needs at least six lines: five are refused, while six, ending
    // with the input selection, pass. The row with selection 9 has all seven lines, so its length
    // is not the cause.
    const Row rows[] = {
        {"empty", ""},
        {"no preset at all", "[PLANT INFORMATIONS]\r\nPlantName=x\r\n"},
        {"no model", without(dsp, "Model")},
        {"model not a number", replaced(dsp, "Model", "R3")},
        {"model out of range", replaced(dsp, "Model", "42")},
        {"no channels", without(dsp, "Channels")},
        {"five volumes", replaced(dsp, "Volumes", "0;0;0;0;0;")},
        {"volume beyond 16 bits", replaced(dsp, "Volumes", "0;0;99999;0;0;0;")},
        {"mute not a number", replaced(dsp, "Mute", "0;x;0;0;0;0;")},
        {"no power state", without(dsp, "OnOff")},
        {"five settings lines", replaced(dsp, "Settings", "0;0;\r\n0;0;\r\n26;26;\r\n100;100;\r\n15;")},
        {"input selection 9", replaced(dsp, "Settings", "0;0;\r\n0;0;\r\n26;26;\r\n100;100;\r\n15;\r\n9;\r\n0;")},
        {"damping length not a number", replaced(dsp, "DampingLen1", "long")},
        {"common block cut short", replaced(dsp, "DspCommon", common.left(common.size() / 2))},
        {"channel block without common block", without(dsp, "DspCommon")},
        {"TAVO without its channel block", without(tavo, "TAVOCommon")},
        {"TAVO equalizer cut short", replaced(tavo, "TAVOEqualizer", "\x01\x02")},
    };
    for (const Row &r : rows) {
        // The string is shared by all rows; without clearing it, a reason left by an earlier row
        // would hide a refusal that gives none.
        why.clear();
        EXPECT_FALSE(preset::CheckPresetText(r.text, &why)) << r.what;
        EXPECT_FALSE(why.isEmpty()) << r.what;
    }
    // A text of six settings lines keeps the idle time and is fine.
    EXPECT_TRUE(preset::CheckPresetText(replaced(dsp, "Settings", "0;0;\r\n0;0;\r\n26;26;\r\n100;100;\r\n15;\r\n0;"), &why))
        << why.toStdString();
}

// Reading is all or nothing: a refused file gives a reason and leaves the map empty. In the last
// row <Preset4> is well formed, yet the bytes behind it make the whole file fail and its block is
// not handed out.
TEST(PresetText, SystemFilesWhosePresetPartIsDamagedAreRefused)
{
    const QByteArray ini = "[ITEMS NUMBER]\r\nItemsNumber=0\r\n";
    struct Row
    {
        const char *what;
        QByteArray tail;
    };
    const Row rows[] = {
        {"block without end", "<Preset4><Model>\r\n3\r\n</Model>"},
        {"end of another id", "<Preset4>x</Preset5>"},
        {"id not a number", "<PresetA>x</PresetA>"},
        {"id beyond 16 bits", "<Preset99999>x</Preset99999>"},
        {"something else after the blocks", "<Preset4>x</Preset4>garbage"},
    };
    for (const Row &r : rows) {
        // A fresh map for each row, so that emptiness afterwards speaks for this row alone.
        QMap<qint16, QByteArray> blocks;
        QString why;
        EXPECT_FALSE(preset::ReadSystemPresetBlocks(ini + r.tail, blocks, &why)) << r.what;
        EXPECT_FALSE(why.isEmpty()) << r.what;
        EXPECT_TRUE(blocks.isEmpty()) << r.what;
    }
    QMap<qint16, QByteArray> blocks;
    QString why;
    // A file without any blocks is valid, and a blank line after the ini part does not count as
    // something else.
    EXPECT_TRUE(preset::ReadSystemPresetBlocks(ini + "\r\n", blocks, &why)) << why.toStdString();
    EXPECT_TRUE(blocks.isEmpty());
}

} // namespace
