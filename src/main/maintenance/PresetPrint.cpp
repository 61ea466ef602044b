/*
 * Prints one amplifier's settings as a sheet, writing texts and shaded bands at the print engine's
 * shared position and font. BuildPresetSheet opens the job, runs the block functions from top to
 * bottom and closes it; each block takes up where the one before it left off. Position, boldness
 * and size stay in engine globals between calls, so the order of the calls is the layout. A band
 * is drawn before the text that lies on it, with a height fixed in cm. An amplifier without a DSP
 * configuration gets a shorter sheet, while an object missing inside a configuration raises an
 * error through required().
 */
#include "PresetPrint.h"

#include "CommonError.h"
#include "DSPConfig.h"
#include "public/Public.h"
#include "Tools.h"
#include "print/routines_PrnPRV.h"
#include "print/Routs.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr qint16 kLabelSize = 8;
constexpr qint16 kTitleSize = 12;
// Bands reach 0.2 cm beyond each margin.
constexpr float kBandOverhang = 0.2f;
constexpr qint32 kBandColour = 0xE0E0E0;

// A number as the regional general format writes it: whole numbers plainly,
// fractions with the user's decimal separator, no grouping.
QString num(double value)
{
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 prints as 0.3 and not as
    // 0.30000000000000004. With the 'g' format, values from 1e15 up switch to an exponent.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// Prints a bold caption and leaves kLabelSize as the current size, on which value() and
// channelLabel() rely.
void label(const QString &text, bool fromLeft = false)
{
    PresetPrintText(text, true, kLabelSize, fromLeft);
}

// The size -1 keeps the current one, so a label must come first; straight after the title the text
// would print at kTitleSize.
void value(const QString &text)
{
    PresetPrintText(text, false, -1, false);
}

void labelled(const QString &name, const QString &text)
{
    label(name);
    value(text);
}

// The indent, in cm, is added to the x that AdvanceLines leaves, so it shifts this line alone and
// has to be given again for the next.
void newLine(float indent = 0)
{
    AdvanceLines(1, 1);
    if (indent > 0)
        PresetPrintAdvance(indent);
}

// A shaded band from the current y down; the text that follows prints inside it.
void band(float height)
{
    const float top = PrintCurrentY;
    // On a page 21 cm wide with margins of 1 cm the band runs from x = 0.8 to x = 20.2.
    PrintRectangle(PrintLeftMargin - kBandOverhang, top, GetPageWidth() - PrintRightMargin + kBandOverhang,
                   top + height, kBandColour, 0);
    // Puts y back to the top of the band, wherever the rectangle left it, so that the text starts
    // inside the band and not below it.
    PrintCurrentY = top;
}

void moveDown(float cm)
{
    PrintCurrentY += cm;
}

void identityLine(qint16 id, const PresetSheetSource &s)
{
    const Amplifiers &r = s.record;
    // This 0.8 cm band serves two lines: the identity line and the state line, which
    // BuildPresetSheet prints next and which draws no band itself.
    band(0.8f);
    label(QStringLiteral("System: "), true);
    value(s.plantName);
    // An amplifier that sits under no group gets neither the caption nor the gap before it.
    if (!s.groupName.isEmpty()) {
        PresetPrintAdvance(0.2f);
        labelled(QStringLiteral("Group: "), s.groupName);
    }
    PresetPrintAdvance(0.2f);
    labelled(QStringLiteral("Model: "), r.deviceModel->Description());
    PresetPrintAdvance(0.2f);
    labelled(QStringLiteral("ID: "), num(id));
    PresetPrintAdvance(0.2f);
    labelled(QStringLiteral("Channels: "), num(r.intNChannel));
    PresetPrintAdvance(0.2f);
    if (!r.strActivePresetName.isEmpty()) {
        PresetPrintAdvance(0.2f);
        labelled(QStringLiteral("Preset: "), r.strActivePresetName);
    }
    newLine();
}

// " Ch1: ", "  Ch2: ", ... at the size then current.
void channelLabel(int channel)
{
    const QString text = (channel > 1 ? QStringLiteral("  Ch") : QStringLiteral(" Ch")) + QString::number(channel)
                         + QStringLiteral(": ");
    PresetPrintText(text, true, -1, false);
}

void stateLine(qint16 id, const PresetSheetSource &s)
{
    const Amplifiers &r = s.record;
    label(QStringLiteral("Output attenuation: "), true);
    for (int n = 1; n <= r.intNChannel; ++n) {
        channelLabel(n);
        // The record holds the attenuation with the opposite sign: a Volume of 6 prints as -6 dB.
        value(QStringLiteral(" ") + num(-r.Volume(n)) + QStringLiteral(" dB"));
    }
    label(QStringLiteral(" Mute status: "));
    for (int n = 1; n <= r.intNChannel; ++n) {
        channelLabel(n);
        value(QStringLiteral(" ") + OnOffText(r.Mute(n)));
    }
    // The last mute's value ends without a blank: a gap, as between the
    // identity line's items, keeps "Solo: " a word of its own.
    PresetPrintAdvance(0.2f);
    // soloId names one amplifier of the whole plant, so ON appears just on the sheet whose id
    // matches; 0 means that none is in solo.
    labelled(QStringLiteral("Solo: "), OnOffText(s.soloId == id));
    newLine();
}

void settingsBlock(const PresetSheetSource &s)
{
    const Amplifiers &r = s.record;
    moveDown(0.2f);
    // The height covers four lines, the heading and the three indented ones below it. A further
    // line needs a taller band, or it prints on white.
    band(1.58f);
    label(QStringLiteral("Settings: "), true);

    newLine(2);
    // Each text starts where the last one ended, so the blanks and dashes between items are part
    // of the captions that follow.
    labelled(QStringLiteral("Gate ch1: "), OnOffText(r.blnGate[0]));
    labelled(QStringLiteral(" ch2: "), OnOffText(r.blnGate[1]));
    labelled(QStringLiteral(" - Clip limiter ch1: "), OnOffText(r.blnClipLimiter[0]));
    labelled(QStringLiteral(" ch2: "), OnOffText(r.blnClipLimiter[1]));
    labelled(QStringLiteral(" - InputGain ch1: "), num(r.intInputGain[0]) + QStringLiteral(" dB"));
    labelled(QStringLiteral(" ch2: "), num(r.intInputGain[1]) + QStringLiteral(" dB"));

    newLine(2);
    labelled(QStringLiteral("Max Output voltage ch1: "), num(r.intMaxOutputVoltage[0]) + QStringLiteral(" VPk"));
    labelled(QStringLiteral(" ch2: "), num(r.intMaxOutputVoltage[1]) + QStringLiteral(" VPk"));
    labelled(QStringLiteral(" - Max mains current: "), num(r.intMaxMainsCurrent) + QStringLiteral(" ARms"));
    // An idle time of 0 means that the function is off, so it prints as OFF and not as 0 min.
    labelled(QStringLiteral(" - Idle: "),
             r.lngIdleTime == 0 ? QStringLiteral("OFF") : num(r.lngIdleTime) + QStringLiteral(" min."));

    newLine(1.5f);
    const auto input = static_cast<qint32>(r.InputSelection);
    labelled(QStringLiteral("Input selection: "), SourceModeText(input));
    // The fallback of an AES3 input is a DSP setting: an amplifier without a
    // DSP configuration has none to show, and its sheet goes on without it.
    const bool aes3 = r.InputSelection == InputType::AES3Out || r.InputSelection == InputType::AES3DSPOut;
    if (aes3 && r.objDspConfig)
        labelled(QStringLiteral(" if no link: "), MuteAutoAnalogText(static_cast<qint32>(r.objDspConfig->IfNoLink())));
}

void dspCommonBlock(const DSPConfig &dsp)
{
    // Two lines share this band, the heading and the values. The caller has already started the
    // line, unlike dspChannelBlock, which starts its own.
    band(0.8f);
    label(QStringLiteral("DSP Common: "), true);
    newLine(2);
    labelled(QStringLiteral("Aes3 Gain: "), num(dsp.Aes3Gain()) + QStringLiteral(" dB"));
    labelled(QStringLiteral(" - Source mode: "), ParallelModeText(static_cast<qint32>(dsp.SourceMode())));
    labelled(QStringLiteral(" - Main delay: "), num(dsp.MainDelay()) + QStringLiteral(" ms"));
}

// Turns a shared pointer into a reference or throws ObjectNotSet. The reference does not keep the
// object alive; the DSP configuration that holds it must outlive its use.
template <typename T>
const T &required(const std::shared_ptr<T> &p)
{
    if (!p)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *p;
}

// Prints a title line and a line of values under it. maxUnit has to begin with a blank, since it
// is joined directly to the number.
void limiterLine(const char *title, const LimiterSettings &limiter, const char *maxUnit)
{
    newLine(2);
    label(QLatin1String(title));
    newLine(3);
    labelled(QStringLiteral("Enable: "), OnOffText(limiter.Enable()));
    labelled(QStringLiteral(" Attack time: "), num(limiter.AttackTime()) + QStringLiteral(" ms"));
    labelled(QStringLiteral(" Release time: "), num(limiter.ReleaseTime()) + QStringLiteral(" ms"));
    labelled(QStringLiteral(" Max out: "), num(limiter.VMaxOut()) + QLatin1String(maxUnit));
}

void dampingLine(const DSPChannelSetting &channel, const DampingEntry &damping)
{
    newLine(2);
    label(QStringLiteral("Damping Control"));
    newLine(3);
    const DspChannelOut &out = required(channel.OutSetting());
    // Damping has no on/off flag here: any output mode other than 0 counts as enabled.
    labelled(QStringLiteral("Enable: "), OnOffText(out.Mode() != 0));
    labelled(QStringLiteral(" ROut: "), num(out.AmpRout()) + QStringLiteral(" Ohm"));
    label(QStringLiteral(" Cable "));
    label(QStringLiteral(" length: "));
    value(num(damping.dblLen) + (damping.blnMetric ? QStringLiteral(" meters") : QStringLiteral(" feet")));
    // dblSize is an index into the cable sizes and not a size, so it is rounded to a whole number.
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const auto size = static_cast<qint16>(std::nearbyint(damping.dblSize));
    labelled(QStringLiteral(" - Size: "), num(CableSizeFromIndex(damping.blnMetric, size))
                                              + (damping.blnMetric ? QStringLiteral(" mm2") : QStringLiteral(" AWG")));
    // The resistance is worked out here from the same rounded index and length that are printed,
    // so the line agrees with itself. blnMetric must go along, as it decides how both numbers are
    // read.
    labelled(QStringLiteral(" - Calculated R: "),
             Tools().FormatNumber(CableResistance(damping.blnMetric, size, damping.dblLen), 2) + QStringLiteral(" Ohm"));
}

void crossoverLines(const DspSettings &filters)
{
    newLine(2);
    label(QStringLiteral("XOver"));
    // The filter collection counts from 1: items 1 and 2 are the crossover, and items 3 to 18 are
    // the sixteen equalizer bands printed by equalizerLines.
    for (qint32 item = 1; item <= 2; ++item) {
        const DspSetting &f = required(filters.Item(item));
        newLine(3);
        PresetPrintText(f.Description(), true, -1, false);
        labelled(QStringLiteral(" Enable: "), OnOffText(f.Enabled()));
        labelled(QStringLiteral(" Frequency: "), num(f.Frequency()) + QStringLiteral(" Hz"));
        labelled(QStringLiteral(" Filter shape: "), FilterTypeText(static_cast<qint32>(f.Shape()->ShapeCode())));
        // The slope is printed just for shapes that let it be set; for the others the line ends
        // after the shape.
        if (f.Shape()->EnableSlope())
            labelled(QStringLiteral(" Slope: "), num(f.Slope()) + QStringLiteral(" dB"));
    }
}

void equalizerLines(const DspSettings &filters)
{
    newLine(2);
    label(QStringLiteral("Eqs"));
    for (qint32 item = 3; item <= 18; ++item) {
        // This local hides the band() helper, so no shading can be drawn from inside the loop.
        const DspSetting &band = required(filters.Item(item));
        const EqType &type = *band.EType();
        newLine(3);
        PresetPrintText(band.Description(), true, -1, false);
        labelled(QStringLiteral("  Enable: "), OnOffText(band.Enabled()));
        labelled(QStringLiteral("  Frequency: "), num(band.Frequency()) + QStringLiteral(" Hz"));
        labelled(QStringLiteral("  Type: "), type.Description());
        if (type.EnableGain())
            labelled(QStringLiteral("  Gain: "), num(band.Gain()) + QStringLiteral(" dB"));
        // Slope and Q exclude each other, and slope wins: a type that reports both prints its
        // slope alone. A type with neither ends after its gain, if it has one.
        if (type.TypeSlope())
            labelled(QStringLiteral(" Slope: "), num(band.Slope()) + QStringLiteral(" dB"));
        else if (type.EnableQBw())
            labelled(QStringLiteral(" Q: "), num(band.QBw()));
    }
}

void dspChannelBlock(int number, const DSPChannelSetting &channel, const DampingEntry &damping)
{
    newLine();
    moveDown(0.2f);
    // The block prints 28 lines: heading, gain line, two for each limiter, two for damping, three
    // for the crossover and seventeen for the equalizer. That leaves 11.2 / 28 = 0.4 cm a line, so
    // a line added to any of these parts needs a taller band.
    band(11.2f);
    label(QStringLiteral("DSP Ch") + QString::number(number) + QStringLiteral(": "), true);
    newLine(2);
    labelled(QStringLiteral("Gain: "), num(channel.Gain()) + QStringLiteral(" dB"));
    labelled(QStringLiteral(" - Polarity: "),
             channel.PositivPolarity() ? QStringLiteral("Positive") : QStringLiteral("Negative"));
    labelled(QStringLiteral(" - Fine Delay: "), num(channel.Delay()) + QStringLiteral(" us"));
    limiterLine("Peak Limiter", required(channel.Limiter()), " VPk");
    limiterLine("Power Limiter", required(channel.PowerLimiter()), " W");
    dampingLine(channel, damping);
    const DspSettings &filters = required(channel.DspFilterSettings());
    crossoverLines(filters);
    equalizerLines(filters);
}

} // namespace

