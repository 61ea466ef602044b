// The equalizer window: identity, set-up, the filter tables, the type rules,
// the combo boxes, the buttons and the close request.
#include "frmDspEqualizer.h"

#include "DspSlider.h"
#include "EqGraph.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Timer.h"
#include "Ui.h"
#include "frmBiQuadParameters.h"
#include "frmDspEqualizerHost.h"
#include "ocxTeranox.h"

#include <PicToggle.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <cmath>

namespace {

// The grey of a switched-off row.
const QColor kGreyText(141, 150, 163);

} // namespace

// Only builds and wires the controls. Tables, combos and rows are filled by Form_Load, which runs
// once at the first show or at the first call that needs a loaded window, so the opener can set
// its properties in between.
frmDspEqualizer::frmDspEqualizer(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();

    // m_rowsFromCode mutes this handler while code fills the list or selects a row, so that only
    // the operator's own selection counts as a click.
    connect(lvwSettings, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_rowsFromCode)
            trapped([this] { lvwSettings_ItemClick(); });
    });
    connect(lvwSettings, &QTreeWidget::itemDoubleClicked, this,
            [this] { trapped([this] { ToggleRow(selectedRow()); }); });
    connect(chkEnableFilter, &PicToggle::click, this, [this] { trapped([this] { ToggleRow(selectedRow()); }); });

    connect(cmbModel, &QComboBox::currentIndexChanged, this, [this] { trapped([this] { cmbModel_Click(); }); });
    connect(cmbType, &QComboBox::currentIndexChanged, this, [this] { trapped([this] { cmbType_Click(); }); });
    connect(cmbShape, &QComboBox::currentIndexChanged, this, [this] { trapped([this] { cmbShape_Click(); }); });
    connect(cmbSlope, &QComboBox::currentIndexChanged, this, [this] { trapped([this] { cmbSlope_Click(); }); });
    // The combos pass their key presses through eventFilter(), which decides which characters
    // reach them.
    for (QComboBox *c : {cmbModel, cmbType, cmbShape, cmbSlope})
        c->installEventFilter(this);

    // One handler serves both slider signals. Its argument is true while the thumb is still being
    // dragged and false once the value has changed.
    const auto sliderEvents = [this](DspSlider *s, void (frmDspEqualizer::*handler)(bool)) {
        connect(s, &DspSlider::valueChanged, this, [this, handler] { trapped([&] { (this->*handler)(false); }); });
        connect(s, &DspSlider::thumbMoving, this, [this, handler] { trapped([&] { (this->*handler)(true); }); });
    };
    sliderEvents(hslGain, &frmDspEqualizer::hslGain_Changed);
    sliderEvents(hslQb, &frmDspEqualizer::hslQb_Changed);
    sliderEvents(hslEqlSlope, &frmDspEqualizer::hslEqlSlope_Changed);
    sliderEvents(hslFreq, &frmDspEqualizer::hslFreq_Changed);
    for (QLineEdit *t : {txtFreqVal, txtGainVal, txtQBwVal, txtEqSlope})
        t->installEventFilter(this);

    // Connected without the trapped() wrapper, because cmdApply_Click applies it itself and still
    // has to enable the button afterwards.
    connect(cmdApply, &QPushButton::clicked, this, &frmDspEqualizer::cmdApply_Click);
    connect(cmdCustom, &QPushButton::clicked, this, [this] { trapped([this] { cmdCustom_Click(); }); });
    connect(cmdSwitchoff, &QPushButton::clicked, this, [this] { trapped([this] { cmdSwitchoff_Click(); }); });
    connect(chkAddGain, &QCheckBox::clicked, this, [this] { trapped([this] { chkAddGain_Click(); }); });
    for (QRadioButton *o : optView)
        connect(o, &QRadioButton::clicked, this, [this] { trapped([this] { optView_Click(); }); });
    connect(tmrGraph, &platform::Timer::timeout, this, &frmDspEqualizer::tmrGraph_Timer);
    connect(tmrShutDown, &platform::Timer::timeout, this, &frmDspEqualizer::tmrShutDown_Timer);

    platform::OpenWindows::add(this);
}

frmDspEqualizer::~frmDspEqualizer()
{
    // closeEvent() also removes the window when it accepts a close. This call covers a window
    // destroyed without one, for instance along with its owner.
    platform::OpenWindows::remove(this);
}

