// The equalizer window's data path between the selected filter and its
// controls: loading the filter into them, storing them back, the row texts,
// the control sets of crossover and band rows, the combo and slope lists, the
// four number boxes and the custom biquad coefficients.
#include "frmDspEqualizer.h"

#include "CommonError.h"
#include "DspSlider.h"
#include "EditorNumbers.h"
#include "EqGraph.h"
#include "LocaleNumber.h"
#include "Freq.h"
#include "MathUtils.h"
#include "public/Public.h"
#include "Tools.h"
#include "Ui.h"

#include <PicToggle.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <cmath>

namespace {

using editornumbers::generalText;
using editornumbers::gridArgument;

// Lets the slope box tell an empty text or a lone sign from a number before ParseLocaleNumber is
// called on it.
bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// What the operator typed, with either decimal point.
bool numberIn(const QLineEdit *box, double *value)
{
    return editornumbers::typedNumber(box->text(), value);
}

// A VB-style conversion of a slope to the whole number of its list entry.
qint32 wholeNumber(double v)
{
    // With the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
    // 4.
    const double r = std::nearbyint(v);
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // also ends in the overflow error instead of an undefined cast.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(r);
}

} // namespace

// ---- loading the selected filter ---------------------------------------------------

void frmDspEqualizer::showSelectedSetting()
{
    // Becomes true only after the last step of the load, so a load that stops halfway is not
    // drawn.
    bool loaded = false;
    {
        // The flag comes back as it was even when the load fails, so a
        // filter that cannot be shown leaves the window working.
        const FromCodeScope fromCode(*this);
        try {
            const auto filter = selectedFilter();
            if (!filter)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            // These limits must be taken over before the frequency slider is set: the slider's
            // zero point and its range, and later the frequency box, are worked out from them.
            m_dblMinFreqAdmitted = filter->MinFreqAdmitted();
            m_dblMaxFreqAdmitted = filter->MaxFreqAdmitted();

            // Starts at the grid index found for the highest admitted frequency and climbs until
            // the grid reaches that frequency. A grid value of 0 or less, or index 32767, ends the
            // climb.
            qint32 top = freq_findK(gridArgument(m_dblMaxFreqAdmitted));
            for (qint32 f = freq_findFreq(top); f > 0 && f < m_dblMaxFreqAdmitted && top < 32767;
                 f = freq_findFreq(top))
                ++top;
            hslFreq->setMaximum(top);
            // The slider counts grid steps from the lowest admitted frequency. If that has index
            // 40 and the filter's frequency has index 45, the slider gets 5; txtFreqVal_Commit
            // adds the same offset back when it reads the slider.
            hslFreq->setValue(freq_findK(gridArgument(filter->Frequency()))
                              - freq_findK(gridArgument(m_dblMinFreqAdmitted)));
            ApplyFreqSlider();

            SelectComboItem(toInt(filter->model()->ModelCode()), cmbModel);
            SelectComboItem(toInt(filter->Shape()->ShapeCode()), cmbShape);
            // The slopes of the filter's own shape, so that its slope shows and
            // the next shape chosen starts from it.
            if (filter->IsFilter())
                if (const int sh = cmbShape->currentIndex(); sh >= 0 && sh < m_arrFilterShapes.size())
                    fillSlopeEntries(*m_arrFilterShapes.at(sh), wholeNumber(filter->Slope()));
            // fillSlopeEntries has already chosen the nearest entry of a crossover's list. This
            // picks the exact slope if it is listed and otherwise leaves that choice alone.
            SelectComboItem(wholeNumber(filter->Slope()), cmbSlope);
            SelectComboItem(toInt(filter->EType()->Code()), cmbType);

            chkEnableFilter->setValue(filter->Enabled());
            UpdateQbSlider();
            hslQb_Changed(true);
            UpdateSlopeSlider();
            UpdateGainSlider();
            hslGain_Changed(true);
            // While this flag is set, StoreControlsToFilter skips the row text and the pending
            // change, so it must not stay set once the filter is loaded.
            m_blnDragging = false;
            ConfigureControlsForType();
            loaded = true;
        } catch (const WindowGone &) {
            // The window no longer exists here, so the exception has to leave the function before
            // the drawing below can touch a member.
            throw;
        } catch (const std::exception &) {
        }
    }
    // Drawn after the scope above has ended, when the from-code flag is back to what it was before
    // the load.
    if (loaded)
        drawGraph(false);
}

