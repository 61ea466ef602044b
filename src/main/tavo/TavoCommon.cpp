/*
 * Serves the TAVO editors with the main window's hooks, number conversion, key and focus hooks of
 * boxes, drawn pictures and the busy state. Access to the program goes through the one Host: while
 * a hook or the control is not set, rights and safe mode are refused and reads and sends do
 * nothing. An editor can read a copy of the channel setting, write it into its boxes with the text
 * functions, request safe mode and then send. Requests and sends may wait for the amplifier while
 * windows or the control go away, hence the QPointers and the repeated lookups.
 */
#include "TavoCommon.h"

#include "Amplifiers.h"
#include "CommonError.h"
#include "LocaleNumber.h"
#include "MonitorLook.h"
#include "public/Public.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "Tools.h"
#include "Ui.h"
#include "ocxTeranox.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace tavoeditors {

// Made at the first call; a hook set later takes effect at the next call that looks it up.
Host &host()
{
    static Host h;
    return h;
}

bool isAdministrator()
{
    return host().userIsAdministrator && host().userIsAdministrator();
}

bool debugEnabled()
{
    return host().debugEnabled && host().debugEnabled();
}

void ShowTavoSafeModeInWindows(qint16 amplifierId, qint16 channel, bool state)
{
    // Looked up afresh: the request that went before waited for the amplifier.
    for (const char *name : {"frmAmpTAVO", "frmLoudSpeaker", "frmPressureMode", "frmAdvancedTavoParameters"}) {
        QWidget *w = nullptr;
        // Called by name, so the receiving class must keep ShowTavoSafeMode invokable with a
        // single bool argument.
        if (FindOpenForm(QString::fromLatin1(name), amplifierId, channel, w) && w)
            QMetaObject::invokeMethod(w, "ShowTavoSafeMode", Qt::DirectConnection, Q_ARG(bool, state));
    }
}

bool requestSafeMode(qint16 amplifierId, qint16 channel, bool state)
{
    return host().safeMode && host().safeMode(amplifierId, channel, state);
}

// Item counts from 1. The caller gets a clone, so changing it leaves the record alone. The
// information text is handed over even when the record then turns out to hold no TAVO setting;
// without a control it stays untouched.
std::shared_ptr<TAVOChannelSetting> readChannelSetting(qint16 amplifierId, QString *information)
{
    if (!host().control)
        return nullptr;
    Amplifiers record;
    host().control->ReadStatus(amplifierId, record);
    if (information)
        *information = record.strInformation;
    if (!record.objTAVOConfig || record.objTAVOConfig->Count() < 1)
        return nullptr;
    const auto item = record.objTAVOConfig->Item(1);
    return item ? item->Clone() : nullptr;
}

void sendValues(qint16 amplifierId, qint16 channel, const QList<std::pair<ValueSetter, double>> &sends)
{
    for (const auto &[setter, value] : sends) {
        QPointer<ocxTeranox> control = host().control;
        if (control)
            (control->*setter)(amplifierId, channel, value);
    }
}

// Returned by reference so that a caller can assign another runner. With nobody to answer, the
// default runner returns at once and the dialog is never shown.
std::function<void(QDialog *)> &modalRunner()
{
    static std::function<void(QDialog *)> run = [](QDialog *d) {
        // Without a person to answer, a modal dialog would wait for ever.
        if (!platform::Ui::noPersonToAnswer())
            d->exec();
    };
    return run;
}

// Fifteen digits keep binary noise out of the box: 0.1 + 0.2 is written as 0.3, not
// 0.30000000000000004.
QString plainText(double value)
{
    return platform::localeNumber(value, 'g', 15);
}

QString plainSingle(float value)
{
    return platform::localeNumber(static_cast<double>(value), 'g', 7);
}

QString fixed(double value, int decimals)
{
    return Tools().FormatNumber(value, static_cast<qint16>(decimals));
}

double readNumber(const QString &text)
{
    return Tools().ChangeDecimalPoint(text);
}