ocxTeranox *frmDspEqualizer::control() const
{
    // Can be null, so callers check the result before they send or query anything.
    return dspeditors::host().control.data();
}

std::shared_ptr<DspSettings> frmDspEqualizer::editedSettings() const
{
    // The graph object holds the list being edited, and the window keeps no second reference. A
    // refresh can replace the list, so callers fetch it again rather than keep it across a send.
    return m_objEqGraph->Settings();
}

int frmDspEqualizer::selectedRow() const
{
    // Rows count from 1 to match the numbering of the settings list, and 0 means that nothing is
    // selected. The first row in the tree, index 0, gives 1.
    const QTreeWidgetItem *row = lvwSettings->currentItem();
    return row ? lvwSettings->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(row)) + 1 : 0;
}

std::shared_ptr<DspSetting> frmDspEqualizer::filterAt(int row) const
{
    // Row 0, no selection, yields null instead of reaching the list, whose items start at 1.
    return row > 0 ? editedSettings()->Item(row) : nullptr;
}

std::shared_ptr<DspSetting> frmDspEqualizer::selectedFilter() const
{
    return filterAt(selectedRow());
}

// ---- set-up by the opener ----------------------------------------------------

void frmDspEqualizer::setGraphProperties(double dblMinFreqDisplayed, double dblMaxFreqDisplayed,
                                         float sngSamplingFreq)
{
    // ArrangeControls passes these on to the graph during Form_Load, so they have to be set before
    // the window is first shown or otherwise loaded.
    m_dblMinFreqDisplayed = dblMinFreqDisplayed;
    m_dblMaxFreqDisplayed = dblMaxFreqDisplayed;
    m_sngSamplingFreq = sngSamplingFreq;
}

void frmDspEqualizer::loadDspSettings(std::shared_ptr<DspSettings> settings)
{
    m_objEqGraph->setSettings(std::move(settings));
    const qint32 count = editedSettings()->Count();
    for (qint32 i = 1; i <= count; ++i) {
        // CalcMagnitude works on the current filter, so the index moves along with the loop. It is
        // left on the last filter, and callers set it back to the selected row.
        m_objEqGraph->setIndexCurrentFilter(static_cast<qint16>(i));
        // A filter whose response cannot be computed (a custom band without
        // its section) is drawn flat; the others are still loaded.
        try {
            m_objEqGraph->CalcMagnitude(1, false);
        } catch (const std::exception &) {
        }
    }
}

void frmDspEqualizer::HideModel()
{
    // Loading comes first, so that Form_Load cannot run later and disturb the visibility chosen
    // here.
    ensureLoaded();
    cmbModel->setVisible(false);
    label(3)->setVisible(false);
}

void frmDspEqualizer::ShowModel()
{
    ensureLoaded();
    cmbModel->setVisible(true);
    label(3)->setVisible(true);
}

// Takes over a new list from outside, in a window that may already be showing another one.
// Existing rows are rewritten in place, so the operator's selection stays where it was.
void frmDspEqualizer::UpdateDspSettings(std::shared_ptr<DspSettings> settings)
{
    ensureLoaded();
    // Noted before the rows are filled: only a list that was empty until now needs its first row
    // selected.
    const bool hadRows = lvwSettings->topLevelItemCount() > 0;
    loadDspSettings(std::move(settings));
    FillFilterList();
    if (!hadRows && lvwSettings->topLevelItemCount() > 0) {
        const QScopedValueRollback quiet(m_rowsFromCode, true);
        lvwSettings->setCurrentItem(lvwSettings->topLevelItem(0));
    }
    showSelectedSetting();
    // loadDspSettings left the graph on the last filter. With five filters and row 2 selected,
    // this moves the index back to 2.
    m_objEqGraph->setIndexCurrentFilter(static_cast<qint16>(selectedRow()));
    m_blnRedrawPending = true;
    if (!m_objTmr)
        startRedrawTick();
}

// ---- loading -------------------------------------------------------------------

void frmDspEqualizer::showEvent(QShowEvent *event)
{
    // Loading before the base handler means the controls are filled by the time the window is
    // shown.
    ensureLoaded();
    QWidget::showEvent(event);
}

