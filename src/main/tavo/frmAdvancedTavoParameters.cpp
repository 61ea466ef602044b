/*
 * Shows and edits a TAVO channel's DSP limits and its loudspeaker model in one dialog. A table
 * describes the DSP boxes and drives their layout, key filters and ranges, while the loudspeaker
 * boxes belong to an engine that converts between the parameter sets. SetParameters fills the
 * boxes from a channel setting. Confirm goes the other way: safe mode, range checks, conversion,
 * reading all values, and only then the sends. The boxes are looked up by object name throughout,
 * so the names in the table, in SetParameters and in Confirm have to agree.
 */
#include "frmAdvancedTavoParameters.h"

#include "ElettricalLSParams.h"
#include "ElettroMechanicalLSParams.h"
#include "public/Modulo1.h"
#include "MonitorLook.h"
#include "public/Public.h"
#include "SpeakerModel.h"
#include "SpeakerPanel.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiter.h"
#include "TAVOLimiters.h"
#include "TavoCommon.h"
#include "Ui.h"
#include "controls/ctlStatusButton.h"
#include "frmTavoDebug.h"
#include "ocxTeranox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>

#include <LocaleNumber.h>
#include <ProgramLook.h>
#include <Twips.h>

#include <cmath>

using namespace tavoeditors;

namespace {

// One box of a DSP group. The limits are in the unit the box shows, and check holds the box to
// them.
struct FieldDef
{
    const char *name;
    const char *label; // "\n" splits a two-line caption
    const char *initial;
    double min, max;
    // False leaves the box without a key filter, as for the gate boxes; the range check still
    // applies.
    bool numericKeys;
    // A hidden box is filled from the amplifier and checked like the others, but the operator
    // never sees it. Confirm does not send its value, yet one outside its range still stops the
    // confirm.
    bool hidden = false;
};

struct GroupDef
{
    const char *frame;
    const char *caption;
    // Also decides the layout: a group with a checkbox starts its boxes further right and makes
    // them narrower.
    const char *check; // the limiter's enable, or nullptr
    QList<FieldDef> fields;
};

// The position in this list decides where a group stands, five to a column. The names are string
// literals, so the pointers that the ranges and hooks keep to them stay valid for the whole run.
const QList<GroupDef> &groups()
{
    static const QList<GroupDef> g = {
        {"fraCurrentLimiter", "Current limiter", "chkCurrentLimiter",
         {{"txtCurrentLimiterThreshold", "Threshold(A)", "18", 2, 25, true},
          {"txtCurrentLimiterAttackTime", "Time costants (ms)\nAttack \\ Release", "1976.548", 0.1, 30000, true},
          {"txtCurrentLimiterRelease", "", "1976.548", 0.1, 30000, true, true}}},
        {"fraPowerLimiter", "Power limiter", "chkPowerLimiter",
         {{"txtPowerLimiterThreshold", "Threshold(W)", "500", 10, 700, true},
          {"txtPowerLimiterAttack", "Time costants (ms)\nAttack \\ Release", "1976.548", 0.1, 30000, true},
          {"txtPowerLimiterRelease", "", "1976.548", 0.1, 30000, true, true}}},
        {"fraCurrentClamp", "Current clamp", "chkCurrentClamp",
         {{"txtCurrentClampThreshold", "Threshold(A)", "80", 5, 100, true},
          {"txtCurrentClampAttack", "Time costants (us)\nAttack \\ Release", "0.734", 0.1, 30000, true},
          {"txtCurrentClampRelease", "", "0.734", 0.1, 30000, true, true}}},
        {"fraClipLimiter", "Brownout", "chkClipLimiter",
         {{"txtClipLimiterThreshold", "Threshold(V)", "130", 10, 700, true},
          {"txtClipLimiterAttack", "Time costants (us)\nAttack \\ Release", "0.734", 0.1, 30000, true},
          {"txtClipLimiterRelease", "", "0.734", 0.1, 30000, true, true}}},
        {"fraExcursionLimiter", "Excursion limiter", "chkExcursionLimiter",
         {{"txtExcursionThresh", "Threshold(mm)", "70", 0, 30, true},
          {"txtExcursionGain", "Gain (Ohm\\cm)", "10000", 0, 20, true},
          {"txtExcursionRelease", "Time costants (ms)\nRelease", "0.734", 1, 100, true}}},
        {"fraThermalLimiter", "Thermal limiter", "chkThermalLimiter",
         {{"txtThermalThreshold", "Threshold(C°)", "70", 40, 100, true},
          {"txtThermalKGain", "KGain", "10000", 100, 30000, true}}},
        {"fraOverCurrent", "Over current protection", nullptr,
         {{"txtOverCurrentThreshold", "Threshold(A)", "79", 1, 120, true}}},
        {"fraGate", "Gate parameters", nullptr,
         {{"txtGateHoldTime", "Hold time(ms)", "79", 0, 6500, false},
          {"txtGateThreshold", "Threshold(dB)", "79", 0, 255, false},
          {"txtGateAttenuation", "Attenuation (dB)", "79", 0, 255, false}}},
        {"fraEnergySave", "Energy save", nullptr,
         {{"txtEnergySaveThreshold", "Threshold(V)", "50", 0, 200, true},
          {"txtEnergySaveSleepingTime", "Activation time(s)", "30", 0, 3600, true}}},
        {"fraAdvanced", "Advanced parameters", nullptr,
         {{"txtRP", "Virt. Speaker RP(mOhm)", "48", 100, 1000000, true},
          {"txtSafeModeThreshold", "Safe mode Threshold(W)", "48", 10, 100, true}}},
    };
    return g;
}

// Pixels at 96 dpi, turned into twips by px(). Two columns of groups come first, so the
// loudspeaker panel starts at 8 + 2 * 358 = 724.
constexpr double kGroupW = 350, kGroupH = 72, kTop = 30;
const double kSpeakerX = 8 + 2 * (kGroupW + 8);

void paintWhite(QLineEdit *box)
{
    widgets::paintLightBox(box, box->isReadOnly() ? widgets::BoxState::ReadOnly : widgets::BoxState::Editable);
}

// Whether a text that is no number still starts with one that ParseLocaleNumber
// reads (as "5000000000-" or "12(" do); blanks count for nothing there.
bool startsWithNumber(const QString &text)
{
    // An optional sign, then a digit, a separator followed by a digit, or an &H or &O prefix.
    // "-.5x" and "&H1F" match, "x5" and a lone "-" do not.
    static const QRegularExpression lead(QStringLiteral("^[+-]?([.,]?[0-9]|&[HhOo])"));
    QString t = text;
    // Taken out first, so "1 2(" is judged as "12(".
    t.remove(QRegularExpression(QStringLiteral("[ \\t\\n]")));
    return lead.match(t).hasMatch();
}

void paintRed(QLineEdit *box)
{
    widgets::paintLightBox(box, widgets::BoxState::Replaced);
}
} // namespace

