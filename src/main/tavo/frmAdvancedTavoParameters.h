#pragma once
// The modeless dialog of a TAVO channel's advanced parameters: six limiters,
// the over-current protection, the gate, the energy save, the virtual-speaker
// resistance and the safe-mode threshold on the left; the physical
// loudspeaker model (with the conversions of the loudspeaker dialog) on the
// right. Out-of-range values are brought to their nearest limit on a red
// background; Confirm asks the channel into safe mode, checks every field
// again and, only when all are valid, sends forty values and closes.
//
// The program has one instance (instance()), filled again for whichever
// amplifier opens it.
#include "LoudspeakerEngine.h"
#include "TavoDialog.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TAVOChannelSetting;

class frmAdvancedTavoParameters : public tavoeditors::TavoDialog
{
    Q_OBJECT
public:
    static frmAdvancedTavoParameters *instance() { return tavoeditors::oneInstance<frmAdvancedTavoParameters>(); }
    // Use instance(): the program has one.
    frmAdvancedTavoParameters();

    // Loads the window when it is not loaded and fills it from the setting.
    void SetParameters(const TAVOChannelSetting &settings, const QString &firmware);

    void cmdConferma_Click();
    void cmdAnnulla_Click();
    void cmdDebug_Click();

protected:
    void onLoad() override;

private:
    void buildDspGroups();
    void hookSpeakerBoxes();
    QLineEdit *box(const char *name) const;
    // The range check of a box, anded into the validity flag.
    bool check(const char *name);

    struct Range
    {
        const char *name;
        double min, max;
    };
    QList<Range> m_ranges;
    tavoeditors::SpeakerBoxes m_b;
    std::unique_ptr<tavoeditors::LoudspeakerEngine> m_engine;
    QLabel *m_lblFwVer = nullptr;
    QPushButton *m_cmdDebug = nullptr, *m_cmdConferma = nullptr, *m_cmdAnnulla = nullptr;
    bool m_valid = true;
};
