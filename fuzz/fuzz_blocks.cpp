// The R-series and TAVO parameter blocks: whatever a block read from an
// amplifier holds, once parsed it can be written back, and the block written
// reads back to the same block.
#include "CommonError.h"
#include "DSPChannelSetting.h"
#include "DSPConfig.h"
#include "DspSettings.h"
#include "FuzzSupport.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"
#include "Tools.h"

namespace {

// Parse, write, parse again, write again: the two writes agree.
template <typename Object, typename Parse, typename Write>
void roundTrip(const QByteArray &block, Parse parse, Write write)
{
    Object first;
    // A refused block ends the case without a failure, since the property only covers blocks the
    // parser accepts.
    if (!parse(block, first))
        return;
    QByteArray written;
    // A CommonError here means the parser accepted settings the writer cannot put into a block, so
    // it counts as a broken property and is reported with the input block.
    try {
        written = write(first);
    } catch (const CommonError &e) {
        fuzz::fail(e.what(), block);
    }
    // Parsing into a fresh object keeps values from the first parse from standing in for something
    // the written block fails to carry.
    Object second;
    fuzz::check(parse(written, second), "a written block parses", block);
    // The two writes are compared with each other, not with the input, so a block may be written
    // back in a different form as long as that form is stable.
    fuzz::check(write(second) == written, "a written block reads back to itself", block);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    fuzz::Input in(data, size);
    // The first byte picks the block type: 7 % 5 = 2 runs the TAVO channel case. Empty input reads
    // as 0 and gives the first case an empty block.
    const quint8 kind = in.byte() % 5;
    const QByteArray block = in.rest();
    const Tools t;
    switch (kind) {
    case 0:
        // Object must be named explicitly because it cannot be deduced from the lambdas.
        roundTrip<DSPConfig>(
            block, [&](const QByteArray &b, DSPConfig &o) { return t.ParseGlobalParameters(b, o); },
            [&](const DSPConfig &o) { return t.GetGlobalProtocolString(o); });
        break;
    case 1:
        roundTrip<DSPChannelSetting>(
            block, [&](const QByteArray &b, DSPChannelSetting &o) { return t.ParseChannelParameters(b, o); },
            [&](const DSPChannelSetting &o) { return t.GetChannelProtocolString(o); });
        break;
    case 2:
        roundTrip<TAVOChannelSetting>(
            block, [&](const QByteArray &b, TAVOChannelSetting &o) { return t.ParseTAVOChannelParameters(b, o); },
            [&](const TAVOChannelSetting &o) { return t.GetTAVOChannelProtocolString(o); });
        break;
    case 3:
        roundTrip<TAVOLimiters>(
            block, [&](const QByteArray &b, TAVOLimiters &o) { return t.ParseTAVOChannelLimParameters(b, o); },
            [&](const TAVOLimiters &o) { return t.GetTAVOChannelLimProtocolString(o); });
        break;
    // Only remainder 4 gets here.
    default:
        roundTrip<DspSettings>(
            block, [&](const QByteArray &b, DspSettings &o) { return t.ParseTAVOChannelEqParameters(b, o); },
            [&](const DspSettings &o) { return t.GetTAVOChannelEqProtocolString(o); });
        break;
    }
    return 0;
}