void PresetPrintText(const QString &value, bool bold, qint16 size, bool fromLeft)
{
    // Boldness and size are stored in the engine globals before printing and stay set afterwards,
    // which is what lets a later call with size -1 carry on in the same size.
    PrintFontBold = bold;
    if (size > 0)
        PrintFontSize = size;
    if (fromLeft)
        PrintCurrentX = PrintLeftMargin;
    PrintTextLeft(value, PrintCurrentX, PrintCurrentY, PrintFontName, PrintFontSize, PrintFontBold ? 1 : 0);
}

void PresetPrintCentred(const QString &value, bool bold, qint16 size)
{
    PrintFontBold = bold;
    if (size > 0)
        PrintFontSize = size;
    // The middle of the printable width, not of the page: 21 cm wide with 1 cm on the left and 2
    // cm on the right gives (21 - 3) / 2 + 1 = 10 cm.
    const float centre = (GetPageWidth() - (PrintRightMargin + PrintLeftMargin)) / 2 + PrintLeftMargin;
    PrintTextCentered(value, centre, PrintCurrentY, PrintFontName, PrintFontSize, PrintFontBold ? 1 : 0);
}

void PresetPrintAdvance(float distance)
{
    PrintCurrentX += distance;
}

// An unknown code gives an empty text, so the sheet shows the caption with nothing after it.
// SourceModeText does the same.
QString FilterTypeText(qint32 shapeCode)
{
    switch (shapeCode) {
    case 0: return QStringLiteral("Butterworth");
    case 1: return QStringLiteral("Bessel");
    case 2: return QStringLiteral("Linkwitz Riley");
    case 3: return QStringLiteral("FIR Linear phase");
    case 4: return QStringLiteral("Hybrid FIR");
    default: return QString();
    }
}