// Tries 7, then 8 significant digits and takes the first decimal that converts back to the same
// single; 9 digits always do. The single nearest 0.1 is 0.100000001490116 as a double, but already
// "0.1" reads back as it, so 0.1 is returned. Infinities and NaN pass through unchanged.
double singleValue(float value)
{
    if (!std::isfinite(value))
        return static_cast<double>(value);
    for (int digits = 7; digits < 9; ++digits) {
        const double d = QString::number(static_cast<double>(value), 'g', digits).toDouble();
        if (static_cast<float>(d) == value)
            return d;
    }
    return QString::number(static_cast<double>(value), 'g', 9).toDouble();
}

qint32 wholeLong(double value)
{
    const double r = std::nearbyint(value);
    // Rounding comes before the range test: 2147483647.4 becomes 2147483647 and passes,
    // 2147483647.5 becomes 2147483648 and throws. The negated form also catches NaN, for which
    // both comparisons are false.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(r);
}

namespace {

// One filter per hooked box. The box is its QObject parent and deletes it, so it needs no other
// owner.
class BoxFilter : public QObject
{
public:
    BoxFilter(QLineEdit *box, BoxHooks hooks) : QObject(box), m_box(box), m_hooks(std::move(hooks))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::FocusOut) {
            // A box that is already disabled when the focus goes does not run its leave hook. The
            // event is passed on either way, because the line edit has its own work to do on
            // losing the focus.
            if (m_hooks.onLeave && m_box->isEnabled())
                m_hooks.onLeave();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            qint16 code = 13;
            // The filter can veto Enter by changing the 13. The key is consumed in both cases, so
            // it does not travel on to the dialog's default button.
            if (m_hooks.filter)
                m_hooks.filter(code);
            if (code == 13 && m_hooks.onEnter)
                m_hooks.onEnter();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && m_hooks.onArrow) {
            m_hooks.onArrow(key->key() == Qt::Key_Up);
            return true;
        }
        const QString text = key->text();
        // Ctrl combinations bypass the filter, so copy and paste keep working and pasted text
        // arrives unfiltered. It is the checks on Enter and on leaving that see such text.
        if (!m_hooks.filter || text.isEmpty() || (key->modifiers() & Qt::ControlModifier))
            return false;
        const ushort ch = text.at(0).unicode();
        if (ch < 32 && ch != 8)
            return false;
        // The filter takes a signed 16-bit code, so characters above 0x7FFF are all passed as
        // 0x7FFF: U+FF11 arrives as 32767 instead of a negative number.
        qint16 code = ch > 0x7FFF ? qint16(0x7FFF) : static_cast<qint16>(ch);
        m_hooks.filter(code);
        // Only a 0 has an effect. If the filter changes the code to another character, the box
        // still receives the one that was typed.
        return code == 0;
    }

private:
    QLineEdit *m_box;
    BoxHooks m_hooks;
};

} // namespace

void hookBox(QLineEdit *box, BoxHooks hooks)
{
    new BoxFilter(box, std::move(hooks));
}

