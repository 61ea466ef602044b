// Settings blocks: their reads and writes, and the parser of every 'x' reply
// that reaches this object unacknowledged.
#include "AnsiText.h"
#include "CDspProtocoll.h"
#include "CLogFile.h"
#include "CommonError.h"
#include "DSPChannelSetting.h"
#include "DSPConfig.h"
#include "IProgressBar.h"
#include "ModelType.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"
#include "TAVOChannelSetting.h"
#include "Tools.h"
#include "clsProtocol.h"

#include <cmath>

using namespace ProtocolConst;

namespace {

// Queried channel of the synchronous block reads: none of the selectors, so
// that the parser leaves their replies to the caller that waits for them
// (with the line's earlier selector it would take a channel block for a
// common block).
constexpr qint16 kSynchronousRead = -2;

// Wait limit of the synchronous block reads, used by ReadBlock only. The Asinck requests pass 0 in
// the same position.
constexpr qint32 kBlockReadTimeout = 1000;
constexpr qint32 kBlockWriteTimeout = C_DSP_VERY_LONG_TIMEOUT;

// Log text shared by the five block wrappers below. It gives the size of the block and not its
// content, which is enough to tell a cut-off block from a complete one in an unexpected format.
QString refused(const QByteArray &block)
{
    return QStringLiteral("block of %1 bytes refused").arg(block.size());
}

// Rounds to one decimal. In the default rounding mode std::nearbyint takes halves to the even
// neighbour, so 0.25 becomes 2.5, then 2, and returns 0.2.
double roundTo1(double value)
{
    return std::nearbyint(value * 10.0) / 10.0;
}

} // namespace

// ---------------------------------------------------------------------------
// Reads

QByteArray CDspProtocoll::BlockCode(qint16 intChannel)
{
    // The codes do not follow the selector: 0 asks the common block under "02", while channels 1
    // and 2 are "00" and "01". Any other selector gives an empty code, which callers must test for
    // before sending, since it means there is no such block.
    switch (intChannel) {
    case 0: return QByteArrayLiteral("02");
    case 1: return QByteArrayLiteral("00");
    case 2: return QByteArrayLiteral("01");
    default: return {};
    }
}

// Sends one block request, waits for the reply and sorts it by length. Callers decide on blnBlock
// and not on the return value: only a true blnBlock means that strData holds something to parse.
// When it is false, the return value is the error of the exchange, the code decoded from a
// one-byte answer, or NACK for an empty one.
qint16 CDspProtocoll::ReadBlock(qint16 intIdDevice, const QByteArray &strCode, QByteArray &strData, bool &blnBlock)
{
    // ReadAllDSPSettings passes the same two variables for three reads in a row, so whatever the
    // previous block left in them has to go first.
    strData.clear();
    blnBlock = false;
    const qint16 result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("C"), strCode, strData, false,
                                                   kBlockReadTimeout, kSynchronousRead);
    if (result != OK)
        return result;
    // Two bytes are enough to count as a block here. Whether the length and layout are right is
    // left to the parser that the caller picks.
    if (strData.size() >= 2) {
        blnBlock = true;
        return OK;
    }
    if (strData.size() == 1)
        return ProtocolFrame::CodificaACK(strData, 1);
    // Reached when the exchange reported OK but brought no bytes at all.
    return NACK;
}

// Reads one block and waits for it. Selector 0 fills the common part of objToReturn; 1 and 2 fill
// a channel object that must already exist in it, because this method creates none.
// ReadAllDSPSettings is the one that builds its own channel objects.
qint16 CDspProtocoll::ReadDspSettings(qint16 intIdDevice, qint16 intChannel, DSPConfig &objToReturn)
{
    return Trap("ReadDspSettings", [&](qint16 &result) {
        const QByteArray code = BlockCode(intChannel);
        // For an unknown selector nothing is sent, and result stays as Trap handed it over.
        if (code.isEmpty())
            return;
        QByteArray data;
        bool block = false;
        result = ReadBlock(intIdDevice, code, data, block);
        // The code from ReadBlock is passed on and objToReturn is not touched.
        if (!block)
            return;
        bool parsed = false;
        if (intChannel == 0) {
            parsed = ParseGlobalParameters(data, objToReturn);
        } else {
            const auto channels = objToReturn.ChannelsSettings();
            const auto channel = channels ? channels->Item(intChannel) : nullptr;
            // This check comes after the read, so a configuration without the channel costs a full
            // exchange before the exception is thrown.
            if (!channel)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            parsed = ParseChannelParameters(data, *channel);
        }
        // Replaces the OK of a successful exchange: the device did answer, but its block could not
        // be decoded.
        if (!parsed)
            result = UNKNOW_PARAMETER_FORMAT;
    });
}