frmAdvancedTavoParameters::frmAdvancedTavoParameters()
    : TavoDialog(QStringLiteral("frmAdvancedTavoParameters"), QStringLiteral("Advanced Tavo parameters"))
{
    monitor::caption(this, QStringLiteral("lblDspHeader"), QStringLiteral("DSP Settings Parameters"),
                     px(8, 6, 2 * kGroupW + 8, 18), Qt::AlignCenter)
        ->setProperty("role", QStringLiteral("title"));
    // speakerPanelSize is in twips while px() takes pixels, hence the division by 15.
    monitor::caption(this, QStringLiteral("lblSpeakerHeader"), QStringLiteral("Physical Speaker Parameters"),
                     px(kSpeakerX, 6, speakerPanelSize().width() / 15.0, 18), Qt::AlignCenter)
        ->setProperty("role", QStringLiteral("title"));
    buildDspGroups();
    SpeakerPanelTexts texts;
    texts.mmsDesign = QStringLiteral("459.75");
    texts.lcesCaption = QStringLiteral("LCes(Henry)");
    // The panel has to exist before the two steps below: the engine is built on these boxes and
    // the hooks need both the boxes and the engine.
    m_b = buildSpeakerPanel(this, QPointF(kSpeakerX * 15.0, kTop * 15.0), texts);
    m_engine = std::make_unique<LoudspeakerEngine>(m_b);
    hookSpeakerBoxes();

    const double w = kSpeakerX + speakerPanelSize().width() / 15.0 + 8;
    // Below the five rows of groups: 30 + 5 * 78 + 4 = 424, which makes the whole dialog 484 high.
    const double y = kTop + 5 * (kGroupH + 6) + 4;
    addSafeButton(px(8, y, 0, 0));
    m_btSafe->setBackColor(widgets::oleRgb(64, 68, 76));
    m_lblFwVer = monitor::caption(this, QStringLiteral("lblFwVer"), QStringLiteral("FwVersion"), px(110, y + 4, 300, 18));
    // Stays hidden until SetParameters brings a firmware text.
    m_lblFwVer->hide();
    // Up to the buttons, on two lines: a refusal of the loudspeaker model
    // names the box and why.
    addErrorLabel(px(110, y + 24, w - 8 - 2 * 88 - 36 - 8 - 110, 34), Qt::AlignLeft | Qt::AlignVCenter);
    m_lblError->setWordWrap(true);
    m_cmdDebug = addButton("cmdDebug", QStringLiteral("..."), px(w - 8 - 2 * 88 - 36, y + 18, 28, 26),
                           [this] { cmdDebug_Click(); });
    m_cmdConferma = addButton("cmdConferma", QStringLiteral("Confirm"), px(w - 8 - 2 * 88 + 8, y + 18, 80, 26),
                              [this] { cmdConferma_Click(); });
    m_cmdAnnulla = addButton("cmdAnnulla", QStringLiteral("Cancel"), px(w - 8 - 80, y + 18, 80, 26),
                             [this] { cmdAnnulla_Click(); });
    setFixedSize(twips::toPixels(px(0, 0, w, y + 60).size()));
    monitor::settleFonts(this);
}

