#pragma once
// The modal dialog that edits the virtual loudspeaker model of a TAVO
// amplifier channel. It shows the model as the Thiele-Small set, the
// electro-mechanical set, the electrical equivalent and the efficiency, and
// converts between them as the operator types. Apply refuses, with the
// error label saying which box and why, a model it could not send as the
// boxes show it (a step that could not be computed, a value beyond a single)
// and an electrical model out of its range; otherwise it asks the channel
// into safe mode, sends thirteen values and shows the Thiele-Small set in the
// open TAVO window. Ok applies and closes; Cancel closes.
//
// The program has one instance (instance()); closing hides it and keeps its
// values for the next opening.
#include "LoudspeakerEngine.h"
#include "TavoDialog.h"

#include <memory>

class TAVOChannelSetting;

class frmLoudspeaker : public tavoeditors::TavoDialog
{
    Q_OBJECT
public:
    static frmLoudspeaker *instance() { return tavoeditors::oneInstance<frmLoudspeaker>(); }
    // Use instance(): the program has one.
    frmLoudspeaker();

    // Stores the model values of the setting, loads the window when it is not
    // loaded, converts to the Thiele-Small set and shows the safe mode.
    void SetParameters(const TAVOChannelSetting &setting);


    // The Thiele-Small values that Apply took from the boxes.
    double Re = 0, Sd = 0, Qes = 0, Qts = 0, Qms = 0, Vas = 0, Fs = 0;
    // The model values of the last SetParameters, shown when the window loads.
    double Cmes = 0, LCes = 0, Res = 0, Mms = 0, Cms = 0, Rms = 0, Bl = 0, SoundSpeed = 0, RoMedium = 0;

    void cmdConfirm_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void onLoad() override;

private:
    void hookBoxes();

    tavoeditors::SpeakerBoxes m_b;
    std::unique_ptr<tavoeditors::LoudspeakerEngine> m_engine;
};
