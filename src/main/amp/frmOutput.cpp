/*
 * Builds the damping dialog and moves its values between the input boxes, the stored wire values
 * and the network control. The constructor only lays out the controls; Form_Load finishes the
 * setup once, on first show or on the first call that hands in values, so the amplifier id and
 * channel must be set before either. A wire length and size become a resistance in
 * CalculateWireResistance, apply carries its negative to the output resistance box, and commitROut
 * limits, rounds and sends what that box holds. m_initialized holds back sends until the DSP
 * settings have been filled in.
 */
#include "frmOutput.h"

#include "AmpHost.h"
#include "DSPConfig.h"
#include "LocaleNumber.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Twips.h"
#include "ocxTeranox.h"

#include <PicToggle.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

using monitor::caption;
using monitor::place;

namespace {

// What the dialog shows: the locale's form without group separators, so that
// a length of 1500 reads back as 1500.
QString localeNumber(double v)
{
    // Ten significant digits hide the tail of binary fractions, so 0.1 + 0.2 shows as 0.3 after an
    // arrow step.
    return platform::localeNumber(v, 'g', 10);
}

// The enable switch: a lit check mark in a box when on.
QImage checkPicture(const QSize &px, bool on)
{
    // At least one pixel each way: an image of zero size is null and cannot be painted on.
    QImage img(px.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(monitor::Colour::FrameFill);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1.5 keeps the 1.2 wide outline and its smoothed edge inside the picture; an 18
    // pixel image gets a box from 1.5 to 16.5.
    const QRectF box(1.5, 1.5, img.width() - 3.0, img.height() - 3.0);
    p.setPen(QPen(on ? QColor(60, 170, 80) : QColor(110, 118, 130), 1.2));
    p.setBrush(on ? QColor(24, 70, 36) : QColor(18, 20, 24));
    p.drawRoundedRect(box, 2.5, 2.5);
    if (on) {
        // The stroke grows with the picture but stays at 1.5 or more: 2 at 18 pixels, 1.5 at 12.
        QPen tick(QColor(120, 235, 140), std::max(1.5, img.width() / 9.0));
        tick.setCapStyle(Qt::RoundCap);
        p.setPen(tick);
        const double w = box.width(), h = box.height();
        p.drawPolyline(QPolygonF{QPointF(box.left() + w * 0.22, box.top() + h * 0.52),
                                 QPointF(box.left() + w * 0.42, box.top() + h * 0.74),
                                 QPointF(box.left() + w * 0.78, box.top() + h * 0.28)});
    }
    return img;
}

QLineEdit *box(QWidget *parent, const QString &name, const QRectF &tw)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(b, tw);
    return b;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRectF &tw)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    place(b, tw);
    return b;
}

} // namespace