// Null when no box has that name. check allows for this; SetParameters and Confirm use the result
// directly.
QLineEdit *frmAdvancedTavoParameters::box(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Turns each table entry into a frame, an optional checkbox and its boxes, and records every box's
// range and hooks on the way. A box added to the table is therefore checked on Enter and on
// leaving, but filling and sending it have to be added by hand in SetParameters and Confirm.
void frmAdvancedTavoParameters::buildDspGroups()
{
    const QList<GroupDef> &all = groups();
    for (int g = 0; g < all.size(); ++g) {
        const GroupDef &def = all[g];
        // Fills the first column from top to bottom, then the second. Group 3 stands at x = 8, y =
        // 30 + 3 * 78 = 264; group 5 starts the second column at x = 366, y = 30.
        const double x = 8 + (g / 5) * (kGroupW + 8), y = kTop + (g % 5) * (kGroupH + 6);
        new monitor::PanelFrame(this, QString::fromLatin1(def.frame), QString::fromLatin1(def.caption),
                                px(x, y, kGroupW, kGroupH));
        if (def.check)
            monitor::checkBox(this, QString::fromLatin1(def.check), QString::fromLatin1(def.caption),
                              px(x + 10, y + 40, 104, 20));
        double fx = def.check ? x + 118 : x + 10;
        // Three cells have to fit into the frame's 350: next to a checkbox 118 + 3 * 76 = 346,
        // without one 10 + 3 * 110 = 340.
        const double cellW = def.check ? 76 : (kGroupW - 20) / 3.0;
        for (const FieldDef &f : def.fields) {
            auto *e = new QLineEdit(QString::fromLatin1(f.initial), this);
            e->setObjectName(QString::fromLatin1(f.name));
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A hidden box takes no cell: fx does not advance, and it gets no caption.
            if (f.hidden) {
                monitor::place(e, px(x, y, 10, 10));
                e->hide();
            } else {
                // The label is named after its box, txtRP giving lblRP. Its text is read as UTF-8
                // because of the degree sign in "Threshold(C°)"; the other strings are plain
                // ASCII.
                QLabel *l = monitor::caption(this, QStringLiteral("lbl") + QString::fromLatin1(f.name).mid(3),
                                             QString::fromUtf8(f.label), px(fx, y + 12, cellW + 30, 28),
                                             Qt::AlignLeft | Qt::AlignBottom);
                l->setWordWrap(true);
                monitor::place(e, px(fx, y + 42, cellW - 8, 20));
                fx += cellW;
            }
            m_ranges.append({f.name, f.min, f.max});
            const char *name = f.name;
            auto run = [this, name] { check(name); };
            // The same check runs on Enter and on leaving the box. A failure here also clears
            // m_valid, which is why Confirm sets it again before its own checks.
            hookBox(e, {f.numericKeys ? std::function<void(qint16 &)>(&FilterNumericKey) : nullptr, run, run, {}});
        }
    }
}

// Ties the loudspeaker boxes together: a change in one parameter set is first copied to the boxes
// that show the same quantity and then converted into the other set. The hooks outlive this
// method; b refers to the member m_b and e to the engine the dialog owns, so both stay valid as
// long as the dialog.
void frmAdvancedTavoParameters::hookSpeakerBoxes()
{
    LoudspeakerEngine *e = m_engine.get();
    SpeakerBoxes &b = m_b;
    const std::function<void(qint16 &)> filter = &LoudspeakerEngine::FilterSpeakerKey;
    // A box converts only when the operator changed it.
    auto onEdit = [e](QLineEdit *box, std::function<void()> run) -> std::function<void()> {
        // An empty action must stay empty. Wrapped in the lambda it would look like a hook that is
        // set, and calling it would throw.
        if (!run)
            return {};
        // Without this test, merely tabbing through a box would run the conversion and recalculate
        // figures nobody touched.
        return [e, box, run] {
            if (e->edited(box))
                run();
        };
    };
    auto hook = [&](QLineEdit *box, std::function<void(qint16 &)> f, std::function<void()> enter,
                    std::function<void()> leave) { hookBox(box, {f, onEdit(box, enter), onEdit(box, leave), {}}); };
    auto both = [&](QLineEdit *box, std::function<void()> run) { hook(box, filter, run, run); };
    auto toEm = [e] { e->ThieleSmallToElectroMechanical(); };
    auto toTs = [e] { e->ElectroMechanicalToThieleSmall(); };
    // Both Q boxes apply the Qts rule before converting, so the conversion starts from a settled
    // set.
    for (QLineEdit *q : {b.txtTSQEs, b.txtTSQms})
        both(q, [e] { e->QtsRule(); e->ThieleSmallToElectroMechanical(); });
    // Only filters keys: neither Enter nor leaving this box starts a conversion.
    hookBox(b.txtTSQts, {filter, {}, {}, {}});
    both(b.txtTSFS, toEm);
    both(b.txtTSVAS, toEm);
    // The surface is shown in both sets, so it is copied across before the conversion reads the
    // boxes.
    both(b.txtTSSd, [&b, e] { e->copy(b.txtTSSd, b.txtEMSd); e->ThieleSmallToElectroMechanical(); });
    both(b.txtTSRe, [this, &b, e] {
        check("txtEMRe");
        // Re stands in three boxes. The other two get the new value before the conversion runs, so
        // that it does not work with two different resistances.
        e->copy(b.txtTSRe, b.txtEMRe);
        e->copy(b.txtTSRe, b.txtERe);
        e->ThieleSmallToElectroMechanical();
    });
    for (QLineEdit *em : {b.txtEMCms, b.txtEMRms, b.txtEMBl, b.txtEMMms})
        both(em, toTs);
    hook(b.txtEMSd, filter, [&b, e] { e->copy(b.txtEMSd, b.txtTSSd); e->ElectroMechanicalToThieleSmall(); }, toTs);
    both(b.txtEMRe, [this, &b, e] {
        check("txtEMRe");
        e->copy(b.txtEMRe, b.txtTSRe);
        e->copy(b.txtTSRe, b.txtERe);
        e->ElectroMechanicalToThieleSmall();
    });
    hookBox(b.txtERe, {{}, [this, &b, e] {
                           check("txtEMRe");
                           e->copy(b.txtERe, b.txtEMRe);
                           e->copy(b.txtERe, b.txtTSRe);
                       },
                       {}, {}});
    hook(b.txtLSSoundSpeed, filter, [this, e] { e->ElectroMechanicalToThieleSmall(); check("txtLSSoundSpeed"); },
         [this] { check("txtLSSoundSpeed"); });
    hookBox(b.txtLSROMedium, {{}, {}, [this] { check("txtLSROMedium"); }, {}});
    // These boxes come from the loudspeaker panel and not from the table, so their ranges are
    // added here; without an entry check would accept any content.
    m_ranges.append({"txtEMRe", 0.2, 50});
    m_ranges.append({"txtLSSoundSpeed", 250, 500});
    m_ranges.append({"txtLSROMedium", 0.5, 2});
}

// Finds the range by comparing the text of the name, checks the box against it and combines the
// result into m_valid. That flag only ever falls here, so after a series of calls it tells whether
// all of them passed. A name without a range counts as valid, so a new name must match its entry
// exactly.
bool frmAdvancedTavoParameters::check(const char *name)
{
    for (const Range &r : m_ranges) {
        if (qstrcmp(r.name, name) == 0) {
            QLineEdit *b = box(name);
            bool ok = true;
            const double v = b ? ParseLocaleNumber(b->text()) : 0;
            // Only for texts that are no number as a whole but begin with one outside the range.
            // In txtRP (100 to 1000000) "5000000000-" is replaced by 1000000, marked red and
            // reported as failed. "500-" has a leading number within the range and goes to
            // ValidateRange like any other text.
            if (b && !platform::isNumeric(b->text()) && startsWithNumber(b->text()) && (v > r.max || v < r.min)) {
                // Confirm sends the leading number of such a text, so it is
                // held to the range as that number: "5000000000-" gets the
                // maximum as 5000000000 would, and never goes out wrapped.
                b->setText(plainText(v > r.max ? r.max : r.min));
                paintRed(b);
                ok = false;
            } else {
                ok = ValidateRange(b, r.max, r.min);
            }
            // Combined instead of assigned, so a later good box cannot hide an earlier bad one.
            m_valid = m_valid && ok;
            return ok;
        }
    }
    return true;
}

// The dialog object is reused, so marks, error text and firmware label from the last opening are
// cleared. The debug button follows the setting as it is at this opening.
void frmAdvancedTavoParameters::onLoad()
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        paintWhite(e);
    m_lblError->hide();
    m_lblFwVer->hide();
    m_cmdDebug->setVisible(debugEnabled());
}