// Reads the common block and then both channels into a new configuration, stopping at the first
// failure. The caller's pointer is replaced before the first request goes out, so after a failure
// it refers to a configuration that is filled only up to that point. The return value has to be
// checked before the content is used.
qint16 CDspProtocoll::ReadAllDSPSettings(qint16 intIdDevice, std::shared_ptr<DSPConfig> &objToReturn)
{
    return Trap("ReadAllDSPSettings", [&](qint16 &result) {
        // The caller's variable may be changed by a handler during a wait:
        // the configuration is filled through a reference of its own.
        const auto config = std::make_shared<DSPConfig>();
        objToReturn = config;
        QByteArray data;
        bool block = false;
        result = ReadBlock(intIdDevice, QByteArrayLiteral("02"), data, block);
        if (!block)
            return;
        if (!ParseGlobalParameters(data, *config)) {
            result = UNKNOW_PARAMETER_FORMAT;
            return;
        }
        std::shared_ptr<DSPChannelsSettings> channels;
        // The order matters: "00" is channel 1 and "01" channel 2, and the channels are appended
        // in the order in which they are read.
        for (const char *code : {"00", "01"}) {
            result = ReadBlock(intIdDevice, code, data, block);
            if (!block)
                return;
            auto channel = std::make_shared<DSPChannelSetting>();
            if (!ParseChannelParameters(data, *channel)) {
                result = UNKNOW_PARAMETER_FORMAT;
                return;
            }
            // The new list is attached once the first channel has been parsed. If the second
            // channel then fails, the list holds a single channel. The Append of the second
            // channel reaches config only because both share this list.
            if (!channels) {
                channels = std::make_shared<DSPChannelsSettings>();
                config->setChannelsSettings(channels);
            }
            channels->Append(channel);
        }
    });
}

// Sends the request with a wait of 0 and drops the local reply. The block is handled when it
// arrives in m_objProtocoll_DSPStatusArrival. The selector goes along as the queried channel, and
// ParseBlockReply chooses the parser by it, so 3 and 4 still lead to different parsers although
// they ask with the same code.
void CDspProtocoll::ReadDspSettingsAsinck(qint16 intIdDevice, qint16 intChannel)
{
    Trap("ReadDspSettingsAsinck", [&](qint16 &result) {
        // Both TAVO selectors ask the same block of the DSP target.
        const QByteArray code = intChannel == 3 || intChannel == 4 ? QByteArrayLiteral("03") : BlockCode(intChannel);
        if (code.isEmpty())
            return;
        QByteArray reply;
        result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("C"), code, reply, false, 0, intChannel);
    });
}

// The TAVO counterpart of ReadDspSettingsAsinck, with the same way back through the reply parser.
// Here selectors 3 (limiters) and 4 (equalizer) have codes of their own, and 0 to 2 share the
// table of BlockCode.
void CDspProtocoll::ReadTAVOSettingsAsinck(qint16 intIdDevice, qint16 intChannel)
{
    Trap("ReadTAVOSettingsAsinck", [&](qint16 &result) {
        QByteArray code = BlockCode(intChannel);
        if (intChannel == 3)
            code = QByteArrayLiteral("03");
        else if (intChannel == 4)
            code = QByteArrayLiteral("04");
        if (code.isEmpty())
            return;
        QByteArray reply;
        result = InviaStringaDiProtocolloTAVO(intIdDevice, QByteArrayLiteral("C"), code, reply, false, 0, intChannel);
    });
}