void frmDspEqualizer::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before Form_Load, so that a call arriving from inside the load returns at once instead
    // of loading again.
    m_loaded = true;
    Form_Load();
}

void frmDspEqualizer::Form_Load()
{
    // While this is set, cmbType_Click and cmbShape_Click do not write the half-filled controls
    // back into a filter.
    m_blnFromCode = true;
    trapped([this] {
        PlaceForm(this, m_amplifierId, m_channel);
        // The tables come before the controls and rows, because the combo indexes are used as
        // positions in them.
        BuildFilterTables();
        ArrangeControls();
        FillFilterList();
        if (lvwSettings->topLevelItemCount() > 0) {
            const QScopedValueRollback quiet(m_rowsFromCode, true);
            lvwSettings->setCurrentItem(lvwSettings->topLevelItem(0));
        }
        if (!m_objTmr)
            startRedrawTick();
        const bool showGain = dspeditors::GetDspChShowGain(m_amplifierId, m_channel);
        // setChecked() does not emit clicked, so the handler is called by hand below when the box
        // starts out checked.
        chkAddGain->setChecked(showGain);
        if (showGain)
            chkAddGain_Click();
        setWindowTitle(QStringLiteral("Ch.%1 %2 ID %3 %4")
                           .arg(m_channel)
                           .arg(m_amplifierName)
                           .arg(m_amplifierId)
                           .arg(m_amplifierModel));
    });
    m_blnFromCode = false;
    if (lvwSettings->topLevelItemCount() > 0)
        m_objEqGraph->setIndexCurrentFilter(static_cast<qint16>(selectedRow()));
    // Runs after the flag is cleared and the graph index is set, so the controls and the graph
    // describe the same filter.
    showSelectedSetting();
    tmrGraph->setEnabled(true);
}

void frmDspEqualizer::BuildFilterTables()
{
    m_arrEqModels.clear();
    const struct
    {
        const char *description;
        enModelCode code;
    } models[] = {{"Type 1", enModelCode::Quorvel}, {"Type 2", enModelCode::XTA}};
    // QBwMax is given in real units and the slider counts tenths, so 30 becomes a slider range of
    // 0 to 300.
    for (const auto &m : models) {
        auto model = std::make_shared<EqModel>();
        model->setDescription(QString::fromLatin1(m.description));
        model->setModelCode(m.code);
        model->setQ(true);
        model->setQBwMax(30);
        model->setQBwMin(0.1);
        m_arrEqModels.append(model);
    }

    m_arrEqTypes.clear();
    // The position of a type depends on the two flags: LPEQ is entry 3 with shelving and entry 1
    // without. Code must therefore compare the type code and not the index.
    QList<TypeCode> codes{TypeCode::PEAKING};
    if (m_blnEnableShelving)
        codes << TypeCode::LOW_SHV << TypeCode::HIGH_SHV;
    codes << TypeCode::LPEQ << TypeCode::HPEQ << TypeCode::BAND_PASS << TypeCode::BAND_STOP << TypeCode::ALL_PASS;
    if (m_blnEnableCustomEq)
        codes << TypeCode::CUSTOM;
    for (TypeCode code : codes) {
        auto type = std::make_shared<EqType>();
        type->setCode(code);
        m_arrEqTypes.append(type);
    }

    m_arrFilterShapes.clear();
    // Minimum, maximum and step describe the slopes of a shape: 6 to 48 by 6 spans eight values,
    // 12 to 48 by 12 only four. The two FIR shapes carry a range too, but with the slope choice
    // disabled.
    const struct
    {
        const char *description;
        double maxSlope, minSlope, slopeStep;
        enShapeType code;
        bool enableSlope;
    } shapes[] = {
        {"Butterworth", 48, 6, 6, enShapeType::BUTTER, true},
        {"Bessel", 48, 6, 6, enShapeType::BESSEL, true},
        {"Linkwitz Riley", 48, 12, 12, enShapeType::LRILEY, true},
        {"FIR Linear phase", 48, 12, 12, enShapeType::FIR, false},
        {"Hybrid FIR", 48, 12, 12, enShapeType::FIR_PLUS, false},
    };
    for (const auto &s : shapes) {
        auto shape = std::make_shared<FilterShape>();
        shape->setDescription(QString::fromLatin1(s.description));
        shape->setMaxSlope(s.maxSlope);
        shape->setMinSlope(s.minSlope);
        shape->setSlopeStep(s.slopeStep);
        shape->setShapeCode(s.code);
        shape->setEnableSlope(s.enableSlope);
        m_arrFilterShapes.append(shape);
    }
}

