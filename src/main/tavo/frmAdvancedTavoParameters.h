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

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAVOChannelSetting;
class ctlStatusButton;

class frmAdvancedTavoParameters : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    static frmAdvancedTavoParameters *instance();
    ~frmAdvancedTavoParameters() override;

    Q_INVOKABLE void ShowTavoSafeMode(bool enabled);
    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    // Loads the window when it is not loaded and fills it from the setting.
    void SetParameters(const TAVOChannelSetting &settings, const QString &firmware);
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }

    void cmdConferma_Click();
    void cmdAnnulla_Click();
    void cmdDebug_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    frmAdvancedTavoParameters();
    void build();
    void buildDspGroups();
    void hookSpeakerBoxes();
    void load();
    void unload();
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
    ctlStatusButton *m_btSafe = nullptr;
    QLabel *m_lblError = nullptr;
    QLabel *m_lblFwVer = nullptr;
    QPushButton *m_cmdDebug = nullptr, *m_cmdConferma = nullptr, *m_cmdAnnulla = nullptr;
    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    bool m_valid = true;
    bool m_loaded = false;
};