// The combo index is -1 while nothing is chosen, so both ends are checked before the table is
// read; callers have to handle the null result.
std::shared_ptr<EqModel> frmDspEqualizer::selectedModel() const
{
    const int m = cmbModel->currentIndex();
    return m >= 0 && m < m_arrEqModels.size() ? m_arrEqModels.at(m) : nullptr;
}

// Places the Q slider from the filter's stored value, on a logarithmic scale between the limits of
// the model chosen in the combo. The model must therefore be selected first, as
// showSelectedSetting does. The slider's maximum is narrowed to 16 bits for the conversion.
void frmDspEqualizer::UpdateQbSlider()
{
    // Each step on its own: a missing filter or model leaves the slider where it is.
    try {
        const auto filter = selectedFilter();
        const auto model = selectedModel();
        if (filter && model)
            hslQb->setValue(static_cast<int>(std::nearbyint(MathUtils::ValueToLogSlider(
                filter->QBw(), model->QBwMin(), model->QBwMax(), static_cast<qint16>(hslQb->maximum())))));
    } catch (const std::exception &) {
    }
    // The slider's handler is called directly, so it also runs when the value set above equals the
    // old one or could not be worked out.
    try {
        hslQb_Changed(false);
    } catch (const std::exception &) {
    }
}

// Unlike the updates of the Q and slope sliders, this one throws when no filter is selected, which
// makes showSelectedSetting give up the load.
void frmDspEqualizer::UpdateGainSlider()
{
    const auto filter = selectedFilter();
    if (!filter)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    // The filter's own value stays as it is; only the slider is held to its range.
    double gain = filter->Gain();
    hslGain->setValue(static_cast<int>(
        std::nearbyint(MathUtils::ValueToSlider(gain, -15, 15, static_cast<qint16>(hslGain->maximum())))));
    hslGain_Changed(false);
}

// Places the shelving slope slider from the filter's slope. The limits 0.25 and 1.25 are the ones
// txtEqSlope_Commit clamps to, so the two have to change together.
void frmDspEqualizer::UpdateSlopeSlider()
{
    try {
        if (const auto filter = selectedFilter()) {
            double slope = filter->Slope();
            const auto steps = static_cast<qint16>(hslEqlSlope->maximum() - hslEqlSlope->minimum());
            hslEqlSlope->setValue(
                static_cast<int>(std::nearbyint(MathUtils::ValueToSlider(slope, 0.25, 1.25, steps))));
        }
    } catch (const std::exception &) {
    }
    try {
        hslEqlSlope_Changed(false);
    } catch (const std::exception &) {
    }
}

// Swaps the control sets: true shows those of a crossover row, false those of a band row. The
// caption test uses isHidden, which reports an explicit hide; isVisible would also be false while
// the window itself is not shown yet.
void frmDspEqualizer::ShowFilterControls(bool blnIsFilter)
{
    for (QWidget *w : std::initializer_list<QWidget *>{label(1), cmbShape, cmbSlope, label(2)})
        w->setVisible(blnIsFilter);
    // The model's caption goes with its list, which HideModel may have taken away.
    if (blnIsFilter)
        label(3)->setVisible(!cmbModel->isHidden());
    for (QWidget *w : std::initializer_list<QWidget *>{label(5), label(7), lblQB, lblGain, hslGain, txtGainVal,
                                                       cmbType, cmdCustom})
        w->setVisible(!blnIsFilter);
    const int t = cmbType->currentIndex();
    // The type decides which pair a band row gets, the Q slider and box or the slope slider and
    // box. Both pairs are hidden on a crossover row, so this has to run again when either the row
    // kind or the type changes.
    const bool slopeType = t >= 0 && t < m_arrEqTypes.size() && m_arrEqTypes.at(t)->TypeSlope();
    hslQb->setVisible(!blnIsFilter && !slopeType);
    txtQBwVal->setVisible(!blnIsFilter && !slopeType);
    hslEqlSlope->setVisible(!blnIsFilter && slopeType);
    txtEqSlope->setVisible(!blnIsFilter && slopeType);
}