// Writes a channel setting into all the boxes, replacing whatever has been typed there. It is also
// called for status changes while the dialog is open.
void frmAdvancedTavoParameters::SetParameters(const TAVOChannelSetting &s, const QString &firmware)
{
    // Has to come first: onLoad hides the firmware label and repaints the boxes, and if it ran
    // only when the dialog is shown, it would undo what is set below.
    ensureLoaded();
    auto set = [this](const char *name, const QString &text) { box(name)->setText(text); };
    auto tick = [this](const char *name, bool on) { findChild<QCheckBox *>(QString::fromLatin1(name))->setChecked(on); };
    set("txtEnergySaveThreshold", plainText(s.EnergySaveThreshold()));
    set("txtEnergySaveSleepingTime", platform::localeWhole(s.EnergySaveSleepingTimes()));
    set("txtOverCurrentThreshold", platform::localeWhole(s.OverCurrentProtection()));
    const TAVOLimiters &l = *s.TAVOLimiter();
    tick("chkThermalLimiter", l.ThermalLimiter()->Enable());
    set("txtThermalThreshold", plainSingle(l.ThermalLimiter()->Threshold()));
    set("txtThermalKGain", plainSingle(l.ThermalLimiter()->GainFactor()));
    struct Four
    {
        std::shared_ptr<TAVOLimiter> limiter;
        const char *check, *threshold, *attack, *release;
    };
    // These four limiters have the same three values and an enable, so one loop fills them; the
    // thermal and excursion limiters differ and are handled separately.
    const Four four[] = {
        {l.ClipLimiter(), "chkClipLimiter", "txtClipLimiterThreshold", "txtClipLimiterAttack", "txtClipLimiterRelease"},
        {l.CurrentClamp(), "chkCurrentClamp", "txtCurrentClampThreshold", "txtCurrentClampAttack", "txtCurrentClampRelease"},
        {l.PowerLimiter(), "chkPowerLimiter", "txtPowerLimiterThreshold", "txtPowerLimiterAttack", "txtPowerLimiterRelease"},
        {l.CurrentLimiter(), "chkCurrentLimiter", "txtCurrentLimiterThreshold", "txtCurrentLimiterAttackTime",
         "txtCurrentLimiterRelease"}};
    for (const Four &f : four) {
        tick(f.check, f.limiter->Enable());
        set(f.threshold, plainSingle(f.limiter->Threshold()));
        set(f.attack, plainSingle(f.limiter->AttackTime()));
        set(f.release, plainSingle(f.limiter->DecayTime()));
    }
    // The excursion gain is held a thousand times larger than it is shown: 10000 appears as 10,
    // and Confirm multiplies by 1000 again. Change both places together.
    const TAVOLimiter &ex = *l.SpareLimiter1();
    tick("chkExcursionLimiter", ex.Enable());
    set("txtExcursionThresh", plainSingle(ex.Threshold()));
    set("txtExcursionGain", plainSingle(ex.GainFactor() / 1000.0f));
    set("txtExcursionRelease", plainSingle(ex.DecayTime()));
    const SpeakerModel &p = *s.PhysicalSpeakerMode();
    const SpeakerBoxes &b = m_b;
    LoudspeakerEngine &e = *m_engine;
    // Each single as the shortest decimal that is that single.
    auto held = [](float v) { return singleValue(v); };
    // show hands the value to the engine along with the box, and Confirm later takes it from there
    // if the operator leaves the box alone. Sd and Re go to every box that displays them.
    e.show(b.txtEMCms, held(p.ElettroMechanical()->Cms()));
    e.show(b.txtEMBl, held(p.ElettroMechanical()->Bl()));
    e.show(b.txtEMRms, held(p.ElettroMechanical()->Rms()));
    e.show(b.txtEMMms, held(p.ElettroMechanical()->Mms()));
    e.show(b.txtEMSd, held(p.Sd()));
    e.show(b.txtEMRe, held(p.Re()));
    e.show(b.txtTSSd, held(p.Sd()));
    e.show(b.txtTSRe, held(p.Re()));
    e.show(b.txtECMES, held(p.Elettrical()->Cmes()));
    e.show(b.txtELCes, held(p.Elettrical()->Lces()));
    e.show(b.txtERes, held(p.Elettrical()->Res()));
    e.show(b.txtERe, held(p.Re()));
    e.show(b.txtLSSoundSpeed, held(p.SoundSpeed()));
    e.show(b.txtLSROMedium, held(p.RoMediumDensity()));
    set("txtSafeModeThreshold", plainSingle(s.SafeModeThreshold()));
    set("txtRP", plainSingle(s.Rp()));
    set("txtGateAttenuation", platform::localeWhole(s.GateAttenuation()));
    set("txtGateThreshold", platform::localeWhole(s.GateThreshold()));
    set("txtGateHoldTime", platform::localeWhole(s.GateHoldTime()));
    m_btSafe->setStatus(s.SafeMode());
    // Comes after all the boxes above are filled, because the conversion starts from the
    // electro-mechanical values.
    m_engine->ElectroMechanicalToThieleSmall(false);
    // An empty text leaves the label as it was, so an update without firmware information does not
    // blank it.
    if (!firmware.isEmpty()) {
        m_lblFwVer->setText(platform::captionInLocaleDigits(firmware));
        m_lblFwVer->show();
    }
}