void frmDspEqualizer::ArrangeControls()
{
    chkEnableFilter->setCheckBoxMode(false);
    lvwSettings->setHeaderLabels({QStringLiteral("Filters/Eqs")});
    // The gain, Q and slope controls and the type combo start hidden, because which of them apply
    // depends on the selected filter.
    for (QWidget *w : std::initializer_list<QWidget *>{label(5), lblQB, label(7), lblGain, hslGain, txtGainVal,
                                                       txtQBwVal, hslQb, hslEqlSlope, txtEqSlope, cmbType, cmdCustom})
        w->setVisible(false);
    FillCombos();
    m_objEqGraph->setSamplingFreq(m_sngSamplingFreq);
    m_objEqGraph->SetXScale(m_dblMinFreqDisplayed, m_dblMaxFreqDisplayed);
    optView_Click();
    QList<QLabel *> axis{lblXAxis, lblYAxis};
    for (QLabel *l : lblY)
        axis.append(l);
    for (QLabel *l : lblX)
        axis.append(l);
    for (QLabel *l : axis) {
        QFont f = l->font();
        f.setPointSizeF(7.0);
        l->setFont(f);
    }
}

// Brings the rows in line with the list: missing rows are appended and existing ones rewritten,
// never recreated, so the current item survives a refresh.
void frmDspEqualizer::FillFilterList()
{
    QFont listFont = lvwSettings->font();
    listFont.setBold(false);
    lvwSettings->setFont(listFont);
    const QScopedValueRollback quiet(m_rowsFromCode, true);
    const auto list = editedSettings();
    const qint32 count = list->Count();
    for (qint32 i = 1; i <= count; ++i) {
        // Protected filters, 13 and up, get no row. They form the tail of the list, so a row
        // number still equals its filter number: of 15 filters, rows 1 to 12 appear.
        if (m_blnProtectFilters && i >= 13)
            continue;
        QTreeWidgetItem *row = nullptr;
        if (lvwSettings->topLevelItemCount() < i) {
            row = new QTreeWidgetItem(lvwSettings, QStringList{FilterItemText(i)});
        } else {
            row = lvwSettings->topLevelItem(i - 1);
            row->setText(0, FilterItemText(i));
        }
        row->setToolTip(0, FilterToolTip(i));
        const auto filter = list->Item(i);
        setRowChecked(row, filter && filter->Enabled());
        paintRow(row, rowChecked(row));
    }
}

bool frmDspEqualizer::rowChecked(const QTreeWidgetItem *row)
{
    // The on state is kept as item data, since the row has no check box and shows the state only
    // by font and colour.
    return row->data(0, Qt::UserRole).toBool();
}

void frmDspEqualizer::setRowChecked(QTreeWidgetItem *row, bool on)
{
    row->setData(0, Qt::UserRole, on);
}

void frmDspEqualizer::paintRow(QTreeWidgetItem *row, bool on) const
{
    // Starts from the list font, which FillFilterList has made non-bold, so that switching a row
    // off really removes the bold.
    QFont f = lvwSettings->font();
    f.setBold(on);
    row->setFont(0, f);
    row->setForeground(0, on ? QColor(255, 0, 0) : kGreyText);
}

// ---- types -----------------------------------------------------------------------

