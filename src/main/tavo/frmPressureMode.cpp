/*
 * Builds the dialog for a channel's pressure model, fills it from a setting and sends the edited
 * values back to the channel. SetParameters writes the same five values into the boxes and into
 * the float members; Apply checks the boxes, reads them into those members again and sends from
 * local copies. m_fields drives both the check of a single box and the full check in Apply, while
 * the slope stands apart with its own key filter and a plain number test. Ok runs the Apply code
 * through applyAndClose, and m_confirmed records whether an Apply went through.
 */
#include "frmPressureMode.h"

#include "ImpedanceControl.h"
#include "LocaleNumber.h"
#include "public/Modulo1.h"
#include "MonitorLook.h"
#include <ProgramLook.h>
#include "PressureControl.h"
#include "PressureModel.h"
#include "public/Public.h"
#include "TAVOChannelSetting.h"
#include "TavoCommon.h"
#include "Ui.h"
#include "controls/ctlStatusButton.h"
#include "ocxTeranox.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <Twips.h>

using namespace tavoeditors;

namespace {

// The slope is chosen from its list: typed characters pass the edit-key filter only.
class SlopeKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Arrow and modifier keys carry no text, so they pass unfiltered and the box stays
        // navigable.
        if (text.isEmpty())
            return false;
        // The mask clears the top bit so that the code is never negative as a qint16; 'A' stays
        // 65.
        qint16 code = static_cast<qint16>(text.at(0).unicode() & 0x7FFF);
        // The filter takes the code by reference. A code of 0 afterwards means a refused key, and
        // returning true then keeps the event from the line edit.
        FilterEditKey(code);
        return code == 0;
    }
};

void paintBox(QLineEdit *box, bool invalid)
{
    widgets::paintLightBox(box, invalid ? widgets::BoxState::Replaced : widgets::BoxState::Editable);
}
} // namespace

