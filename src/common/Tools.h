#pragma once
// The shared helpers of Common: the primitives from which every parameter
// block is built (little-endian integers, floats, the CRC-16), and small
// conversions and waits used across the program. Callers create their own
// instance; apart from the cached edition it holds no state.
//
// Blocks are byte strings: each byte of a QByteArray is one byte of the block,
// positions counted from 1 in the documentation of the block layouts.
//
// Errors: where a member cannot give a result (a checksum of nothing, a
// division by zero, a logarithm of a non-positive value, a float overflow) it
// throws CommonError, the error its callers trap and log; members documented
// as never failing return their documented fallback instead.
//
// Further members (the block writers and readers, the model catalogue's
// edition, the loudspeaker model, the filter limits) belong here too; their
// bodies may live in their own Tools*.cpp files next to this one.
#include "CommonEnums.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class DSPChannelSetting;
class DSPConfig;
class DspSettings;
class ModelType;
class TAVOChannelSetting;
class TAVOLimiters;

class Tools
{
public:
    Tools() = default;

    // --- block primitives ---------------------------------------------------

    // The CRC-16 of the bytes, 0 to 65535. Throws CommonError
    // (SubscriptOutOfRange) for an empty text: it has no checksum.
    qint32 CalculateCrc16(const QByteArray &strToCompute) const;

    // Kept for its slot; returns an empty text.
    QByteArray FormatFloat() const { return {}; }

    // The intNDigit least significant bytes of the value's two's-complement
    // form, least significant first; bytes beyond the fourth are 0. Throws
    // CommonError (InvalidArgument) for a negative width.
    QByteArray FormatLittleEndian(qint32 lngValue, qint16 intNDigit) const;

    // The integer whose bytes, least significant first, the text holds. One
    // byte reads 0 to 255; two bytes read signed unless blnUseUnSigned; three
    // or more read unsigned. A value beyond 2147483647 reads as -1; an empty
    // text as 0. Never throws.
    qint32 ConvertLittleEndianToLong(const QByteArray &strToConvert, bool blnUseUnSigned) const;

    // The 4 bytes of a float field as they stand in a block (least significant
    // first) back to the float. Fewer than four bytes: the missing ones are 0.
    float String2Float(const QByteArray &strValue) const;
    // The 4-byte block form of the float, least significant byte first.
    QByteArray FloatToLittleEndian(float sngValue) const;
    // The float's 32-bit pattern as 8 hexadecimal digits, most significant
    // first ("3F800000" for 1.0).
    QByteArray Float2String(float sngValue) const;

    // --- conversions and waits ----------------------------------------------

    // Step number to value: minVal + (maxVal - minVal) / NDiv * value. Throws
    // CommonError (DivisionByZero) when NDiv is 0 or maxVal equals minVal.
    double ScaleVal(double value, double minVal, double maxVal, qint32 NDiv) const;
    // Value to step number, kept within 0 to NDiv, not rounded. Same errors.
    double ReverseScaleVal(double value, double minVal, double maxVal, qint32 NDiv) const;

    // Waits lngMillisecond milliseconds on the platform tick while the event
    // loop runs: any handler, including one that calls Delay again, may run
    // before it returns. A wrap of the tick counter does not disturb it.
    void Delay(qint64 lngMillisecond) const;

    // True only in a development run.
    bool IsDebug() const;

    // "2024-03-08".
    QString GetANSIShortFormat(const QDateTime &dt) const;
    // "2024-03-08 14:05:07", with the system's time separator.
    QString GetANSILongFormat(const QDateTime &dt) const;

    // Reads the number at the start of the text, in the locale's form or with
    // either "," or "." as the decimal sign, whatever the locale; blanks are
    // skipped; 0 when there is no number. A number beyond the range of a double
    // reads as +/-infinity.
    double ChangeDecimalPoint(const QString &strValue) const;

    // The number rounded half to even to intNDecimal decimals, written with at
    // least one integer digit in the locale's form (its digits, separator and
    // minus sign), no grouping and exactly intNDecimal decimals (a negative
    // count counts as 0); never "-0.00".
    QString FormatNumber(double dblValue, qint16 intNDecimal) const;

    // The model family named by the first two bytes of a status reply.
    Device_Model GetDeviceModelFromPrefix(const QByteArray &strArrived) const;

    // True, and intIndex set to the index of the first equal element, when the
    // value is in the list (searched from index 0); intIndex is left alone
    // otherwise. Throws CommonError (Overflow) if the match lies beyond a
    // 16-bit index.
    bool IsInArrayString(const QString &strToFind, const QList<QString> &arrStrValues, qint16 &intIndex) const;
    bool IsInArrayInt(qint16 intToFind, const QList<qint16> &arrIntValues, qint16 &intIndex) const;
    // Compares with each element's intIdDevice.
    bool IsInArrayGain(qint16 intToFind, const QList<udtCheckGainReduction> &arrUdtValues, qint16 &intIndex) const;

    // 10 ^ (dB / 20). Throws CommonError (Overflow) when the result does not
    // fit a float.
    float dBToLin(float dblValuedB) const;
    // 20 * log10(lin). Throws CommonError (InvalidArgument) for 0 and negative values.
    float LinTodB(float dblValueLin) const;

    // --- model catalogue and filters -----------------------------------------