void frmDspEqualizer::ConfigureControlsForType()
{
    // The index is -1 while nothing is chosen, and then there is no type to configure for.
    const int t = cmbType->currentIndex();
    if (t < 0 || t >= m_arrEqTypes.size())
        return;
    const EqType &type = *m_arrEqTypes.at(t);
    const int m = cmbModel->currentIndex();

    // Provisional for types without a slope: the model block below replaces it with Q or Bw when a
    // valid model is chosen.
    lblQB->setText(type.TypeSlope() ? QStringLiteral("Slope") : QStringLiteral("Q"));
    hslFreq->setEnabled(type.EnableFreq());
    txtFreqVal->setEnabled(type.EnableFreq());
    cmdCustom->setEnabled(type.Code() == TypeCode::CUSTOM);
    hslGain->setEnabled(type.EnableGain());
    txtGainVal->setEnabled(type.EnableGain());
    hslQb->setEnabled(type.EnableQBw());
    txtQBwVal->setEnabled(hslQb->isEnabled());
    hslEqlSlope->setEnabled(type.EnableQBw());
    txtEqSlope->setEnabled(hslEqlSlope->isEnabled());

    if (!type.TypeSlope() && m >= 0 && m < m_arrEqModels.size()) {
        const EqModel &model = *m_arrEqModels.at(m);
        lblQB->setText(model.Q() ? QStringLiteral("Q") : QStringLiteral("Bw"));
        hslQb->setMinimum(0);
        // Rounded and not truncated, so that a product falling just short of a whole number does
        // not cost the slider its last tenth.
        hslQb->setMaximum(static_cast<int>(std::nearbyint(model.QBwMax() * 10)));
    }
    if (type.TypeSlope()) {
        hslEqlSlope->setMinimum(0);
        hslEqlSlope->setMaximum(100);
    }
}