// ---------------------------------------------------------------------------
// Writes

qint16 CDspProtocoll::WriteBlocks(const char *strName, qint16 intDeviceId, bool blnTavo,
                                  const QByteArray (&arrBlocks)[3],
                                  const std::shared_ptr<IProgressBar> &prbAvanzamento)
{
    // Each entry belongs to the block at the same position in arrBlocks: common block, channel 1,
    // channel 2. SetAllDspParams builds its array in this order, so a change in one place needs
    // the same change in the other.
    static const QByteArray dspCodes[3] = {"02", "00", "01"};
    // Same pairing for SetAllTAVOParams: channel block, limiters, equalizer.
    static const QByteArray tavoCodes[3] = {"02", "03", "04"};
    return Trap(strName, [&](qint16 &result) {
        // The bar is optional. Its range is one step for each block, and it is shown here but not
        // hidden again, so that is up to the caller.
        if (prbAvanzamento) {
            prbAvanzamento->setMax(3);
            prbAvanzamento->setMin(0);
            prbAvanzamento->setValue(0);
            prbAvanzamento->setVisible(true);
        }
        for (int i = 0; i < 3; ++i) {
            // The two-digit block code goes directly in front of the block's content, and both
            // travel as the parameters of one 'j' command.
            const QByteArray parameters = (blnTavo ? tavoCodes[i] : dspCodes[i]) + arrBlocks[i];
            QByteArray reply;
            result = blnTavo ? InviaStringaDiProtocolloTAVO(intDeviceId, QByteArrayLiteral("j"), parameters, reply,
                                                            true, kBlockWriteTimeout, -1)
                             : InviaStringaDiProtocollo(intDeviceId, QByteArrayLiteral("j"), parameters, reply, true,
                                                        kBlockWriteTimeout, -1);
            // The bar moves before the result is looked at, so a failed block counts as a step
            // too: a failure of the second block leaves the bar at 2 of 3.
            if (prbAvanzamento)
                prbAvanzamento->setValue(prbAvanzamento->Value() + 1);
            // The first failure ends the write and its code is returned. Blocks sent before it are
            // not taken back, so the device may then hold a mixture of old and new settings.
            if (result != OK)
                return;
        }
    });
}

qint16 CDspProtocoll::SetAllDspParams(qint16 intDeviceId, const DSPConfig &objToSet,
                                      std::shared_ptr<IProgressBar> prbAvanzamento)
{
    return Trap("SetAllDspParams", [&](qint16 &result) {
        // Every block is made before the first goes out: a configuration that
        // cannot be written whole is not written in part.
        const auto channels = objToSet.ChannelsSettings();
        const auto channel1 = channels ? channels->Item(1) : nullptr;
        const auto channel2 = channels ? channels->Item(2) : nullptr;
        if (!channel1 || !channel2)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        // The order has to match dspCodes in WriteBlocks, which tells the blocks apart by position
        // only.
        const QByteArray blocks[3] = {tools().GetGlobalProtocolString(objToSet),
                                      tools().GetChannelProtocolString(*channel1),
                                      tools().GetChannelProtocolString(*channel2)};
        result = WriteBlocks("SetAllDspParams", intDeviceId, false, blocks, prbAvanzamento);
    });
}

qint16 CDspProtocoll::SetAllTAVOParams(qint16 intDeviceId, const TAVOChannelSetting &objToSet,
                                       std::shared_ptr<IProgressBar> prbAvanzamento)
{
    return Trap("SetAllTAVOParams", [&](qint16 &result) {
        // Both parts are checked before any block is built, so an incomplete setting throws
        // without anything having been sent.
        const auto limiters = objToSet.TAVOLimiter();
        const auto equalizer = objToSet.Equalizer();
        if (!limiters || !equalizer)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        // The order has to match tavoCodes in WriteBlocks.
        const QByteArray blocks[3] = {tools().GetTAVOChannelProtocolString(objToSet),
                                      tools().GetTAVOChannelLimProtocolString(*limiters),
                                      tools().GetTAVOChannelEqProtocolString(*equalizer)};
        result = WriteBlocks("SetAllTAVOParams", intDeviceId, true, blocks, prbAvanzamento);
    });
}