// Needs the host's main window filled in first, as that becomes the parent. Closing deletes the
// object, so it must be created with new, and a pointer kept past a close has to be a QPointer.
frmOutput::frmOutput() : QDialog(ampwindows::host().mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("frmOutput"));
    setWindowTitle(QStringLiteral("Damping control"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    build();
    platform::OpenWindows::add(this);
}

// Covers a dialog deleted without being closed, for instance along with its parent; after a normal
// close the entry has already gone.
frmOutput::~frmOutput()
{
    platform::OpenWindows::remove(this);
}

void frmOutput::build()
{
    monitor::applyPanelLook(this);
    setFixedSize(twips::toPixels(QSizeF(5400, 4260)));
    new monitor::PanelFrame(this, QStringLiteral("fraCalculator"), QStringLiteral("Wire resistance calculator"),
                            QRectF(120, 90, 5160, 2370));
    // Both buttons carry the same object name and are told apart by index. Sharing a parent makes
    // them exclusive. Only a click by the operator or click() raises clicked, so code that uses
    // setChecked must call unitChanged itself.
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("Metric") : QStringLiteral("Imperial"), this);
        o->setObjectName(QStringLiteral("optMetric"));
        monitor::setIndex(o, i);
        place(o, QRectF(300 + i * 1500, 420, 1380, 285));
        connect(o, &QRadioButton::clicked, this, [this] { unitChanged(); });
        optMetric.append(o);
    }
    optMetric[0]->setChecked(true);
    caption(this, QStringLiteral("Label"), QStringLiteral("Wire length"), QRectF(300, 840, 1140, 300));
    txtWireLen = box(this, QStringLiteral("txtWireLen"), QRectF(1500, 840, 1080, 300));
    txtWireLen->setText(QStringLiteral("1"));
    txtWireLen->installEventFilter(this);
    lblWireLenUnit = caption(this, QStringLiteral("lblWireLenUnit"), QString(), QRectF(2640, 840, 900, 300));
    caption(this, QStringLiteral("Label"), QStringLiteral("Wire size"), QRectF(300, 1230, 1140, 300));
    cmbWireSize = new QComboBox(this);
    cmbWireSize->setObjectName(QStringLiteral("cmbWireSize"));
    place(cmbWireSize, QRectF(1500, 1230, 1080, 300));
    // activated reports the operator's choice only; refilling the list or setting its index from
    // code starts no calculation.
    connect(cmbWireSize, &QComboBox::activated, this, [this] { CalculateWireResistance(); });
    lblWireSizeUnit = caption(this, QStringLiteral("lblWireSizeUnit"), QString(), QRectF(2640, 1230, 900, 300));
    caption(this, QStringLiteral("Label"), QStringLiteral("Resultant R "), QRectF(300, 1620, 1140, 300));
    txtResult = box(this, QStringLiteral("txtResult"), QRectF(1500, 1620, 1080, 300));
    caption(this, QStringLiteral("Label"), QStringLiteral("Ohm"), QRectF(2640, 1620, 600, 300));
    cmdCalc = button(this, QStringLiteral("cmdCalc"), QStringLiteral("Calculate"), QRectF(3780, 840, 1320, 360));
    connect(cmdCalc, &QPushButton::clicked, this, [this] { CalculateWireResistance(); });
    cmdApply = button(this, QStringLiteral("cmdApply"), QStringLiteral("Apply"), QRectF(3780, 1260, 1320, 360));
    // Stays disabled until a calculation has put a value in the result box, since apply reads that
    // box.
    cmdApply->setEnabled(false);
    connect(cmdApply, &QPushButton::clicked, this, [this] { apply(); });
    caption(this, QStringLiteral("Label"), QStringLiteral("Warning: calculation is based on dual wire connection"),
            QRectF(300, 2040, 4800, 285));

    new monitor::PanelFrame(this, QStringLiteral("fraDamping"), QStringLiteral("Damping control ADJ"),
                            QRectF(120, 2580, 5160, 1560));
    caption(this, QStringLiteral("Label"), QStringLiteral("Enable"), QRectF(300, 2910, 900, 300));
    chkEnableDamping = new PicToggle(this);
    chkEnableDamping->setObjectName(QStringLiteral("chkEnableDamping"));
    chkEnableDamping->setCheckBoxMode(true);
    place(chkEnableDamping, QRectF(1500, 2925, 270, 270));
    // Drawn after place has set the switch's size, which the pictures take as their own. The up
    // picture is the one with the check mark.
    chkEnableDamping->setUpPicture(checkPicture(chkEnableDamping->size(), true));
    chkEnableDamping->setDownPicture(checkPicture(chkEnableDamping->size(), false));
    connect(chkEnableDamping, &PicToggle::click, this, [this] { dampingClicked(); });
    lblAmpRout = caption(this, QStringLiteral("lblAmpRout"),
                         platform::captionInLocaleDigits(QStringLiteral("Amp. R out (-2 to +2)")),
                         QRectF(300, 3300, 1740, 300));
    txtROut = box(this, QStringLiteral("txtROut"), QRectF(2040, 3300, 900, 300));
    txtROut->installEventFilter(this);
    caption(this, QStringLiteral("Label"), QStringLiteral("Ohm"), QRectF(3000, 3300, 600, 300));
    caption(this, QStringLiteral("Label"), QStringLiteral("Load impedance"), QRectF(300, 3690, 1740, 300));
    lblZout = monitor::readout(this, QStringLiteral("lblZout"), QRectF(2040, 3690, 900, 300));
    lblZout->setText(QStringLiteral("Hi Z"));
    caption(this, QStringLiteral("Label"), QStringLiteral("Ohm"), QRectF(3000, 3690, 600, 300));
    lblWarning = caption(this, QStringLiteral("lblWarning"), QStringLiteral("WARNING"), QRectF(3660, 2880, 1500, 300),
                         Qt::AlignCenter);
    lblWarning->setStyleSheet(QStringLiteral("color: rgb(255, 96, 80); font-weight: bold;"));
    lblWarningMessage =
        caption(this, QStringLiteral("lblWarningMessage"), QString(), QRectF(3660, 3180, 1500, 840), Qt::AlignCenter);
    lblWarningMessage->setWordWrap(true);
    lblWarning->setVisible(false);
    lblWarningMessage->setVisible(false);
    monitor::settleFonts(this);
    // Disabled until SetDspSettings or a click on the switch turns damping on.
    txtROut->setEnabled(false);
    lblAmpRout->setEnabled(false);
}

bool frmOutput::metricUnits() const
{
    return optMetric[0]->isChecked();
}