// Finds the entry by its item data, because positions vary with the enabled types. Without a match
// the combo stays as it is and the result is false. A real change emits the index signal and so
// runs the combo's handler.
bool frmDspEqualizer::SelectComboItem(qint32 itemData, QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == itemData) {
            // Choosing the entry already chosen raises nothing.
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// ---- combos ------------------------------------------------------------------------

void frmDspEqualizer::cmbModel_Click()
{
    // Label and slider ranges follow the new model before the controls are read back into the
    // filter.
    ConfigureControlsForType();
    if (selectedRow() > 0)
        StoreControlsToFilter();
}

void frmDspEqualizer::cmbType_Click()
{
    ConfigureControlsForType();
    const auto filter = selectedFilter();
    if (!filter)
        return;
    // Done even during a load, since the visible controls must suit the new type before the load
    // fills them.
    ShowFilterControls(filter->IsFilter());
    // While a filter is being loaded the load itself goes on with the new
    // type; reloading from here would only repeat it.
    if (m_blnFromCode)
        return;
    StoreControlsToFilter();
    // The new type may change which values apply, so the controls are loaded again from the filter
    // just stored.
    showSelectedSetting();
}

void frmDspEqualizer::cmbShape_Click()
{
    if (m_blnFromCode)
        return;
    // The available slopes depend on the shape, so the list is refilled before the controls are
    // stored. Otherwise the filter would be stored with the old shape's list still in place.
    FillSlopeList();
    if (selectedRow() > 0)
        StoreControlsToFilter();
}

void frmDspEqualizer::cmbSlope_Click()
{
    if (selectedRow() > 0)
        StoreControlsToFilter();
}

// ---- buttons -----------------------------------------------------------------------

void frmDspEqualizer::cmdApply_Click()
{
    // The window can be destroyed while the send waits, and then the button must not be touched.
    const QPointer<frmDspEqualizer> alive(this);
    // Disabled during the send, so that a second click cannot start another one on top of it.
    cmdApply->setEnabled(false);
    trapped([this] { SendSelectedFilterChanges(); });
    if (alive)
        cmdApply->setEnabled(true);
}

void frmDspEqualizer::cmdCustom_Click()
{
    double a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
    GetCustomBiquad(a1, a2, b0, b1, b2);
    // Held by pointer: it is the window's child, and goes when the window goes.
    const QPointer<frmBiQuadParameters> dialog = new frmBiQuadParameters(this);
    dialog->setA1(a1);
    dialog->setA2(a2);
    dialog->setB0(b0);
    dialog->setB1(b1);
    dialog->setB2(b2);
    survive([&] { dialog->showModal(); });
    // Null when the dialog was destroyed while it was open, in which case there are no
    // coefficients to read.
    if (!dialog)
        return;
    const bool confirmed = dialog->Confirmed();
    a1 = dialog->A1();
    a2 = dialog->A2();
    b0 = dialog->B0();
    b1 = dialog->B1();
    b2 = dialog->B2();
    // The values are copied out first. Without the delete, each click would leave another hidden
    // dialog with the window until it closes.
    delete dialog.data();
    if (!confirmed)
        return;
    // The coefficients change the graph only: no command carries them.
    SetCustomBiquad(a1, a2, b0, b1, b2);
    drawGraph(true);
}

void frmDspEqualizer::cmdSwitchoff_Click()
{
    using platform::Ui;
    const auto answer = survive([] {
        return Ui::msgBox(QStringLiteral("Switch off all eqs?"), platform::MsgButtons::YesNo,
                          platform::MsgIcon::Question, QStringLiteral("Switch off?"));
    });
    if (answer != platform::MsgResult::Yes)
        return;
    // The list and the rows are looked up afresh after every send: a refresh
    // from the amplifier may replace the list while a send waits.
    for (qint32 i = 3; i <= editedSettings()->Count(); ++i) {
        // Protected filters have no row here and are left switched on.
        if (m_blnProtectFilters && i >= 13)
            continue;
        const auto filter = filterAt(i);
        // Filters that are already off are skipped, so only real changes are sent.
        if (!filter || !filter->Enabled())
            continue;
        if (QTreeWidgetItem *row = lvwSettings->topLevelItem(i - 1)) {
            setRowChecked(row, false);
            paintRow(row, false);
        }
        // The local state changes whether or not a control is there to receive the command.
        filter->setEnabled(false);
        // The first two rows are not eqs, so the eq number is the row less 2: row 3 is sent as eq
        // 1 and row 12 as eq 10. The control is fetched on each pass because it may disappear
        // during a send.
        if (ocxTeranox *c = control())
            survive([&] { c->SetDspChEqActive(m_amplifierId, m_channel, i - 2, false); });
    }
    showSelectedSetting();
    drawGraph(true);
}

void frmDspEqualizer::chkAddGain_Click()
{
    const bool checked = chkAddGain->isChecked();
    // The choice is kept per amplifier and channel, and Form_Load reads it back when the window
    // opens.
    dspeditors::SetDspChShowGain(m_amplifierId, m_channel, checked);
    double gain = 0.0;
    bool positive = true;
    // Without a control the gain stays at 0 dB and the graph is still redrawn.
    if (ocxTeranox *c = control())
        c->GetGraphSettings(m_amplifierId, m_channel, gain, positive);
    if (checked)
        UpdateGraphGain(gain);
    drawGraph(false);
}

// ---- keys of the combos and the number boxes ---------------------------------------

bool frmDspEqualizer::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (box == txtFreqVal || box == txtGainVal || box == txtQBwVal || box == txtEqSlope)) {
        if (event->type() == QEvent::KeyPress) {
            // True when numberBoxKey has dealt with the key, which then never reaches the line
            // edit.
            bool taken = false;
            trapped([&] { taken = numberBoxKey(box, static_cast<QKeyEvent *>(event)); });
            return taken;
        }
        // Leaving a box commits what the operator typed; a box only passed
        // through keeps the filter as it is.
        if (event->type() == QEvent::FocusOut && box->isModified())
            trapped([&] { commitNumberBox(box); });
        // Focus changes still go on to the line edit after the commit, as it needs them for its
        // own cursor and selection handling.
        return QWidget::eventFilter(watched, event);
    }
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (combo && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys without text, such as the arrows, pass through. Characters up to code 255 go to
        // FilterEditKey, which swallows one by setting it to 0. Anything higher, such as the euro
        // sign at 8364, is swallowed outright.
        if (!text.isEmpty() && text.at(0).unicode() < 256) {
            qint16 key = static_cast<qint16>(text.at(0).unicode());
            FilterEditKey(key);
            if (key == 0)
                return true;
        } else if (!text.isEmpty()) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- closing -----------------------------------------------------------------------

void frmDspEqualizer::closeEvent(QCloseEvent *event)
{
    // Only the close request made in the Unloading state is accepted. The window leaves the open
    // list here, because WA_DeleteOnClose destroys it only afterwards.
    if (m_closeState == CloseState::Unloading) {
        event->accept();
        platform::OpenWindows::remove(this);
        return;
    }
    // The first request starts the delayed close; a second one while it runs
    // waits for it too, so that the final comparison still sends the edits.
    event->ignore();
    if (m_closeState == CloseState::Open)
        beginDelayedClose();
}