void frmDspEqualizer::FillCombos()
{
    const auto fill = [](QComboBox *combo, const auto &entries, auto text, auto code) {
        {
            // Qt makes the first entry added to an empty combo the current one. With signals
            // blocked and the index put back to -1, no handler sees a half-filled list.
            const QSignalBlocker quiet(combo);
            combo->clear();
            for (const auto &e : entries)
                combo->addItem(text(*e), code(*e));
            combo->setCurrentIndex(-1);
        }
        // Going from -1 to 0 is a real change, so the combo reports its selection once, with the
        // list complete. An empty table leaves the combo at -1.
        combo->setCurrentIndex(0);
    };
    fill(cmbModel, m_arrEqModels, [](const EqModel &m) { return m.Description(); },
         [](const EqModel &m) { return toInt(m.ModelCode()); });
    fill(cmbType, m_arrEqTypes, [](const EqType &t) { return t.Description(); },
         [](const EqType &t) { return toInt(t.Code()); });
    fill(cmbShape, m_arrFilterShapes, [](const FilterShape &s) { return s.Description(); },
         [](const FilterShape &s) { return toInt(s.ShapeCode()); });
}

void frmDspEqualizer::FillSlopeList()
{
    const int s = cmbShape->currentIndex();
    if (s < 0 || s >= m_arrFilterShapes.size())
        return;
    // Copying the shared pointer keeps the shape alive while the message box below runs the event
    // loop, during which the table may change.
    const auto shape = m_arrFilterShapes.at(s);
    const bool fir = shape->ShapeCode() == enShapeType::FIR || shape->ShapeCode() == enShapeType::FIR_PLUS;
    // The notice appears only for a choice made with a row selected, not when the window itself
    // sets the shape while loading a filter.
    if (fir && selectedRow() > 0 && !m_blnFromCode) {
        survive([] {
            platform::Ui::msgBox(
                QStringLiteral("When FIR filters are used, the minimum attainable frequency is 400 Hz. \n"
                               "Lower values will be ignored, please check frequency response graph.\n\n"
                               "Latency kept constant to 2000us."),
                platform::MsgButtons::Ok, platform::MsgIcon::Information, QStringLiteral("Information"));
        });
    }
    // The current slope is read after the message box, not before it, so a change made while the
    // box was open counts. Without a current entry, -1 selects the first slope of the new list.
    const int current = cmbSlope->currentIndex();
    fillSlopeEntries(*shape, current >= 0 ? cmbSlope->itemData(current).toInt() : -1);
}

// Rebuilds the slope list and carries the old slope over as closely as the shape allows. With
// entries 12, 18 and 24 and a previous slope of 15, both 12 and 18 are 3 away and 12 is chosen; a
// previous slope of 48 gives 24.
void frmDspEqualizer::fillSlopeEntries(const FilterShape &shape, qint32 previous)
{
    cmbSlope->setEnabled(shape.EnableSlope());
    // A list without slopes (the FIR shapes) keeps its entries.
    if (!cmbSlope->isEnabled())
        return;
    const qint32 first = wholeNumber(shape.MinSlope());
    const qint32 last = wholeNumber(shape.MaxSlope());
    const qint32 step = wholeNumber(shape.SlopeStep());
    int chosen = 0;
    {
        // Signals are blocked during the rebuild because clearing and adding entries move the
        // current index, and a handler reacting to that could store a slope nobody chose.
        const QSignalBlocker quiet(cmbSlope);
        cmbSlope->clear();
        qint32 best = 10000;
        for (qint32 x = first; x <= last; x += step) {
            cmbSlope->addItem(platform::localeWhole(x) + QStringLiteral(" dB\\Oct"), x);
            // Of two entries equally near, the lower one stays chosen.
            if (previous >= 0 && std::abs(x - previous) < best) {
                best = std::abs(x - previous);
                chosen = cmbSlope->count() - 1;
            }
            // A step that is zero or negative after rounding would never get past the last slope,
            // so the list then ends after its first entry.
            if (step <= 0)
                break;
        }
        cmbSlope->setCurrentIndex(-1);
    }
    // The index was -1, so this is reported as a change even when the same position is chosen as
    // before.
    cmbSlope->setCurrentIndex(chosen);
}