    // The edition of the system by the marker file "oem" of the program
    // folder, read on the first call and kept for this object's life; any
    // failure to read it gives the maker's edition.
    CustomerVersion GetCustomerVersion();

    // Gives every filter of the list the frequency range admitted for its kind
    // (low-pass, high-pass, band) on the model; nothing else changes, the
    // frequencies included.
    void setFilterFreqLimit(DspSettings &objDspSettings, const ModelType &model) const;

    // --- R-series DSP parameter blocks --------------------------------------

    static constexpr qsizetype DspCommonBlockSize = 17;
    static constexpr qsizetype DspChannelBlockSize = 225;

    // The common block of the configuration. Throws CommonError (Overflow)
    // when the scaled AES3 gain does not fit a Long.
    QByteArray GetGlobalProtocolString(const DSPConfig &objToFormat) const;
    // Fills the configuration from a common block and stores the block's
    // CRC-16 in CommonSettingsCRC. A text shorter than the block (a truncated
    // reply) is refused: the result is false and the configuration stays as it
    // was. A longer text is read from its start; its CRC covers all of it.
    bool ParseGlobalParameters(const QByteArray &strToParse, DSPConfig &objToReturn) const;

    // The channel block of the channel, its filters read by position (1
    // low-pass, 2 high-pass, 3..18 bands). Throws CommonError (ObjectNotSet)
    // when the list holds fewer than 18 filters or the limiters or output
    // settings are missing, (Overflow) when a rounded value does not fit a Long.
    QByteArray GetChannelProtocolString(const DSPChannelSetting &objToFormat) const;
    // Fills the channel from a channel block: a new limiter and a new list of
    // eighteen filters ("LPF", "HPF", "EQ1".."EQ16"), the power limiter and
    // output settings updated in place, SettingsCRC the block's CRC-16. A text
    // shorter than the block is refused as in ParseGlobalParameters.
    bool ParseChannelParameters(const QByteArray &strToParse, DSPChannelSetting &objToReturn) const;

    // In a development run, appends a dump of the block (a line "----", then
    // one line per byte in two upper-case hexadecimal digits) to the log file
    // strFileName in the program folder. Returns an empty text.
    QString printString(const QByteArray &strToPrint, const QString &strFileName) const;

    // --- TAVO channel and its blocks (ToolsTavo.cpp) ------------------------
    //
    // The readers refuse a text shorter than the block's layout: they return
    // false and leave the target exactly as it was (a cut-off reply or preset
    // would otherwise fill the settings with zeros). Bytes beyond the layout
    // are ignored.

    static constexpr qsizetype TAVOChannelBlockLength = 187;
    // The equalizer of a TAVO channel: LP, HP and 16 bands.
    static constexpr qsizetype TAVOEqualizerBlockLength = 394;
    static constexpr qsizetype TAVOLimiterBlockLength = 92;

    // Derives the Thiele-Small set of the channel's virtual loudspeaker
    // (SpeakerMode) from its electro-mechanical and medium values, two-pi taken
    // as 2 x 3.14. Each of the seven steps stands alone: one whose arithmetic
    // fails (division by zero, root of a negative number, overflow) leaves its
    // value as it was and the next step runs. Never throws.
    void CalculateThieleSmall(TAVOChannelSetting &objToReturn) const;

    // The channel block: everything of the channel but the equalizer, the
    // limiters, the external gain, the bookkeeping, spare parameter 9 and the
    // Thiele-Small sets. Throws CommonError: ObjectNotSet for a missing child,
    // Overflow for a value beyond a Long.
    QByteArray GetTAVOChannelProtocolString(const TAVOChannelSetting &objToFormat) const;
    // Fills the channel from a channel block (its tag and version are not
    // read), sets its SettingsCRC to the CRC-16 of the whole text and derives
    // the virtual loudspeaker's Thiele-Small set again. Values of a child the
    // channel lacks are skipped.
    bool ParseTAVOChannelParameters(const QByteArray &strToParse, TAVOChannelSetting &objToReturn) const;

    // The equalizer block: the tag and version of entry 1, entries 1 and 2 as
    // crossover filters, entries 3 on as bands (26 + 23 x (Count - 2) bytes).
    // Throws CommonError (ObjectNotSet) for a list of fewer than two entries.
    QByteArray GetTAVOChannelEqProtocolString(const DspSettings &objToFormat) const;
    // Refills the list with 18 new entries ("LPF", "HPF", EQ1 to EQ16) from the
    // first 394 bytes of the text; the list's own bookkeeping stays.
    bool ParseTAVOChannelEqParameters(const QByteArray &strToParse, DspSettings &objToReturn) const;

    // The limiter block: the clip limiter's tag and version, then the eight
    // limiters in TAVOLimitersType order, each its switch and five values
    // rounded half to even to whole numbers cut to 16 bits. Throws CommonError:
    // ObjectNotSet for a missing limiter, Overflow for a value beyond a Long.
    QByteArray GetTAVOChannelLimProtocolString(const TAVOLimiters &objToFormat) const;
    // Puts eight new limiters filled from the block into objToReturn (the
    // header is not read); objToReturn's own bookkeeping stays.
    bool ParseTAVOChannelLimParameters(const QByteArray &strToParse, TAVOLimiters &objToReturn) const;

private:
    // The edition read from the edition marker; -1 until it has been read.
    qint32 m_customerVersion = -1;
};
