#pragma once
// The equalizer window: the crossover filters and equalizer bands of one DSP
// channel of one amplifier (an R-series channel, or the equalizer of a TAVO
// amplifier), one row each in the list on the left, the selected row in the
// controls beside it and the response of the whole list in the graph.
//
// The window edits its own list (the graph's Settings) and never talks to an
// amplifier: a 500 ms timer compares the edited rows with the network
// control's stored list, at most once a second, and calls one setter per
// changed field; closing runs a last full comparison half a second later. A
// 10 ms tick redraws the graph when a change asked for it.
//
// The members live in one file per concern:
//   frmDspEqualizer.cpp         identity, set-up, tables, types, combos, buttons, closing
//   frmDspEqualizerLayout.cpp   the controls, their places and look
//   frmDspEqualizerSliders.cpp  slider handlers, the filter list and its on/off toggle
//   frmDspEqualizerFilter.cpp   loading the selected filter, storing it back, text entry
//   frmDspEqualizerSend.cpp     comparing and sending, timers, graph refresh, axes
//
// Lifetime: the setters wait for the amplifier with the event loop running,
// and so may a message box or the coefficients dialog; the window can be
// closed and destroyed meanwhile. Every such call goes through survive(),
// which unwinds the handler (WindowGone) when the window went away, and no
// handler keeps a list item or a row across it.
#include "DspSettings.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class DspSlider;
class EqGraph;
class PicToggle;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class ocxTeranox;

namespace platform {
class Timer;
}