// Only the combo loses the FIR shapes; m_arrFilterShapes keeps them. Other methods use the combo
// index directly as a table index, so the FIR shapes have to stand behind all other shapes in the
// table.
void frmDspEqualizer::HideFir()
{
    // The shape table and the combo must be filled before entries can be left out.
    ensureLoaded();
    {
        const FromCodeScope fromCode(*this);
        const QSignalBlocker quiet(cmbShape);
        cmbShape->clear();
        for (const auto &shape : m_arrFilterShapes) {
            if (shape->ShapeCode() == enShapeType::FIR || shape->ShapeCode() == enShapeType::FIR_PLUS)
                continue;
            cmbShape->addItem(shape->Description(), toInt(shape->ShapeCode()));
        }
        cmbShape->setCurrentIndex(0);
    }
    // The rebuild above ran with signals blocked and left the first shape chosen, so the selected
    // filter is loaded again to bring back its own shape and slopes. If its shape is no longer
    // listed, the first one stays.
    showSelectedSetting();
}

// ---- storing the controls ----------------------------------------------------------

void frmDspEqualizer::StoreControlsToFilter()
{
    // Loading a filter changes the controls one after another. Storing in between would write
    // values still showing from the previous filter into the new one.
    if (m_blnFromCode)
        return;
    const int row = selectedRow();
    const auto filter = filterAt(row);
    if (!filter)
        return;
    try {
        double v = 0.0;
        // A gain or Q box without a readable number leaves the filter's value as it is, and the
        // other fields are still stored.
        if (numberIn(txtGainVal, &v))
            filter->setGain(v);
        if (numberIn(txtQBwVal, &v))
            filter->setQBw(v);
        // Without a readable frequency the rest is skipped: model, shape, type and slope stay
        // unchanged and neither a redraw nor a change is flagged, although gain and Q may already
        // have been stored.
        if (!numberIn(txtFreqVal, &v))
            return;
        filter->setFrequency(v);
        if (const int m = cmbModel->currentIndex(); m >= 0 && m < m_arrEqModels.size())
            filter->setModel(m_arrEqModels.at(m));
        if (const int s = cmbShape->currentIndex(); s >= 0 && s < m_arrFilterShapes.size())
            filter->setShape(m_arrFilterShapes.at(s));
        if (const int t = cmbType->currentIndex(); t >= 0 && t < m_arrEqTypes.size())
            filter->setEType(m_arrEqTypes.at(t));
        // One slope field serves both kinds of row: a crossover takes dB per octave from the
        // combo, a band takes the shelving slope from its box.
        if (filter->IsFilter()) {
            if (cmbSlope->currentIndex() >= 0)
                filter->setSlope(cmbSlope->itemData(cmbSlope->currentIndex()).toInt());
        } else if (numberIn(txtEqSlope, &v)) {
            filter->setSlope(v);
        }
        m_blnRedrawPending = true;
        // During a drag only the graph follows. The row text and the change flag wait for a call
        // made after the dragging flag is cleared.
        if (!m_blnDragging) {
            if (QTreeWidgetItem *item = lvwSettings->topLevelItem(row - 1)) {
                item->setText(0, FilterItemText(row));
                item->setToolTip(0, FilterToolTip(row));
            }
            m_blnChangePending = true;
        }
    } catch (const std::exception &) {
    }
}

// ---- row texts ---------------------------------------------------------------------

QString frmDspEqualizer::TypeShortDescription(TypeCode code) const
{
    // A code that is not in the table gives an empty text rather than an error, so callers can
    // join the result into a row text unchecked.
    for (const auto &t : m_arrEqTypes)
        if (t->Code() == code)
            return t->ShortDescription();
    return QString();
}

QString frmDspEqualizer::TypeDescription(TypeCode code) const
{
    for (const auto &t : m_arrEqTypes)
        if (t->Code() == code)
            return t->Description();
    return QString();
}

