// The equalizer window's sliders and its filter list: a slider position
// becomes the value in its box and is stored into the selected filter; a row
// is selected, or switched on and off.
#include "frmDspEqualizer.h"

#include "DspSlider.h"
#include "EditorNumbers.h"
#include "EqGraph.h"
#include "LocaleNumber.h"
#include "Freq.h"
#include "MathUtils.h"
#include "Tools.h"

#include <PicToggle.h>

#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <cmath>

using editornumbers::gridArgument;

// Without a selected model the Q branch leaves early, as its limits come from the model: the box
// keeps its text and nothing is stored.
void frmDspEqualizer::sliderEvent(DspSlider *slider, bool thumbMoving)
{
    m_blnDragging = thumbMoving;
    const Tools tools;
    const double pos = slider->value();
    if (slider == hslGain) {
        txtGainVal->setText(tools.FormatNumber(MathUtils::SliderToValue(pos, -15, 15, hslGain->maximum()), 1));
    } else if (slider == hslQb) {
        const auto model = selectedModel();
        if (!model)
            return;
        txtQBwVal->setText(tools.FormatNumber(
            MathUtils::LogSliderToValue(pos, model->QBwMin(), model->QBwMax(), hslQb->maximum()), 1));
    } else if (slider == hslEqlSlope) {
        // The slope covers 0.25 to 1.25 over the slider's whole travel, so the step count is taken
        // from both of its ends.
        const auto steps = static_cast<qint16>(hslEqlSlope->maximum() - hslEqlSlope->minimum());
        txtEqSlope->setText(tools.FormatNumber(MathUtils::SliderToValue(pos, 0.25, 1.25, steps), 2));
    }
    StoreControlsToFilter();
}

void frmDspEqualizer::hslGain_Changed(bool thumbMoving) { sliderEvent(hslGain, thumbMoving); }
void frmDspEqualizer::hslQb_Changed(bool thumbMoving) { sliderEvent(hslQb, thumbMoving); }
void frmDspEqualizer::hslEqlSlope_Changed(bool thumbMoving) { sliderEvent(hslEqlSlope, thumbMoving); }

void frmDspEqualizer::hslFreq_Changed(bool thumbMoving)
{
    m_blnDragging = thumbMoving;
    ApplyFreqSlider();
}

void frmDspEqualizer::ApplyFreqSlider()
{
    // Position 0 stands for the lowest admitted frequency: k0 is its index on the grid, and adding
    // it turns a slider position into a grid index.
    const qint32 k0 = freq_findK(gridArgument(m_dblMinFreqAdmitted));
    const qint32 pos = hslFreq->value();
    const qint32 grid = freq_findFreq(pos + k0);
    txtFreqVal->setText(platform::localeWhole(grid));
    // The last 15 positions show the exact maximum instead of a grid value: with a slider maximum
    // of 300, positions 286 to 300. The text must be final before the commit below.
    const QString maxText = platform::localeWhole(static_cast<qint64>(std::nearbyint(m_dblMaxFreqAdmitted)));
    // Grid frequencies above 32767 Hz come back negative.
    if (pos > hslFreq->maximum() - 15 || grid < 0)
        txtFreqVal->setText(maxText);
    txtFreqVal_Commit();
}

void frmDspEqualizer::lvwSettings_ItemClick()
{
    const auto filter = selectedFilter();
    if (!filter)
        return;
    ShowFilterControls(filter->IsFilter());
    m_objEqGraph->setIndexCurrentFilter(static_cast<qint16>(selectedRow()));
    showSelectedSetting();
}

void frmDspEqualizer::ToggleRow(int row)
{
    // Rows count from 1 and tree items from 0, so row 3 is item 2. A row below 1 or past the end
    // gives no item and changes nothing.
    QTreeWidgetItem *item = row > 0 ? lvwSettings->topLevelItem(row - 1) : nullptr;
    if (!item)
        return;
    const bool on = !rowChecked(item);
    setRowChecked(item, on);
    paintRow(item, on);
    {
        // Marks the selection change as made by code. The flag gets its former value back at the
        // closing brace, before lvwSettings_ItemClick() is called directly.
        const QScopedValueRollback quiet(m_rowsFromCode, true);
        lvwSettings->setCurrentItem(item);
    }
    if (const auto filter = filterAt(row))
        filter->setEnabled(on);
    lvwSettings_ItemClick();
    item->setToolTip(0, FilterToolTip(row));
    m_blnChangePending = true;
    drawGraph(true);
}
