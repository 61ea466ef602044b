#pragma once
// The settings a processor leaves the factory with, for an emulated amplifier
// that should look like one fresh out of the box rather than one whose
// settings blocks are blank (equalizer bands at 0 Hz, limiters at 0).
//
// Every value goes in as the single parameter set that carries it, so a block
// read, the block checksums of the status and a parameter read ('x' "G") all
// agree; the few fields no parameter carries (the TAVO equalizer header, the
// R-series speed of sound) are written into their block. Nothing of it counts
// as a settings change. Meant for an amplifier that has not been set yet: it
// overwrites what the blocks carry at those places.
namespace ampsim {

class DspParameters;

// R-series DSP: the common block and the blocks of channels 1 and 2.
void loadRSeriesFactorySettings(DspParameters &dsp);
// TAVO processor: the channel, limiter and equalizer blocks of its channel.
void loadTavoFactorySettings(DspParameters &dsp);

} // namespace ampsim