// ---------------------------------------------------------------------------
// Block wrappers

bool CDspProtocoll::ParseGlobalParameters(const QByteArray &strBlock, DSPConfig &objToReturn)
{
    // Kept outside the lambda because Trap deals in qint16 codes and not in a bool. It starts as
    // false, so an exception inside the parser counts as a refusal.
    bool parsed = false;
    Trap("ParseGlobalParameters", [&](qint16 &) {
        parsed = tools().ParseGlobalParameters(strBlock, objToReturn);
        if (!parsed)
            LogError("ParseGlobalParameters", refused(strBlock));
    });
    return parsed;
}

// Works as ParseGlobalParameters does, for one channel. After a false return objToReturn should
// not be used, because a refusal may come when part of it has already been filled.
bool CDspProtocoll::ParseChannelParameters(const QByteArray &strBlock, DSPChannelSetting &objToReturn)
{
    bool parsed = false;
    Trap("ParseChannelParameters", [&](qint16 &) {
        parsed = tools().ParseChannelParameters(strBlock, objToReturn);
        if (!parsed)
            LogError("ParseChannelParameters", refused(strBlock));
    });
    return parsed;
}

// Runs before each TAVO block is decoded, so at the debugging level a block that the parser then
// refuses has been dumped already. The return value says whether decoding may go on and not
// whether a dump was written: it is true at every log level and false only without a log.
bool CDspProtocoll::DumpTavoBlock(const char *strName, const QByteArray &strBlock, const QString &strFileName)
{
    // The level of the protocol log decides whether the raw block is dumped;
    // without a log there is nothing to ask, and the block is not decoded.
    CLogFile *logFile = m_objProtocoll ? m_objProtocoll->LogFile() : nullptr;
    if (!logFile) {
        LogError(strName, QString::fromLatin1(CommonError::descriptionOf(CommonError::Kind::ObjectNotSet)));
        return false;
    }
    if (logFile->LogLevel() == toInt(LogLevels::Debugging))
        tools().printString(strBlock, strFileName);
    return true;
}

// Unlike the two DSP wrappers this one can fail before decoding starts, when DumpTavoBlock finds
// no log. That case is logged there, so returning here adds no second line.
bool CDspProtocoll::ParseTAVOChannelParameters(const QByteArray &strBlock, TAVOChannelSetting &objToReturn)
{
    bool parsed = false;
    Trap("ParseTAVOChannelParameters", [&](qint16 &) {
        if (!DumpTavoBlock("ParseTAVOChannelParameters", strBlock, QStringLiteral("TAVOChannel.txt")))
            return;
        parsed = tools().ParseTAVOChannelParameters(strBlock, objToReturn);
        if (!parsed)
            LogError("ParseTAVOChannelParameters", refused(strBlock));
    });
    return parsed;
}

bool CDspProtocoll::ParseTAVOChannelLimParameters(const QByteArray &strBlock, TAVOLimiters &objToReturn)
{
    bool parsed = false;
    Trap("ParseTAVOChannelLimParameters", [&](qint16 &) {
        // Each kind of TAVO block is dumped under a file name of its own, which keeps the three
        // kinds apart.
        if (!DumpTavoBlock("ParseTAVOChannelLimParameters", strBlock, QStringLiteral("TAVOChannelLim.txt")))
            return;
        parsed = tools().ParseTAVOChannelLimParameters(strBlock, objToReturn);
        if (!parsed)
            LogError("ParseTAVOChannelLimParameters", refused(strBlock));
    });
    return parsed;
}