void frmAdvancedTavoParameters::cmdDebug_Click()
{
    // Read afresh from the amplifier, not from the boxes, which may hold unsent edits. Without a
    // setting the window still opens, but is not filled.
    const std::shared_ptr<TAVOChannelSetting> setting = readChannelSetting(AmplifierId());
    QPointer<frmTavoDebug> d = new frmTavoDebug(host().mainWindow);
    d->setWindowFlag(Qt::Window);
    d->setAmplifierId(AmplifierId());
    d->setChannel(Channel());
    d->show();
    // Showing can run other code, so the pointer is tested again before the window is used.
    if (d && setting)
        d->SetParameters(*setting);
}

void frmAdvancedTavoParameters::cmdAnnulla_Click()
{
    close();
}

// Sends the dialog's values in strict order: safe mode, checks, conversion, reading, sending. Each
// step before the sends can end the confirm with no value sent. A refusal or an error leaves the
// dialog open; it closes only after the send loop has run to its end.
void frmAdvancedTavoParameters::cmdConferma_Click()
{
    QPointer<frmAdvancedTavoParameters> self(this);
    bool sent = false;
    {
        // Scoped to the inner block, so the window is enabled again before close() at the end.
        BusyWindow busy(this);
        try {
            const qint16 id = AmplifierId(), ch = Channel();
            const bool safe = requestSafeMode(id, ch, true);
            // The request may have waited while the dialog was deleted, and no member may be
            // touched then. Leaving is fine for BusyWindow, which holds its own QPointer.
            if (!self)
                return;
            if (!safe) {
                platform::Ui::msgBox(SafeModeRefused);
                return;
            }
            // Earlier checks on leaving a box may have cleared the flag, so it starts anew. A text
            // that check replaced by its limit stops this confirm; at the next one the box holds a
            // number within the range.
            m_valid = true;
            // The results are collected in m_valid and the loop does not stop at the first
            // failure, so the operator sees all the wrong boxes at once.
            for (const char *name :
                 {"txtCurrentLimiterAttackTime", "txtCurrentLimiterRelease", "txtCurrentLimiterThreshold",
                  "txtPowerLimiterAttack", "txtPowerLimiterRelease", "txtPowerLimiterThreshold", "txtCurrentClampAttack",
                  "txtCurrentClampRelease", "txtCurrentClampThreshold", "txtClipLimiterAttack", "txtClipLimiterRelease",
                  "txtClipLimiterThreshold", "txtThermalThreshold", "txtThermalKGain", "txtOverCurrentThreshold",
                  "txtEnergySaveThreshold", "txtEnergySaveSleepingTime"})
                check(name);
            // Runs before the refusal test and before any value is read, so the figures tested are
            // the ones that are sent.
            m_engine->ThieleSmallToElectroMechanical();
            for (const char *name : {"txtRP", "txtSafeModeThreshold", "txtExcursionThresh", "txtExcursionRelease",
                                     "txtExcursionGain", "txtGateAttenuation", "txtGateHoldTime", "txtGateThreshold"})
                check(name);
            const SpeakerBoxes &b = m_b;
            // A model with a figure the conversion could not give, or a value
            // that would not reach the amplifier as shown, is never sent.
            const SpeakerOutcome problem =
                m_engine->refusal({b.txtECMES, b.txtELCes, b.txtERes, b.txtEMCms, b.txtEMBl, b.txtEMMms, b.txtEMRms,
                                   b.txtEMSd, b.txtERe, b.txtLSSoundSpeed, b.txtLSROMedium, b.txtLSEff, b.txtLSSPL});
            // ValidateSpeakerFields is asked last, and only when the ranges and the engine raised
            // no objection. The buttons are not yet disabled at this point, so returning needs no
            // clean-up.
            if (!m_valid || problem || !ValidateSpeakerFields(b.txtECMES, b.txtERe, b.txtERes, b.txtELCes)) {
                m_lblError->setText(problem ? invalidParameters(problem->why) : InvalidParameters);
                m_lblError->show();
                return;
            }
            m_cmdConferma->setEnabled(false);
            m_cmdAnnulla->setEnabled(false);
            m_lblError->hide();
            // The loudspeaker boxes hold their values at full precision.
            auto num = [this](const char *name) {
                QLineEdit *x = box(name);
                // An edited box counts by its text, any other by the value the engine holds for
                // it, since the displayed text can have fewer digits.
                return m_engine->edited(x) ? ParseLocaleNumber(x->text()) : m_engine->value(x);
            };
            auto ticked = [this](const char *name) {
                return findChild<QCheckBox *>(QString::fromLatin1(name))->isChecked();
            };
            // Every value is read before the first send: the sends wait, and the
            // window's boxes may change meanwhile.
            using T = TAVOLimitersType;
            using Call = std::function<void(ocxTeranox &)>;
            // This and the helpers below only build a call for later. They capture by value, so a
            // call needs neither the boxes nor the dialog when it runs.
            auto enable = [id, ch](T t, bool v) -> Call { return [=](ocxTeranox &c) { c.SetTavoChLimiterEnable(id, ch, t, v); }; };
            // The whole numbers are made here, before the first send: one
            // beyond 32 bits stops the confirm with nothing sent.
            auto thresh = [id, ch](T t, double v) -> Call {
                return [=, w = wholeLong(v)](ocxTeranox &c) { c.SetTavoChLimiterThreshold(id, ch, t, w); };
            };
            auto attack = [id, ch](T t, double v) -> Call {
                // The capture w is calculated when attack() is called, while the list is being
                // built, and not when the call is sent. A time of 1976.548 goes out as 1977.
                return [=, w = wholeLong(v)](ocxTeranox &c) { c.SetTavoChLimiterAttackTime(id, ch, t, w); };
            };
            auto gain = [id, ch](T t, double v) -> Call {
                return [=, w = wholeLong(v)](ocxTeranox &c) { c.SetTavoChLimiterGainFactor(id, ch, t, w); };
            };
            auto decay = [id, ch](T t, double v) -> Call {
                return [=, w = wholeLong(v)](ocxTeranox &c) { c.SetTavoChLimiterDecayTime(id, ch, t, w); };
            };
            // For setters that take a double: the value goes out unrounded, unlike those that pass
            // through wholeLong.
            auto value = [id, ch](bool (ocxTeranox::*m)(qint16, qint16, double), double v) -> Call {
                return [=](ocxTeranox &c) { (c.*m)(id, ch, v); };
            };
            // The sends follow the order of this list. For the excursion limiter the gain is
            // multiplied by 1000 before rounding, so 12.5 goes out as 12500.
            const QList<Call> calls = {
                enable(T::CurrentLimiter, ticked("chkCurrentLimiter")),
                thresh(T::CurrentLimiter, num("txtCurrentLimiterThreshold")),
                attack(T::CurrentLimiter, num("txtCurrentLimiterAttackTime")),
                enable(T::PowerLimiter, ticked("chkPowerLimiter")),
                thresh(T::PowerLimiter, num("txtPowerLimiterThreshold")),
                attack(T::PowerLimiter, num("txtPowerLimiterAttack")),
                enable(T::CurrentClamp, ticked("chkCurrentClamp")),
                thresh(T::CurrentClamp, num("txtCurrentClampThreshold")),
                attack(T::CurrentClamp, num("txtCurrentClampAttack")),
                enable(T::ClipLimiter, ticked("chkClipLimiter")),
                thresh(T::ClipLimiter, num("txtClipLimiterThreshold")),
                attack(T::ClipLimiter, num("txtClipLimiterAttack")),
                enable(T::ThermalLimiter, ticked("chkThermalLimiter")),
                thresh(T::ThermalLimiter, num("txtThermalThreshold")),
                gain(T::ThermalLimiter, num("txtThermalKGain")),
                enable(T::Spare1, ticked("chkExcursionLimiter")),
                thresh(T::Spare1, num("txtExcursionThresh")),
                gain(T::Spare1, num("txtExcursionGain") * 1000),
                decay(T::Spare1, num("txtExcursionRelease")),
                value(&ocxTeranox::SetTAVOChOverCurrentProtection, num("txtOverCurrentThreshold")),
                value(&ocxTeranox::SetTAVOChEnergySaveThreshold, num("txtEnergySaveThreshold")),
                value(&ocxTeranox::SetTAVOChEnergySaveSleepingTimes, num("txtEnergySaveSleepingTime")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeECMES, num("txtECMES")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeELCES, num("txtELCes")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeERe, num("txtERes")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeEMCMS, num("txtEMCms")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeEMBl, num("txtEMBl")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeEMMMS, num("txtEMMms")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeEMRms, num("txtEMRms")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeSD, num("txtEMSd")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeRe, num("txtERe")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeSoundSpeed, num("txtLSSoundSpeed")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeRoMedium, num("txtLSROMedium")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeReEff, num("txtLSEff")),
                value(&ocxTeranox::SetTAVOChPhysicalSpeakModeSPL, num("txtLSSPL")),
                [=, v = wholeLong(num("txtSafeModeThreshold"))](ocxTeranox &c) { c.SetTAVOChSafeModeThreshold(id, ch, v); },
                [=, v = wholeLong(num("txtRP"))](ocxTeranox &c) { c.SetTAVOChRP(id, ch, v); },
                [=, v = num("txtGateAttenuation")](ocxTeranox &c) { c.SetTAVOChGateAttenuation(id, ch, v); },
                [=, v = num("txtGateHoldTime")](ocxTeranox &c) { c.SetTAVOChGateHoldTime(id, ch, v); },
                [=, v = num("txtGateThreshold")](ocxTeranox &c) { c.SetTAVOChGateThreshold(id, ch, v); },
            };
            for (const Call &call : calls) {
                // Looked up for every call, because a send can wait and the control may be gone
                // afterwards; the remaining calls are then skipped.
                QPointer<ocxTeranox> control = host().control;
                if (control)
                    call(*control);
            }
            // Says that the loop reached its end; the setters' answers are not examined.
            sent = true;
        } catch (const std::exception &) {
            // The sends made so far keep their effect; the window stays open.
        }
        // Reached after success and after an exception alike. The dialog may have been deleted
        // during the sends, so its buttons are touched only while it exists.
        if (self) {
            m_cmdConferma->setEnabled(true);
            m_cmdAnnulla->setEnabled(true);
        }
    }
    if (self && sent)
        close();
}
