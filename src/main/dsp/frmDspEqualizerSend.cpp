// The equalizer window's road to the amplifier and its graph refresh: rows
// compared with the network control's stored list and sent field by field,
// the 500 ms sending timer, the delayed close, the 10 ms redraw tick, the
// view switch with its axis labels and the channel gain and polarity.
#include "frmDspEqualizer.h"

#include "Clock.h"
#include "CommonError.h"
#include "DspSlider.h"
#include "EqGraph.h"
#include "LocaleNumber.h"
#include "public/Public.h"
#include "Timer.h"
#include "Ui.h"
#include "ocxTeranox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <cmath>
#include <functional>

namespace {

// A number handed to a setter that takes a 32-bit whole number.
qint32 toLong(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(r);
}

// Numbers that do not compare (not a number) count as equal.
bool differs(double edited, double stored)
{
    return edited < stored || edited > stored;
}

// One compared field of a row: whether the edited value differs from the
// stored one, and the setter call that sends the edited value (band: the band
// number; a crossover row passes its side instead).
struct Field
{
    std::function<bool(const DspSetting &edited, const DspSetting &stored)> changed;
    std::function<void(ocxTeranox &, qint16 id, qint16 ch, qint32 band, const DspSetting &edited)> send;
};

bool highPass(const DspSetting &e)
{
    return e.FilterType() == enFilterType::HIPASS;
}

// In the order they are compared and sent.
const QList<Field> &crossoverFields()
{
    static const QList<Field> fields{
        {[](const DspSetting &e, const DspSetting &s) { return e.Enabled() != s.Enabled(); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32, const DspSetting &e) {
             c.SetDspChXOverActive(id, ch, highPass(e), e.Enabled());
         }},
        {[](const DspSetting &e, const DspSetting &s) { return e.Shape()->ShapeCode() != s.Shape()->ShapeCode(); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32, const DspSetting &e) {
             c.SetDspChXOverAlignment(id, ch, highPass(e), toInt(e.Shape()->ShapeCode()));
         }},
        {[](const DspSetting &e, const DspSetting &s) { return differs(e.Frequency(), s.Frequency()); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32, const DspSetting &e) {
             c.SetDspChXOverFreq(id, ch, highPass(e), toLong(e.Frequency()));
         }},
        {[](const DspSetting &e, const DspSetting &s) { return differs(e.Slope(), s.Slope()); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32, const DspSetting &e) {
             c.SetDspChXOverSlope(id, ch, highPass(e), toLong(e.Slope()));
         }},
    };
    return fields;
}

const QList<Field> &bandFields()
{
    static const QList<Field> fields{
        {[](const DspSetting &e, const DspSetting &s) { return e.Enabled() != s.Enabled(); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32 b, const DspSetting &e) {
             c.SetDspChEqActive(id, ch, b, e.Enabled());
         }},
        {[](const DspSetting &e, const DspSetting &s) { return differs(e.Frequency(), s.Frequency()); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32 b, const DspSetting &e) {
             c.SetDspChEqFreq(id, ch, b, toLong(e.Frequency()));
         }},
        {[](const DspSetting &e, const DspSetting &s) { return differs(e.Gain(), s.Gain()); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32 b, const DspSetting &e) {
             c.SetDspChEqGain(id, ch, b, e.Gain());
         }},
        {[](const DspSetting &e, const DspSetting &s) { return differs(e.QBw(), s.QBw()); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32 b, const DspSetting &e) { c.SetDspChEqQ(id, ch, b, e.QBw()); }},
        {[](const DspSetting &e, const DspSetting &s) { return differs(e.Slope(), s.Slope()); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32 b, const DspSetting &e) {
             c.SetDspChEqSlope(id, ch, b, e.Slope());
         }},
        {[](const DspSetting &e, const DspSetting &s) { return e.EType()->Code() != s.EType()->Code(); },
         [](ocxTeranox &c, qint16 id, qint16 ch, qint32 b, const DspSetting &e) {
             c.SetDspChEqType(id, ch, b, toInt(e.EType()->Code()));
         }},
    };
    return fields;
}

} // namespace

// ---- comparing and sending ---------------------------------------------------------

bool frmDspEqualizer::SendFilterChanges(qint16 row)
{
    ocxTeranox *c = control();
    if (!c)
        return false;
    const QPointer<ocxTeranox> alive(c);
    bool sent = false;
    // Both lists are read again for every field: a send waits for the
    // amplifier, and meanwhile the operator may edit the row, or a refresh
    // may replace the edited list. A channel the control holds no list for,
    // or a row either list lacks, ends the comparison.
    const auto rowPair = [&]() -> std::pair<std::shared_ptr<DspSetting>, std::shared_ptr<DspSetting>> {
        if (!alive)
            return {};
        const auto stored = c->GetDspChannelEqSettings(m_amplifierId, m_channel);
        return {filterAt(row), stored ? stored->Item(row) : nullptr};
    };
    std::shared_ptr<DspSetting> edited;
    std::shared_ptr<DspSetting> stored;
    std::tie(edited, stored) = rowPair();
    if (!edited || !stored)
        return false;
    for (const Field &field : edited->IsFilter() ? crossoverFields() : bandFields()) {
        std::tie(edited, stored) = rowPair();
        if (!edited || !stored)
            break;
        if (field.changed(*edited, *stored)) {
            survive([&] { field.send(*c, m_amplifierId, m_channel, row - 2, *edited); });
            sent = true;
        }
    }
    return sent;
}