// Fills a plain DspSettings object, the equalizer part of a TAVO setting, which the caller has to
// provide.
bool CDspProtocoll::ParseTAVOChannelEqParameters(const QByteArray &strBlock, DspSettings &objToReturn)
{
    bool parsed = false;
    Trap("ParseTAVOChannelEqParameters", [&](qint16 &) {
        if (!DumpTavoBlock("ParseTAVOChannelEqParameters", strBlock, QStringLiteral("TAVOChannelEq.txt")))
            return;
        parsed = tools().ParseTAVOChannelEqParameters(strBlock, objToReturn);
        if (!parsed)
            LogError("ParseTAVOChannelEqParameters", refused(strBlock));
    });
    return parsed;
}

// ---------------------------------------------------------------------------
// Reply parser

void CDspProtocoll::m_objProtocoll_DSPStatusArrival(qint16 intIdDevice, qint16 intChannel,
                                                    const QByteArray &strReturn)
{
    Trap("m_objProtocoll_DSPStatusArrival", [&](qint16 &) {
        // Layout of a reply: two characters of model prefix, two that are not used here, the
        // command letter at offset 4, then the data. A reply of four bytes or fewer gets the
        // letter '\0' and falls through to the default case without an error; one of exactly five
        // bytes is dispatched with empty data.
        const QByteArray prefix = strReturn.left(2);
        const char letter = strReturn.size() >= 5 ? strReturn.at(4) : '\0';
        const QByteArray data = strReturn.mid(5);
        // The parsers raise this object's events last: nothing of it is
        // touched after a handler ran.
        WaitScope scope(m_life);
        scope.runForeign([&] {
            switch (letter) {
            case 'C': ParseBlockReply(intIdDevice, intChannel, prefix, data); break;
            case 'a': ParseFrontReply(intIdDevice, data); break;
            case 'M': ParseMemoryReply(intIdDevice, data); break;
            default: break;
            }
        });
    });
}

// The block itself does not say what it is, so the selector sent with the request chooses the
// parser. Each reply fills a new object that is handed to the event, and a refused block raises no
// event. The -2 of the synchronous reads and the -1 of the writes end in the default case.
void CDspProtocoll::ParseBlockReply(qint16 intIdDevice, qint16 intChannel, const QByteArray &strPrefix,
                                    const QByteArray &strData)
{
    ModelType model;
    // Needed only where filters are decoded, for setFilterFreqLimit in the DSP channel and TAVO
    // equalizer cases.
    model.Initialize(tools().GetDeviceModelFromPrefix(strPrefix), 2, false);
    switch (intChannel) {
    case 0: {
        auto config = std::make_shared<DSPConfig>();
        if (ParseGlobalParameters(strData, *config))
            emit DspCommonSettingsArrival(intIdDevice, config);
        break;
    }
    case 1:
    case 2:
        // Selectors 1 and 2 serve both device families, so here the model prefix has to decide:
        // one that begins with 'T' means the TAVO layout.
        if (strPrefix.startsWith('T')) {
            auto setting = std::make_shared<TAVOChannelSetting>();
            if (ParseTAVOChannelParameters(strData, *setting))
                emit TAVODspChannelSettingsArrival(intIdDevice, intChannel, setting);
        } else {
            auto config = std::make_shared<DSPConfig>();
            const auto channel = config->ChannelsSettings() ? config->ChannelsSettings()->Item(intChannel) : nullptr;
            if (!channel)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            if (!ParseChannelParameters(strData, *channel))
                break;
            // The frequency limits of the model are applied before the event, so that handlers
            // receive them already set.
            if (channel->DspFilterSettings())
                tools().setFilterFreqLimit(*channel->DspFilterSettings(), model);
            emit DspChannelSettingsArrival(intIdDevice, intChannel, channel);
        }
        break;
    case 3: {
        auto setting = std::make_shared<TAVOChannelSetting>();
        if (!setting->TAVOLimiter())
            throw CommonError(CommonError::Kind::ObjectNotSet);
        // The event reports channel 1 and not intChannel, since 3 names the kind of block here and
        // is no channel number. The equalizer case does the same.
        if (ParseTAVOChannelLimParameters(strData, *setting->TAVOLimiter()))
            emit TAVODspChannelLimiterSettingsArrival(intIdDevice, 1, setting);
        break;
    }
    case 4: {
        auto setting = std::make_shared<TAVOChannelSetting>();
        if (!setting->Equalizer())
            throw CommonError(CommonError::Kind::ObjectNotSet);
        if (!ParseTAVOChannelEqParameters(strData, *setting->Equalizer()))
            break;
        tools().setFilterFreqLimit(*setting->Equalizer(), model);
        emit TAVODspChannelEqSettingsArrival(intIdDevice, 1, setting);
        break;
    }
    default:
        break;
    }
}