frmPressureMode::frmPressureMode()
    : TavoDialog(QStringLiteral("frmPressureMode"), QStringLiteral("Pressure model parameters"))
{
    auto row = [this](const char *name, const QString &caption, const QString &unit, const QString &design, double y) {
        // The label takes the box's name with its three-letter prefix replaced: txtICBandwidth
        // gets lblICBandwidth.
        monitor::caption(this, QStringLiteral("lbl") + QString::fromLatin1(name).mid(3), caption, px(20, y, 90, 20));
        auto *e = new QLineEdit(design, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        monitor::place(e, px(112, y, 90, 20));
        monitor::caption(this, QStringLiteral("lblUnit"), unit, px(208, y, 44, 20));
        return e;
    };
    new monitor::PanelFrame(this, QStringLiteral("fraImpedance"), QStringLiteral("Impedance control"), px(8, 8, 252, 82));
    m_txtICBandwidth = row("txtICBandwidth", QStringLiteral("Bandwidth"), QStringLiteral("Hz"), QStringLiteral("1000"), 30);
    m_txtICAddedRE = row("txtICAddedRE", QStringLiteral("Added Re"), QStringLiteral("ohm"), QStringLiteral("6.5"), 58);
    new monitor::PanelFrame(this, QStringLiteral("fraPressure"), QStringLiteral("Pressure control"), px(8, 98, 252, 110));
    m_txtPCBandwidth = row("txtPCBandwidth", QStringLiteral("Bandwidth"), QStringLiteral("Hz"), QStringLiteral("300"), 120);
    monitor::caption(this, QStringLiteral("lblPCSlope"), QStringLiteral("Slope"), px(20, 148, 90, 20));
    m_cmbPCSlope = new QComboBox(this);
    m_cmbPCSlope->setObjectName(QStringLiteral("cmbPCSlope"));
    m_cmbPCSlope->setEditable(true);
    m_cmbPCSlope->setInsertPolicy(QComboBox::NoInsert);
    m_cmbPCSlope->addItem(QStringLiteral("6"));
    // Keys typed into an editable combo box go to its inner line edit, so the filter sits there.
    // The combo box is the filter's parent and deletes it.
    m_cmbPCSlope->lineEdit()->installEventFilter(new SlopeKeys(m_cmbPCSlope));
    monitor::place(m_cmbPCSlope, px(112, 148, 90, 20));
    monitor::caption(this, QStringLiteral("lblUnit"), QStringLiteral("Fc"), px(208, 148, 44, 20));
    m_txtPCGain = row("txtPCGain", QStringLiteral("Gain"), QStringLiteral("dB"), QStringLiteral("+8"), 176);
    // The maximum comes before the minimum, as in Field: the gain runs from -100 to 20, both
    // bandwidths from 10 to 2000. The boxes must exist before this list is filled, because it
    // copies their pointers.
    m_fields = {{m_txtICAddedRE, 10, -10}, {m_txtICBandwidth, 2000, 10}, {m_txtPCBandwidth, 2000, 10}, {m_txtPCGain, 20, -100}};
    for (const Field &f : m_fields) {
        // The handlers outlive the loop, so they capture this copy of the pointer and not the
        // loop's reference.
        QLineEdit *box = f.box;
        hookBox(box, {&FilterNumericKey, [this, box] { checkBox(box); }, [this, box] { checkBox(box); }, {}});
    }

    addSafeButton(px(8, 216, 0, 0));
    addButton("cmdConferma", QStringLiteral("Ok"), px(268, 16, 80, 26), [this] { cmdConferma_Click(); });
    addButton("cmdApply", QStringLiteral("Apply"), px(268, 50, 80, 26), [this] { cmdApply_Click(); });
    addButton("cmdAnnulla", QStringLiteral("Cancel"), px(268, 84, 80, 26), [this] { cmdAnnulla_Click(); });
    addErrorLabel(px(8, 274, 340, 18), Qt::AlignCenter);
    setFixedSize(twips::toPixels(px(0, 0, 356, 298).size()));
    monitor::settleFonts(this);
}

void frmPressureMode::checkBox(QLineEdit *box)
{
    // The limits are found by the box's pointer; a box that is not in m_fields is left untouched.
    for (const Field &f : m_fields) {
        if (f.box != box)
            continue;
        // A number is rewritten from its parsed value before the range check. Text that is no
        // number stays as typed here, and Apply tests for it again after this check.
        if (platform::isNumeric(box->text()))
            box->setText(plainText(ParseLocaleNumber(box->text())));
        ValidateRange(box, f.max, f.min);
    }
}

void frmPressureMode::SetParameters(const TAVOChannelSetting &setting)
{
    ensureLoaded();
    // The setting must carry a pressure model with both of its controls, since the pointers are
    // followed directly.
    const PressureModel &m = *setting.PressureMode();
    m_txtPCBandwidth->setText(plainSingle(m.PressureCtrl()->Bandwidth()));
    m_txtPCGain->setText(plainSingle(m.PressureCtrl()->FeedBackGain()));
    m_txtICAddedRE->setText(plainSingle(m.ImpedanceCtrl()->AddedRE()));
    m_txtICBandwidth->setText(plainSingle(m.ImpedanceCtrl()->Bandwidth()));
    m_cmbPCSlope->setEditText(plainSingle(m.PressureCtrl()->Slope()));
    // The members take the model's values too, so the accessors agree with the boxes until Apply
    // reads them again.
    m_icAddedRe = m.ImpedanceCtrl()->AddedRE();
    m_icBandwidth = m.ImpedanceCtrl()->Bandwidth();
    m_pcBandwidth = m.PressureCtrl()->Bandwidth();
    m_pcSlope = m.PressureCtrl()->Slope();
    m_pcGain = m.PressureCtrl()->FeedBackGain();
    m_btSafe->setStatus(setting.SafeMode());
}

void frmPressureMode::onLoad()
{
    m_cmbPCSlope->setEnabled(true);
    m_txtPCGain->setEnabled(true);
    m_lblError->hide();
}

void frmPressureMode::cmdApply_Click()
{
    guardedApply([&] {
        // The range check runs before any box is read, so the values taken below are the ones the
        // boxes show after correction.
        for (const Field &f : m_fields)
            checkBox(f.box);
        // A box without a number would go out as 0: it is marked and nothing is sent.
        bool numeric = true;
        for (const Field &f : m_fields) {
            if (!platform::isNumeric(f.box->text())) {
                paintBox(f.box, true);
                numeric = false;
            }
        }
        // The slope has no entry in m_fields: it is not held to a range, but text that is no
        // number stops the send like any other box.
        if (!platform::isNumeric(m_cmbPCSlope->currentText()))
            numeric = false;
        m_lblError->setVisible(!numeric);
        if (!numeric) {
            // Clears what an earlier successful Apply may have left, so a refused one does not
            // count as confirmed.
            m_confirmed = false;
            return;
        }
        // Values are kept as singles and widened again for sending, so a typed 0.1 goes out as
        // about 0.1000000015, while 6.5 is exact.
        m_icAddedRe = static_cast<float>(ParseLocaleNumber(m_txtICAddedRE->text()));
        m_icBandwidth = static_cast<float>(ParseLocaleNumber(m_txtICBandwidth->text()));
        m_pcBandwidth = static_cast<float>(ParseLocaleNumber(m_txtPCBandwidth->text()));
        m_pcSlope = static_cast<float>(ParseLocaleNumber(m_cmbPCSlope->currentText()));
        m_pcGain = static_cast<float>(ParseLocaleNumber(m_txtPCGain->text()));
        const qint16 id = AmplifierId(), ch = Channel();
        // When this declines, nothing is sent and the TAVO window keeps its figures.
        if (!safeModeForSend())
            return;
        // The sends wait, and the dialog may be destroyed meanwhile: the values
        // are copied out first, and the dialog is looked at again only if it is there.
        QPointer<frmPressureMode> self(this);
        const double addedRe = m_icAddedRe, icBandwidth = m_icBandwidth, pcBandwidth = m_pcBandwidth,
                     gain = m_pcGain, slope = m_pcSlope;
        // Each setter is paired with its value, so a new parameter needs its own pair here as well
        // as a place in the update call below.
        sendValues(id, ch,
                   {{&ocxTeranox::SetTAVOChPressModeImpAddedRe, addedRe},
                    {&ocxTeranox::SetTAVOChPressModeImpBw, icBandwidth},
                    {&ocxTeranox::SetTAVOChPressModePressBw, pcBandwidth},
                    {&ocxTeranox::SetTAVOChPressModePressGain, gain},
                    {&ocxTeranox::SetTAVOChPressModePressSlope, slope}});
        QWidget *tavo = nullptr;
        // The window is looked up after the sends, since it may have closed while they waited. The
        // method is called by name, so the argument count and the double types must match its
        // declaration; a mismatch shows only at run time.
        if (FindOpenForm(QStringLiteral("frmAmpTAVO"), id, ch, tavo) && tavo)
            QMetaObject::invokeMethod(tavo, "UpdatePressureMode", Q_ARG(double, addedRe), Q_ARG(double, icBandwidth),
                                      Q_ARG(double, pcBandwidth), Q_ARG(double, gain), Q_ARG(double, slope));
        if (self)
            m_confirmed = true;
    });
}

void frmPressureMode::cmdConferma_Click()
{
    applyAndClose([this] { cmdApply_Click(); });
}

void frmPressureMode::cmdAnnulla_Click()
{
    cancel();
}