void frmDspEqualizer::SendAllFilterChanges()
{
    // The count is read again after every row: a refresh may replace the list.
    for (qint16 row = 1; row <= editedSettings()->Count(); ++row)
        SendFilterChanges(row);
}

void frmDspEqualizer::SendSelectedFilterChanges()
{
    if (const int row = selectedRow(); row > 0)
        SendFilterChanges(static_cast<qint16>(row));
}

// ---- timers --------------------------------------------------------------------------

void frmDspEqualizer::tmrGraph_Timer()
{
    const QPointer<frmDspEqualizer> alive(this);
    tmrGraph->setEnabled(false);
    trapped([this] {
        const quint32 now = platform::GetTickCount();
        if (!(m_blnDragging || m_blnChangePending))
            return;
        if (m_compared && platform::tickElapsed(m_lastCompare, now) <= 1000)
            return;
        // Cleared before the comparison: an edit made while it waits is sent at a later tick.
        m_blnChangePending = false;
        m_compared = true;
        m_lastCompare = now;
        if (m_fullPassed && platform::tickElapsed(m_lastFullPass, now) <= 30000) {
            SendSelectedFilterChanges();
        } else {
            m_fullPassed = true;
            m_lastFullPass = now;
            SendAllFilterChanges();
        }
    });
    // Whatever happened, the timer runs on until the delayed close takes over.
    if (alive && m_closeState == CloseState::Open)
        tmrGraph->setEnabled(true);
}

void frmDspEqualizer::beginDelayedClose()
{
    m_closeState = CloseState::Pending;
    platform::Ui::setBusyCursor(true);
    tmrGraph->setEnabled(false);
    if (m_objTmr)
        m_objTmr->setInterval(-1);
    tmrShutDown->setInterval(500);
    tmrShutDown->setEnabled(true);
}

void frmDspEqualizer::tmrShutDown_Timer()
{
    // One final pass: the timer stops first, so that a send that waits does not run it again.
    if (m_closeState != CloseState::Pending)
        return;
    m_closeState = CloseState::FinalPass;
    tmrShutDown->setEnabled(false);
    const QPointer<frmDspEqualizer> alive(this);
    platform::Ui::setBusyCursor(false);
    trapped([this] { SendAllFilterChanges(); });
    if (!alive)
        return;
    trapped([this] { SaveFormPosition(this, m_amplifierId, m_channel); });
    m_closeState = CloseState::Unloading;
    close();
}

void frmDspEqualizer::startRedrawTick()
{
    m_objTmr = std::make_unique<platform::Timer>();
    connect(m_objTmr.get(), &platform::Timer::timeout, this, &frmDspEqualizer::m_objTmr_ThatTime);
    m_objTmr->setInterval(10);
    m_objTmr->setEnabled(true);
}

void frmDspEqualizer::m_objTmr_ThatTime()
{
    if (!m_blnRedrawPending)
        return;
    drawGraph(false);
    m_blnRedrawPending = false;
}

// ---- drawing -------------------------------------------------------------------------

void frmDspEqualizer::drawGraph(bool blnChanged)
{
    if (m_blnFromCode)
        return;
    try {
        const qint16 stride = m_blnDragging ? 10 : 1;
        m_objEqGraph->setIndexCurrentFilter(static_cast<qint16>(selectedRow()));
        m_objEqGraph->CalcMagnitude(stride, blnChanged);
        m_objEqGraph->setAddChGain(chkAddGain->isChecked());
        m_objEqGraph->drawGraph(stride);
    } catch (const std::exception &) {
    }
}

void frmDspEqualizer::optView_Click()
{
    const bool phase = optView[1]->isChecked();
    m_objEqGraph->setShowPhase(phase);
    if (phase)
        ShowPhaseAxes();
    else
        ShowMagnitudeAxes();
    chkAddGain->setVisible(!phase);
    if (m_objTmr)
        drawGraph(false);
}

void frmDspEqualizer::ShowPhaseAxes()
{
    m_dblYMin = -720;
    m_dblYMax = 720;
    lblYAxis->setText(QStringLiteral("Deg"));
    LabelYAxis();
    LabelXAxis();
}

void frmDspEqualizer::ShowMagnitudeAxes()
{
    m_dblYMin = -24;
    m_dblYMax = 24;
    lblYAxis->setText(QStringLiteral("dB"));
    LabelYAxis();
    LabelXAxis();
}

void frmDspEqualizer::LabelYAxis()
{
    for (int i = 0; i < 9; ++i) {
        const double v = m_dblYMin + i * (m_dblYMax - m_dblYMin) / 8;
        const QString number = platform::localeNumber(v, 'g', 15);
        lblY[i]->setText(v > 0 ? QLocale().positiveSign() + number : number);
    }
}

void frmDspEqualizer::LabelXAxis()
{
    lblXAxis->setText(QStringLiteral("Hz"));
    const char *const texts[12] = {"10", "20", "50", "100", "200", "500", "1K", "2K", "5K", "10K", "20K", "40K"};
    for (int i = 0; i < 12; ++i)
        lblX[i]->setText(platform::localeDigits(QString::fromLatin1(texts[i])));
}

void frmDspEqualizer::UpdateGraphGain(double dblChGain)
{
    m_objEqGraph->setChGain(dblChGain);
    m_blnRedrawPending = true;
}

void frmDspEqualizer::UpdateGraphPolarity(bool blnPositivPolarity)
{
    m_objEqGraph->setChInverted(!blnPositivPolarity);
    m_blnRedrawPending = true;
}