QString SourceModeText(qint32 inputSelection)
{
    switch (inputSelection) {
    case 0: return QStringLiteral("Analog->Out");
    case 1: return QStringLiteral("Analog->DSP->Out");
    case 2: return QStringLiteral("AES3->Out");
    case 3: return QStringLiteral("AES3->DSP->Out");
    case 4: return QStringLiteral("Cobranet->Out");
    case 5: return QStringLiteral("Cobranet->DSP->Out");
    default: return QString();
    }
}

// Every code other than 1 and 2 reads as Stereo, so an unexpected value does not show up as such
// on the sheet.
QString ParallelModeText(qint32 sourceMode)
{
    switch (sourceMode) {
    case 1: return QStringLiteral("Parallel from Ch1");
    case 2: return QStringLiteral("Parallel from Ch2");
    default: return QStringLiteral("Stereo");
    }
}

// Codes other than 0 and 1 all read as Analog.
QString MuteAutoAnalogText(qint32 ifNoLink)
{
    switch (ifNoLink) {
    case 0: return QStringLiteral("Mute");
    case 1: return QStringLiteral("Auto");
    default: return QStringLiteral("Analog");
    }
}

// Takes flags and integer settings alike: any value but 0 is ON, negative ones included.
QString OnOffText(qint64 flag)
{
    return flag != 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
}

void BuildPresetSheet(qint16 id, const PresetSheetSource &source)
{
    const Amplifiers &r = source.record;
    BeginPrinting();
    PrintIntestazione();
    PresetPrintCentred(source.deviceName.isEmpty() ? QStringLiteral("Amplifier details") : source.deviceName, true,
                       kTitleSize);
    newLine();
    // The first label in here brings the size back from kTitleSize to kLabelSize for the rest of
    // the sheet.
    identityLine(id, source);
    stateLine(id, source);
    settingsBlock(source);
    newLine();
    moveDown(0.2f);
    // Without a DSP configuration the sheet ends after the settings block and is still closed
    // normally.
    if (r.objDspConfig) {
        const DSPConfig &dsp = *r.objDspConfig;
        dspCommonBlock(dsp);
        const DSPChannelsSettings &channels = required(dsp.ChannelsSettings());
        // The DSP part covers exactly two channels, whatever intNChannel says. Channels count from
        // 1 and the damping array from 0, hence n - 1.
        for (int n = 1; n <= 2; ++n)
            dspChannelBlock(n, required(channels.Item(n)), source.damping[static_cast<std::size_t>(n - 1)]);
    }
    EndPrinting();
}
