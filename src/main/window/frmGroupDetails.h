#pragma once
// The panel of one group: a group-function switch, mute and standby toggles
// and an output attenuation fader. The panel only shows and asks; the main
// window keeps the values (its group settings table) and sends them to the
// group's amplifiers while the group function is enabled.
#include <QWidget>

class PicToggle;
class QCheckBox;
class QLabel;
class QToolButton;
class VexaSlider;
class frmGroup;

class frmGroupDetails : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString GroupName READ GroupName WRITE setGroupName)
public:
    // The attenuation runs 0 to this many dB; the fader's value is its complement.
    static constexpr int MaxAttenuation = 30;

    explicit frmGroupDetails(frmGroup *owner);
    ~frmGroupDetails() override;

    QString GroupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    qint16 ArrayIndex() const { return m_arrayIndex; }
    void setArrayIndex(qint16 index);
    // The stored flag: what the owner last set, not what the box shows.
    bool EnableGroupFunction() const { return m_enableGroupFunction; }
    void setEnableGroupFunction(bool value);
    bool Mute() const;
    void setMute(bool value);
    bool Standby() const;
    void setStandby(bool value);
    qint16 OutputAttenuation() const;
    void setOutputAttenuation(qint16 value);
    bool Expanded() const { return m_expanded; }
    void setExpanded(bool value);

    // The group's name at the top of the panel: the caption alone does not
    // do, a narrow panel's title is elided by the window manager.
    QLabel *lblGroupName = nullptr;
    QCheckBox *chkEnable = nullptr;
    VexaSlider *sldOutputAtt = nullptr;
    QLabel *lblLevel = nullptr;
    PicToggle *chkMuteStatus = nullptr;
    PicToggle *chkSBy = nullptr;
    QToolButton *cmdExpanded = nullptr;

    // Handlers of the controls (tests call them as a click would).
    void sldOutputAtt_SliderChange();
    void chkEnable_Click();
    void chkMuteStatus_Click();
    void chkSBy_Click();
    void cmdExpanded_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void refreshLevelText();
    void showGroupName();
    void ArrangePanel();
    // Places the rows for the expanded or folded panel; returns the height of
    // the client area that holds them.
    int placeRows();
    // Runs a change of the program's own with the handlers silenced.
    template <typename F>
    void quietly(F &&change)
    {
        const bool before = m_suppressEvents;
        m_suppressEvents = true;
        change();
        m_suppressEvents = before;
    }

    frmGroup *m_owner;
    QString m_groupName;
    qint16 m_arrayIndex = 0;
    bool m_enableGroupFunction = false;
    bool m_expanded = true;
    bool m_suppressEvents = true;
    bool m_loaded = false;
    QLabel *m_lblLevelCaption = nullptr;
    QLabel *m_lblMute = nullptr;
    QLabel *m_lblSBy = nullptr;
    QLabel *m_lblEnable = nullptr;
    QImage m_pic[2];
};