// Builds the list text of a row, counted from 1. The first two rows are not numbered as bands, so
// row 13 is band 11. Throws when there is no filter for the row.
QString frmDspEqualizer::FilterItemText(qint32 row) const
{
    const auto f = filterAt(row);
    if (!f)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    const QString freq = generalText(f->Frequency());
    if (f->IsFilter())
        return f->Description() + QLatin1Char(' ') + freq + QStringLiteral(" Hz");
    const QString band = platform::localeWhole(row - 2) + QLatin1Char(' ') + TypeShortDescription(f->EType()->Code());
    // A custom band is given by its coefficients, so its text ends before the frequency.
    if (f->EType()->Code() == TypeCode::CUSTOM)
        return band;
    return band + QLatin1Char(' ') + freq + QStringLiteral(" Hz");
}

QString frmDspEqualizer::FilterToolTip(qint32 row) const
{
    const auto f = filterAt(row);
    if (!f)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    if (!f->Enabled())
        return QStringLiteral("Off, double click to enable");
    // A crossover names the type it holds itself, while a band's type is looked up in the window's
    // table and comes out empty when it is not there.
    const QString type = f->IsFilter() ? f->EType()->Description() : TypeDescription(f->EType()->Code());
    return f->Description() + QLatin1Char(' ') + type + QStringLiteral(" freq. ") + generalText(f->Frequency())
           + QStringLiteral(" Hz, On");
}

// ---- custom biquad -----------------------------------------------------------------

bool frmDspEqualizer::GetCustomBiquad(double &a1, double &a2, double &b0, double &b1, double &b2) const
{
    // Reads the coefficients of the selected filter's section 1. On false the five outputs keep
    // what the caller put in them.
    const auto filter = selectedFilter();
    if (!filter || m_blnFromCode)
        return false;
    try {
        const auto section = filter->Filters()->Item(1);
        if (!section)
            return false;
        const QList<float> c = section->GetArray();
        // The array order is a1, a2, b0, b1, b2; SetCustomBiquad writes the same order, so the two
        // have to change together.
        a1 = c.at(0);
        a2 = c.at(1);
        b0 = c.at(2);
        b1 = c.at(3);
        b2 = c.at(4);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void frmDspEqualizer::SetCustomBiquad(double a1, double a2, double b0, double b1, double b2)
{
    // Counterpart of GetCustomBiquad, with a sixth array value of 0. The coefficients are narrowed
    // to float, so 0.1 reads back as about 0.1000000015. This method itself flags neither a redraw
    // nor a change.
    const auto filter = selectedFilter();
    if (!filter || m_blnFromCode)
        return;
    try {
        if (const auto section = filter->Filters()->Item(1))
            section->SetArray({static_cast<float>(a1), static_cast<float>(a2), static_cast<float>(b0),
                               static_cast<float>(b1), static_cast<float>(b2), 0.0f});
    } catch (const std::exception &) {
    }
}

// ---- the number boxes --------------------------------------------------------------

bool frmDspEqualizer::numberBoxKey(QLineEdit *box, QKeyEvent *event)
{
    // Returning true means the key was dealt with here and must not reach the box. Enter commits
    // the text, and the up and down keys step the value and commit it.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitNumberBox(box);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepNumberBox(box, event->key() == Qt::Key_Up);
        return true;
    default:
        break;
    }
    // Editing keys and shortcuts (copy, paste) pass; of the characters only
    // digits, the decimal separators and the signs do, the locale's included.
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier))
        return false;
    const QChar c = text.at(0);
    // Backspace, Tab and Delete arrive as control characters and must get through, or the text
    // could not be edited.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return false;
    return !platform::isNumberCharacter(c);
}

void frmDspEqualizer::stepNumberBox(QLineEdit *box, bool up)
{
    double v = 0.0;
    if (box == txtFreqVal) {
        if (!numberIn(box, &v)) {
            // A box without a number falls back to the lowest admitted frequency, and the step
            // then starts from there.
            box->setText(generalText(m_dblMinFreqAdmitted));
            numberIn(box, &v);
        }
        const qint32 f = gridArgument(v);
        const qint32 lo = gridArgument(m_dblMinFreqAdmitted), hi = gridArgument(m_dblMaxFreqAdmitted);
        const qint32 next = up ? freq_next(f, lo, hi) : freq_prev(f, lo, hi);
        // Zero means there is no grid frequency to step to, so the box stays as it is and nothing
        // is committed.
        if (next == 0)
            return;
        box->setText(platform::localeWhole(next));
    } else {
        // A box without a number steps from the selected filter's value; the
        // shelving slope is read with either decimal point, as its commit reads it.
        const QString text = box->text();
        if (box == txtEqSlope && hasDigit(text)) {
            v = ParseLocaleNumber(text);
        } else if (box == txtEqSlope || !numberIn(box, &v)) {
            const auto filter = selectedFilter();
            if (!filter)
                return;
            v = box == txtGainVal ? filter->Gain() : box == txtQBwVal ? filter->QBw() : filter->Slope();
        }
        // The result is not limited here. Stepping a slope of 1.25 up writes 1.26, which the
        // commit below clamps back to 1.25.
        const double step = box == txtEqSlope ? 0.01 : 0.1;
        box->setText(generalText(v + (up ? step : -step)));
    }
    commitNumberBox(box);
}