ClickPicture::ClickPicture(QWidget *parent, const QString &name, const QImage &picture) : QLabel(parent)
{
    setObjectName(name);
    setPixmap(QPixmap::fromImage(picture));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void ClickPicture::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so dragging off the picture before letting go cancels the click.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace {
QImage blankPicture(const QSize &px)
{
    // A new QImage has undefined pixels; without the fill, whatever was in memory would show
    // behind the drawing.
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}
const QColor kInk(150, 190, 225);
const QColor kAccent(255, 176, 0);
} // namespace

QImage loudspeakerPicture(const QSize &px)
{
    QImage img = blankPicture(px);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = px.width(), h = px.height();
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(60, 66, 76));
    // magnet, then the cone opening to the right
    p.drawRect(QRectF(w * 0.14, h * 0.36, w * 0.16, h * 0.28));
    QPainterPath cone;
    cone.moveTo(w * 0.30, h * 0.36);
    cone.lineTo(w * 0.58, h * 0.12);
    cone.lineTo(w * 0.58, h * 0.88);
    cone.lineTo(w * 0.30, h * 0.64);
    cone.closeSubpath();
    p.drawPath(cone);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, 2));
    // Three sound waves with radii of 0.16, 0.28 and 0.40 of the height. drawArc counts in
    // sixteenths of a degree, so each runs from -40 to +40 degrees around the three o'clock
    // direction.
    for (int i = 0; i < 3; ++i) {
        const double r = h * (0.16 + 0.12 * i);
        p.drawArc(QRectF(w * 0.62 - r, h * 0.5 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    return img;
}

QImage pressurePicture(const QSize &px)
{
    QImage img = blankPicture(px);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = px.width(), h = px.height();
    // Both sides come from the width to keep the dial round, so the picture must be high enough
    // for 0.7 of its width.
    const QRectF dial(w * 0.15, h * 0.1, w * 0.7, w * 0.7);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(60, 66, 76));
    p.drawEllipse(dial);
    for (int i = 0; i <= 8; ++i) {
        // Nine ticks over 270 degrees: i = 0 gives 225 degrees (lower left), i = 4 gives 90 (top),
        // i = 8 gives -45 (lower right). The sine is negated because y grows downwards.
        const double a = (225.0 - i * 33.75) * M_PI / 180.0;
        const QPointF c = dial.center();
        const double r = dial.width() / 2;
        p.drawLine(c + QPointF(std::cos(a), -std::sin(a)) * r * 0.78, c + QPointF(std::cos(a), -std::sin(a)) * r * 0.92);
    }
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    const double a = 60.0 * M_PI / 180.0;
    p.drawLine(dial.center(), dial.center() + QPointF(std::cos(a), -std::sin(a)) * dial.width() * 0.36);
    return img;
}

QImage equalizerPicture(const QSize &px)
{
    QImage img = blankPicture(px);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = px.width(), h = px.height();
    p.setPen(QPen(QColor(78, 84, 94), 1));
    p.setBrush(QColor(12, 14, 16));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 3, 3);
    p.setPen(QPen(QColor(60, 66, 76), 1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(w * i / 4, 3), QPointF(w * i / 4, h - 3));
    p.drawLine(QPointF(3, h / 2), QPointF(w - 3, h / 2));
    QPainterPath curve;
    curve.moveTo(4, h * 0.5);
    curve.cubicTo(w * 0.25, h * 0.5, w * 0.3, h * 0.2, w * 0.42, h * 0.3);
    curve.cubicTo(w * 0.55, h * 0.45, w * 0.6, h * 0.75, w * 0.75, h * 0.6);
    curve.cubicTo(w * 0.85, h * 0.5, w * 0.9, h * 0.5, w - 4, h * 0.5);
    p.setPen(QPen(QColor(120, 235, 140), 2));
    p.drawPath(curve);
    return img;
}

BusyWindow::BusyWindow(QWidget *window) : m_window(window)
{
    if (m_window) {
        m_window->setCursor(Qt::WaitCursor);
        m_window->setEnabled(false);
    }
}

// Works through the QPointer, so the window may have been deleted meanwhile. Use one per window at
// a time: an inner one would enable the window while the outer one is still at work.
BusyWindow::~BusyWindow()
{
    if (m_window) {
        m_window->unsetCursor();
        m_window->setEnabled(true);
    }
}

void applyDialogLook(QWidget *dialog)
{
    monitor::applyPanelLook(dialog);
    // Entry boxes keep the platform's look: their white or red background is
    // the range check's answer, and a style sheet would hide it.
    QString sheet = dialog->styleSheet();
    // These replacements match the selector text of the panel look exactly, so they must follow
    // applyPanelLook and be adapted whenever that text changes; otherwise the boxes are styled
    // again.
    sheet.replace(QStringLiteral("QComboBox, QLineEdit {"), QStringLiteral("QComboBox {"));
    sheet.replace(QStringLiteral("QComboBox:disabled, QLineEdit:disabled {"), QStringLiteral("QComboBox:disabled {"));
    sheet += QStringLiteral("QLabel#lblError { color: #ff5a4a; font-weight: bold; }");
    dialog->setStyleSheet(sheet);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    dialog->setPalette(pal);
}

} // namespace tavoeditors
