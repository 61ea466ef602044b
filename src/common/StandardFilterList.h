#pragma once
// The standard filter list of a model and the frequency range admitted for
// each kind of filter: low-pass, high-pass, then the equalizer bands.
#include "CommonEnums.h"

#include <QtGlobal>

class DspSetting;
class DspSettings;
class ModelType;

namespace StandardFilterList {

enum class Kind { LowPass, HighPass, Band };

// The kind of an existing entry, by IsFilter and FilterType.
Kind kindOf(const DspSetting &entry);

qint32 minFreqAdmitted(Kind kind);
qint32 maxFreqAdmitted(Kind kind, Device_Model innerModel);
// Where a new entry of the standard list starts.
double startFrequency(Device_Model innerModel);

// Clears the list and fills it with the model's low-pass and high-pass filters
// (where it has them) and its NEqFilter bands Eq1, Eq2, ...
void build(DspSettings &list, const ModelType &model);

// Gives every entry of an existing list the range of its kind on the model;
// everything else of the entries, their frequencies included, stays.
void applyLimits(DspSettings &list, const ModelType &model);

} // namespace StandardFilterList