// Hands the box to its own commit. Each of the four returns without storing when its text holds no
// number, and the text then stays in the box.
void frmDspEqualizer::commitNumberBox(QLineEdit *box)
{
    if (box == txtFreqVal)
        txtFreqVal_Commit();
    else if (box == txtGainVal)
        txtGainVal_Commit();
    else if (box == txtQBwVal)
        txtQBwVal_Commit();
    else if (box == txtEqSlope)
        txtEqSlope_Commit();
}

void frmDspEqualizer::txtFreqVal_Commit()
{
    double typed = 0.0;
    if (!numberIn(txtFreqVal, &typed))
        return;
    // The grid ends at 16 bits; anything above that ends at the admitted maximum below.
    typed = std::min(typed, 32767.0);
    double v = std::nearbyint(typed);
    if (v < m_dblMinFreqAdmitted)
        v = m_dblMinFreqAdmitted;
    // Finds the index for the rounded value, then moves up while the grid frequency is below what
    // was typed. If 100.4 is typed and the index found stands for 100 Hz, the search still goes on
    // to the next higher frequency.
    qint32 i = freq_findK(gridArgument(v));
    for (qint32 f = freq_findFreq(i); typed > f && f > 0 && i < 32767; f = freq_findFreq(i))
        ++i;
    const qint32 grid = freq_findFreq(i);
    txtFreqVal->setText(platform::localeWhole(grid));
    // Neighbouring grid indices at the low end round to one frequency: a
    // slider already at one of them stays, so that its arrows can step on.
    const qint32 k0 = freq_findK(gridArgument(m_dblMinFreqAdmitted));
    if (freq_findFreq(hslFreq->value() + k0) != grid)
        hslFreq->setValue(freq_findK(grid) - k0);
    // The limit has to be in the text before StoreControlsToFilter runs, because that reads the
    // frequency from this box and not from the slider.
    if (grid > m_dblMaxFreqAdmitted || grid < 0)
        txtFreqVal->setText(platform::localeWhole(static_cast<qint64>(std::nearbyint(m_dblMaxFreqAdmitted))));
    StoreControlsToFilter();
}

void frmDspEqualizer::txtGainVal_Commit()
{
    double v = 0.0;
    if (!numberIn(txtGainVal, &v))
        return;
    // Stored first, since UpdateGainSlider takes the gain from the filter and not from the box; in
    // the other order the slider would be set from the old gain.
    StoreControlsToFilter();
    UpdateGainSlider();
}

void frmDspEqualizer::txtQBwVal_Commit()
{
    double v = 0.0;
    if (!numberIn(txtQBwVal, &v))
        return;
    // The same order as for the gain: UpdateQbSlider reads the filter, so the filter must hold the
    // new value first.
    StoreControlsToFilter();
    UpdateQbSlider();
}

void frmDspEqualizer::txtEqSlope_Commit()
{
    const QString text = txtEqSlope->text();
    if (!hasDigit(text))
        return;
    // Either decimal point, whatever the locale.
    const double v = std::clamp(ParseLocaleNumber(text), 0.25, 1.25);
    txtEqSlope->setText(generalText(v));
    // While the window sets its own controls, the text is only tidied and the filter keeps its
    // slope.
    if (m_blnFromCode)
        return;
    // The slope goes straight into the filter without the other controls, before the slider is
    // placed from the filter's value.
    if (const auto filter = selectedFilter())
        filter->setSlope(v);
    UpdateSlopeSlider();
}