// Reached from showEvent and from each public method that fills the dialog, whichever comes first.
// The later calls must do nothing, because unitChanged would wipe values handed in before the
// dialog was shown.
void frmOutput::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    PlaceForm(this, m_amplifierId, m_channel);
    lblWarningMessage->setText(
        platform::captionInLocaleDigits(QStringLiteral("Bandwith is limited\nto <400Hz ,\nIf enabled")));
    lblWarningMessage->setVisible(true);
    lblWarning->setVisible(true);
    unitChanged();
}

void frmOutput::showEvent(QShowEvent *event)
{
    Form_Load();
    QDialog::showEvent(event);
    showCaption();
}

// Rebuilds the title on each activation, so a name or model set while the dialog is open appears
// when the operator returns to it.
void frmOutput::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showCaption();
}

void frmOutput::showCaption()
{
    setWindowTitle(QStringLiteral("Ch.") + QString::number(m_channel) + QLatin1Char(' ') + m_amplifierName +
                   QStringLiteral(" ID ") + QString::number(m_amplifierId) + QLatin1Char(' ') + m_amplifierModel);
}

// Empties the length instead of converting it, and drops the size, because the same list index
// means another wire in the other unit. The stored wire values stay as they are until the next
// calculation or the close.
void frmOutput::unitChanged()
{
    txtResult->clear();
    cmdApply->setEnabled(false);
    txtWireLen->clear();
    FillWireSizeList();
    cmbWireSize->setCurrentIndex(-1);
    lblWireSizeUnit->setText(metricUnits() ? QStringLiteral("mm2") : QStringLiteral("AWG"));
    lblWireLenUnit->setText(metricUnits() ? QStringLiteral("meters") : QStringLiteral("feet"));
}

void frmOutput::FillWireSizeList()
{
    cmbWireSize->clear();
    const bool m = metricUnits();
    // Metric sizes run from 0.25 to 10 mm2 in steps of 0.25, AWG sizes from 6 to 24. The index is
    // what gets stored: index 3 is 1 mm2 or AWG 9.
    const int count = m ? 40 : 19;
    for (int i = 0; i < count; ++i)
        cmbWireSize->addItem(m ? platform::localeNumber((i + 1) * 0.25) : QString::number(i + 6));
}

// dblSize is an index into the size list, not a cross-section or gauge. The unit has to be set
// first, since unitChanged refills the list and clears the length that are filled in afterwards.
void frmOutput::SetDampingValues(bool blnMetric, double dblLen, double dblSize)
{
    Form_Load();
    optMetric[blnMetric ? 0 : 1]->setChecked(true);
    unitChanged();
    // A size the list lacks (a preset of the other unit system) selects nothing.
    const double index = std::nearbyint(dblSize);
    // Index 30 is 7.75 mm2 in metric but lies beyond the 19 AWG entries and becomes -1; the
    // calculation then returns early, leaving the result empty and Apply disabled.
    cmbWireSize->setCurrentIndex(index >= 0 && index < cmbWireSize->count() ? static_cast<int>(index) : -1);
    txtWireLen->setText(localeNumber(dblLen));
    CalculateWireResistance();
}

void frmOutput::SetDspSettings(const std::shared_ptr<DSPConfig> &objDspConfig)
{
    Form_Load();
    // Disabling the box while it has the focus makes it commit through eventFilter; with the flag
    // down that commit only tidies the text and sends nothing.
    m_initialized = false;
    if (objDspConfig && objDspConfig->ChannelsSettings()) {
        const auto channel = objDspConfig->ChannelsSettings()->Item(m_channel);
        const auto out = channel ? channel->OutSetting() : nullptr;
        if (out) {
            const bool on = out->Mode() != 0;
            chkEnableDamping->setValue(on);
            txtROut->setEnabled(on);
            lblAmpRout->setEnabled(on);
            txtROut->setText(localeNumber(out->AmpRout()));
        }
    }
    m_initialized = true;
}

void frmOutput::SetZOut(double dblValue)
{
    Form_Load();
    // Must be tested before the limit of 30, which would otherwise show this value as "Hi Z". It
    // has an exact binary form, so comparing for equality works.
    if (dblValue == 6553.5)
        lblZout->setText(QStringLiteral("Unknow"));
    else if (dblValue >= 30)
        lblZout->setText(QStringLiteral("Hi Z"));
    else
        lblZout->setText(localeNumber(std::nearbyint(dblValue * 10) / 10));
}

// Without a numeric length or a chosen size it returns and leaves the earlier result standing.
// Otherwise it rewrites the length in the locale's form, stores the wire values and shows the
// resistance computed from the same three inputs.
void frmOutput::CalculateWireResistance()
{
    if (!platform::isNumeric(txtWireLen->text()) || cmbWireSize->currentIndex() < 0)
        return;
    const double length = ParseLocaleNumber(txtWireLen->text());
    txtWireLen->setText(localeNumber(length));
    const auto size = static_cast<qint16>(cmbWireSize->currentIndex());
    const QPointer<frmOutput> self(this);
    SetAmpDampingValues(m_amplifierId, m_channel, metricUnits(), size, length);
    txtResult->setText(localeNumber(CableResistance(metricUnits(), size, length)));
    cmdApply->setEnabled(true);
}