class frmDspEqualizer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    // Fixed size of the window in twips.
    static constexpr double WidthTwips = 7905;
    static constexpr double HeightTwips = 5265;

    explicit frmDspEqualizer(QWidget *owner = nullptr);
    ~frmDspEqualizer() override;

    // ---- identity, written by the opener before the window loads -------------
    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }
    QString AmplifierName() const { return m_amplifierName; }
    void setAmplifierName(const QString &v) { m_amplifierName = v; }
    QString AmplifierModel() const { return m_amplifierModel; }
    void setAmplifierModel(const QString &v) { m_amplifierModel = v; }

    // ---- set-up by the opener ------------------------------------------------
    // The type table gets the "Coefficients" type / the two shelving types.
    void setEnableCustomEq(bool v) { m_blnEnableCustomEq = v; }
    void setEnableShelving(bool v) { m_blnEnableShelving = v; }
    // The graph's frequency range (Hz) and the channel's sampling rate, used when the window loads.
    void setGraphProperties(double dblMinFreqDisplayed, double dblMaxFreqDisplayed, float sngSamplingFreq);
    // The list edited from now on (held, not copied); every filter's response is computed.
    void loadDspSettings(std::shared_ptr<DspSettings> settings);
    // Rows 13 and up (bands 11 to 16) neither shown nor switched off.
    void protectFilters(bool v) { m_blnProtectFilters = v; }
    void HideModel();
    void ShowModel();
    // Takes the FIR shapes out of the shape list (models without FIR filters).
    void HideFir();

    // The amplifier's list replaces the edited one; unsent edits are dropped.
    void UpdateDspSettings(std::shared_ptr<DspSettings> settings);

    // ---- graph ---------------------------------------------------------------
    void setFromCode(bool blnValue) { m_blnFromCode = blnValue; }
    // Recomputes and draws now; blnChanged: filters other than the selected one changed.
    void drawGraph(bool blnChanged);
    // The channel gain (dB) added to the whole channel's curve while "Show gain" is ticked.
    void UpdateGraphGain(double dblChGain);
    void UpdateGraphPolarity(bool blnPositivPolarity);

    // ---- state, for the main window and tests --------------------------------
    EqGraph *graph() const { return m_objEqGraph; }
    std::shared_ptr<DspSettings> editedSettings() const;
    bool changePending() const { return m_blnChangePending; }
    bool redrawPending() const { return m_blnRedrawPending; }
    bool dragging() const { return m_blnDragging; }
    bool fromCode() const { return m_blnFromCode; }
    // The delayed close has begun.
    bool closing() const { return m_closeState != CloseState::Open; }
    // 1-based row selected in the list; 0 without one.
    int selectedRow() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Thrown when a wait saw the window destroyed: the handler unwinds without touching it.
    struct WindowGone
    {
    };
    // Sets the from-code flag for a scope and puts back what it was, also on an error.
    class FromCodeScope
    {
    public:
        explicit FromCodeScope(frmDspEqualizer &w) : m_w(&w), m_before(w.m_blnFromCode) { w.m_blnFromCode = true; }
        ~FromCodeScope()
        {
            if (m_w)
                m_w->m_blnFromCode = m_before;
        }
        FromCodeScope(const FromCodeScope &) = delete;
        FromCodeScope &operator=(const FromCodeScope &) = delete;

    private:
        QPointer<frmDspEqualizer> m_w;
        bool m_before;
    };

    // Runs what may run the event loop; throws WindowGone when the window went.
    template <typename F>
    auto survive(F &&f) -> decltype(f());
    // Runs a handler's body: an error ends it without a message; a window
    // destroyed during it ends it silently.
    template <typename F>
    void trapped(F &&body);
    // The main window's network control; nullptr when there is none.
    ocxTeranox *control() const;

    // ---- frmDspEqualizerLayout.cpp ----
    void buildControls();
    QLabel *label(int index) const;

    // ---- frmDspEqualizer.cpp ----
    void ensureLoaded();
    void Form_Load();
    void BuildFilterTables();
    void ArrangeControls();
    void FillFilterList();
    void ConfigureControlsForType();
    // Selects the first entry whose item data is the value; false (nothing changed) when none is.
    static bool SelectComboItem(qint32 itemData, QComboBox *combo);
    void cmbModel_Click();
    void cmbType_Click();
    void cmbShape_Click();
    void cmbSlope_Click();
    void cmdApply_Click();
    void cmdCustom_Click();
    void cmdSwitchoff_Click();
    void chkAddGain_Click();
    // Paints row r (0-based) as on (red, bold) or off (grey, regular).
    void paintRow(QTreeWidgetItem *row, bool on) const;
    static bool rowChecked(const QTreeWidgetItem *row);
    static void setRowChecked(QTreeWidgetItem *row, bool on);
    // The selected filter of the edited list; nullptr without one.
    std::shared_ptr<DspSetting> selectedFilter() const;
    std::shared_ptr<DspSetting> filterAt(int row) const;

    // ---- frmDspEqualizerSliders.cpp ----
    void sliderEvent(DspSlider *slider, bool thumbMoving);
    void hslGain_Changed(bool thumbMoving);
    void hslQb_Changed(bool thumbMoving);
    void hslEqlSlope_Changed(bool thumbMoving);
    void hslFreq_Changed(bool thumbMoving);
    void ApplyFreqSlider();
    void lvwSettings_ItemClick();
    void ToggleRow(int row);

    // ---- frmDspEqualizerFilter.cpp ----
    void showSelectedSetting();
    void UpdateQbSlider();
    void UpdateGainSlider();
    void UpdateSlopeSlider();
    void ShowFilterControls(bool blnIsFilter);
    void FillCombos();
    void FillSlopeList();
    // The shape's slopes, the entry nearest to the previous slope chosen (-1: the first).
    void fillSlopeEntries(const FilterShape &shape, qint32 previous);
    void StoreControlsToFilter();
    QString FilterItemText(qint32 row) const;
    QString FilterToolTip(qint32 row) const;
    QString TypeShortDescription(TypeCode code) const;
    QString TypeDescription(TypeCode code) const;
    bool GetCustomBiquad(double &a1, double &a2, double &b0, double &b1, double &b2) const;
    void SetCustomBiquad(double a1, double a2, double b0, double b1, double b2);
    // The selected eq model of the table (nullptr without a valid selection).
    std::shared_ptr<EqModel> selectedModel() const;
    // Keys of the four number boxes; true when the key was taken.
    bool numberBoxKey(QLineEdit *box, QKeyEvent *event);
    void stepNumberBox(QLineEdit *box, bool up);
    void commitNumberBox(QLineEdit *box);
    void txtFreqVal_Commit();
    void txtGainVal_Commit();
    void txtQBwVal_Commit();
    void txtEqSlope_Commit();

    // ---- frmDspEqualizerSend.cpp ----
    bool SendFilterChanges(qint16 row);
    void SendAllFilterChanges();
    void SendSelectedFilterChanges();
    void tmrGraph_Timer();
    void tmrShutDown_Timer();
    void m_objTmr_ThatTime();
    void startRedrawTick();
    void optView_Click();
    void ShowPhaseAxes();
    void ShowMagnitudeAxes();
    void LabelYAxis();
    void LabelXAxis();
    // The close request that is turned into the delayed close.
    void beginDelayedClose();

    // ---- identity and set-up ----
    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    QString m_amplifierName;
    QString m_amplifierModel;
    bool m_blnEnableCustomEq = false;
    bool m_blnEnableShelving = false;
    bool m_blnProtectFilters = false;
    double m_dblMinFreqDisplayed = 10.0;
    double m_dblMaxFreqDisplayed = 40000.0;
    float m_sngSamplingFreq = 96000.0f;

    // ---- tables (combo entry i is table entry i) ----
    QList<std::shared_ptr<EqModel>> m_arrEqModels;
    QList<std::shared_ptr<EqType>> m_arrEqTypes;
    QList<std::shared_ptr<FilterShape>> m_arrFilterShapes;

    // ---- state ----
    bool m_loaded = false;
    bool m_blnFromCode = false;
    bool m_blnDragging = false;
    bool m_blnRedrawPending = false;
    bool m_blnChangePending = false;
    double m_dblMinFreqAdmitted = 0.0;
    double m_dblMaxFreqAdmitted = 0.0;
    double m_dblXMin = 0.0, m_dblXMax = 0.0, m_dblYMin = -24.0, m_dblYMax = 24.0;
    // Ticks of the last comparison and of the last full pass; none yet at first.
    bool m_compared = false, m_fullPassed = false;
    quint32 m_lastCompare = 0, m_lastFullPass = 0;
    // Open; the delayed close armed; its final pass running; unloading (the
    // close request that passes).
    enum class CloseState { Open, Pending, FinalPass, Unloading };
    CloseState m_closeState = CloseState::Open;
    // The list rows are being filled or selected by the window itself.
    bool m_rowsFromCode = false;

    // ---- controls (objectName = the name here without "m_") ----
    EqGraph *m_objEqGraph = nullptr; // "picGraph"
    QTreeWidget *lvwSettings = nullptr;
    PicToggle *chkEnableFilter = nullptr;
    QComboBox *cmbModel = nullptr;
    QComboBox *cmbType = nullptr;
    QComboBox *cmbShape = nullptr;
    QComboBox *cmbSlope = nullptr;
    DspSlider *hslFreq = nullptr;
    DspSlider *hslGain = nullptr;
    DspSlider *hslQb = nullptr;
    DspSlider *hslEqlSlope = nullptr;
    QLineEdit *txtFreqVal = nullptr;
    QLineEdit *txtGainVal = nullptr;
    QLineEdit *txtQBwVal = nullptr;
    QLineEdit *txtEqSlope = nullptr;
    QLabel *lblQB = nullptr;
    QLabel *lblGain = nullptr;
    QPushButton *cmdCustom = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdSwitchoff = nullptr;
    QCheckBox *chkAddGain = nullptr;
    QRadioButton *optView[2] = {};
    QLabel *lblX[12] = {};
    QLabel *lblY[9] = {};
    QLabel *lblXAxis = nullptr;
    QLabel *lblYAxis = nullptr;
    QList<QLabel *> m_labels; // Label(0..8)
    platform::Timer *tmrGraph = nullptr;
    platform::Timer *tmrShutDown = nullptr;
    std::unique_ptr<platform::Timer> m_objTmr;
};

template <typename F>
auto frmDspEqualizer::survive(F &&f) -> decltype(f())
{
    const QPointer<frmDspEqualizer> alive(this);
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        if (!alive)
            throw WindowGone{};
    } else {
        auto result = f();
        if (!alive)
            throw WindowGone{};
        return result;
    }
}

template <typename F>
void frmDspEqualizer::trapped(F &&body)
{
    try {
        body();
    } catch (const WindowGone &) {
    } catch (const std::exception &) {
    }
}
