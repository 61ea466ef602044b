#pragma once
// The settings sheet of one amplifier, written into the print engine: its
// identity, output attenuations, mutes and solo state, R-series settings and
// input selection and, when it carries a DSP configuration, the common DSP
// settings and the full settings of DSP channels 1 and 2. It reads a record
// and the plant's names and changes nothing.
#include "Amplifiers.h"
#include "app/Globals.h"

#include <QString>
#include <array>

// What the sheet of one amplifier is built from.
struct PresetSheetSource
{
    Amplifiers record;       // as the network control's ReadStatus hands it out
    QString deviceName;      // the amplifier's name in the plant tree
    QString groupName;       // the item it sits under (empty: none)
    QString plantName;
    qint16 soloId = 0;       // the amplifier in solo, 0 for none
    // Output damping of channels 1 and 2 (index 0 and 1).
    std::array<DampingEntry, 2> damping{};
};

// Sets bold, the size when above 0 (-1 keeps it), x to the left margin when
// fromLeft, and prints the text at the current position; x then lies after it.
void PresetPrintText(const QString &value, bool bold, qint16 size, bool fromLeft);
// Sets bold and size as PresetPrintText does and prints the text centred
// between the margins at the current y.
void PresetPrintCentred(const QString &value, bool bold, qint16 size);
// Moves the current x right by a distance in cm.
void PresetPrintAdvance(float distance);

// The texts the sheet prints for a settings code.
QString FilterTypeText(qint32 shapeCode);
QString SourceModeText(qint32 inputSelection);
QString ParallelModeText(qint32 sourceMode);
QString MuteAutoAnalogText(qint32 ifNoLink);
QString OnOffText(qint64 flag);

// Writes the whole sheet of amplifier `id`, from BeginPrinting to EndPrinting.
// A settings object or item that cannot be read, or an engine failure, raises
// (CommonError, PrintError) and leaves the job unfinished: the preview lists
// no page of it.
void BuildPresetSheet(qint16 id, const PresetSheetSource &source);