// The sign turns so that the amplifier's output resistance offsets the cable's. The commit then
// limits and rounds: 0.34 ohm of cable gives -0.3, and 2.7 gives -2.0.
void frmOutput::apply()
{
    txtROut->setText(localeNumber(-ParseLocaleNumber(txtResult->text())));
    commitROut();
}

// Shared by Apply, Enter, the arrow keys and loss of focus. Text that is no number stays in the
// box and is not sent; 1.26 becomes 1.3 and 2.37 becomes 2.0. The box is rewritten even when
// m_initialized stops the send.
void frmOutput::commitROut()
{
    if (!platform::isNumeric(txtROut->text()))
        return;
    double value = std::clamp(ParseLocaleNumber(txtROut->text()), -2.0, 2.0);
    value = std::nearbyint(value * 10) / 10;
    if (value == 0)
        value = 0; // no "-0.0"
    txtROut->setText(platform::localeNumber(value, 'f', 1));
    if (!m_initialized)
        return;
    if (ocxTeranox *c = ampwindows::host().control)
        c->SetDSPChROut(m_amplifierId, m_channel, value);
}

// At either limit a step does nothing and sends nothing. From 1.95 a step up gives 2.05, which the
// commit brings back to 2.0.
void frmOutput::stepROut(bool up)
{
    if (!platform::isNumeric(txtROut->text()))
        return;
    const double value = ParseLocaleNumber(txtROut->text());
    if (up ? value >= 2 : value <= -2)
        return;
    txtROut->setText(localeNumber(value + (up ? 0.1 : -0.1)));
    const QPointer<frmOutput> self(this);
    // Set before the box is disabled, because disabling it is what takes its focus away.
    m_stepping = true;
    txtROut->setEnabled(false);
    commitROut();
    // If the dialog was deleted during the send, no member may be touched any more.
    if (!self)
        return;
    // Enabled before setFocus, as a disabled box cannot take the focus; the operator can then go
    // on stepping.
    txtROut->setEnabled(true);
    m_stepping = false;
    txtROut->setFocus();
}

void frmOutput::dampingClicked()
{
    // The switch reports its click before its value flips.
    const bool on = !chkEnableDamping->Value();
    const QPointer<frmOutput> self(this);
    // Before the settings have arrived a click only enables or disables the resistance box and its
    // label.
    if (m_initialized) {
        if (ocxTeranox *c = ampwindows::host().control)
            c->SetDSPChMode(m_amplifierId, m_channel, on ? 1 : 0);
        if (!self)
            return;
    }
    txtROut->setEnabled(on);
    lblAmpRout->setEnabled(on);
}

// Watches the length and output resistance boxes. Enter is consumed in both, since a QDialog would
// otherwise pass it on to a default button.
bool frmOutput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtWireLen && enter) {
            CalculateWireResistance();
            return true;
        }
        if (watched == txtROut) {
            if (enter) {
                commitROut();
                return true;
            }
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                stepROut(key->key() == Qt::Key_Up);
                return true;
            }
            const QString text = key->text();
            // Swallows typed letters, spaces and other signs, so no exponent can be typed.
            // Backspace and shortcuts pass, as their text is empty or not printable; pasted text
            // passes too and is checked in commitROut.
            if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isDigit() &&
                !QStringLiteral(",.+-").contains(text.at(0)))
                return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtROut && !m_stepping) {
        // The event still goes on to the box afterwards, which needs it for its own focus
        // handling.
        commitROut();
    }
    return QDialog::eventFilter(watched, event);
}

// Escape closes the dialog by its close box's path, so that what it shows and
// where it stands are stored as when the operator closes it there.
void frmOutput::reject()
{
    close();
}

void frmOutput::closeEvent(QCloseEvent *event)
{
    // Stores the inputs even if they were never calculated. A length that is no number is stored
    // as 0, and a missing size as -1, which SetDampingValues shows as no selection.
    const QString length = txtWireLen->text();
    // Either decimal separator, as the calculation reads it.
    SetAmpDampingValues(m_amplifierId, m_channel, metricUnits(), cmbWireSize->currentIndex(),
                                    platform::isNumeric(length) ? ParseLocaleNumber(length) : 0.0);
    SaveFormPosition(this, m_amplifierId, m_channel);
    // Leaves the list at once, because the deletion that follows a close comes later and the
    // dialog should not be found as open until then.
    platform::OpenWindows::remove(this);
    event->accept();
}