// Decodes the short replies to the 'a' command, where the first byte names the item. For example
// "b1Hall" reports the nickname Hall with show true, and "l3" reports lock level 3. Empty data and
// other letters are ignored.
void CDspProtocoll::ParseFrontReply(qint16 intIdDevice, const QByteArray &strData)
{
    if (strData.isEmpty())
        return;
    // Reads the second byte as one decimal digit, 0 to 9. It is called only by the cases that need
    // it, so an unknown item cannot fail here, and it throws before the event is raised, so a
    // malformed reply reports nothing.
    const auto digit = [&]() -> qint16 {
        if (strData.size() < 2 || strData.at(1) < '0' || strData.at(1) > '9')
            throw CommonError(CommonError::Kind::TypeMismatch);
        return static_cast<qint16>(strData.at(1) - '0');
    };
    switch (strData.at(0)) {
    case 'b': {
        const bool show = digit() != 0;
        emit AmpNickNameArrival(intIdDevice, platform::fromAnsi(strData.mid(2)), show);
        break;
    }
    case 'l':
        emit AmpLockLevelArrival(intIdDevice, digit());
        break;
    default:
        break;
    }
}

// Decodes replies that carry memory cells. The first two bytes give the address; the address
// together with the exact or least length decides what the values mean. Combinations not listed
// are dropped without an event.
void CDspProtocoll::ParseMemoryReply(qint16 intIdDevice, const QByteArray &strData)
{
    if (strData.size() < 2)
        return;
    bool write = false;
    const qint16 address = GetAddressFromCommand(strData.left(2), write);
    // Little-endian 16-bit value at the 1-based character position.
    const auto value = [&](qsizetype position, bool blnUnsigned) {
        // Position 3 is therefore offset 2, the first byte after the address. The bytes 2C 01
        // there make 300, which the gain reduction event reports as 30.0.
        return tools().ConvertLittleEndianToLong(strData.mid(position - 1, 2), blnUnsigned);
    };
    // Address 310 is shared with the limiter parameters below, and only the length separates them:
    // exactly 4 bytes is a gain reduction, 16 or more the limiter set, and anything between is
    // ignored. Channel 2 lies 256 higher, at 566.
    if ((address == 310 || address == 566) && strData.size() == 4) {
        emit DspGainReductionArrival(intIdDevice, address == 566 ? 2 : 1, value(3, false) / 10.0);
    } else if (address == 310 && strData.size() >= 16) {
        // The last value takes offsets 14 and 15, hence the minimum of 16 bytes. Four of the six
        // values arrive in tenths; those at positions 7 and 13 are whole numbers.
        emit DspLimiterParametersArrival(intIdDevice, value(5, false) / 10.0, value(7, false), value(9, false) / 10.0,
                                         value(11, false) / 10.0, value(13, false), value(15, false) / 10.0);
    } else if (((address >= 480 && address <= 511) || (address >= 736 && address <= 767)) && !write
               && strData.size() == 70) {
        // The gains lie at positions 5, 7 and so on up to 67, and the last cell at 69 ends with
        // byte 70, which is why the length has to be exactly 70. They are read as unsigned before
        // CellToGain converts them.
        QList<double> gains;
        for (int i = 0; i < 32; ++i)
            gains.append(CellToGain(value(5 + 2 * i, true)));
        // The 33rd cell asked follows the 32 gains.
        const double q = roundTo1(tools().ScaleVal(value(69, true), 0.1, 30, 65536));
        // The second address range is the first one moved up by 256, so 736 and above means
        // channel 2.
        emit DSP32BandsParametersArrival(intIdDevice, address >= 736 ? 2 : 1, gains, q);
    }
}
