/*
 * Builds the alarm window, draws its two pictures and makes it flash. The constructor creates the
 * controls, enters the window in the list of open windows and sounds the tone, all before the
 * caller can set mTestoLabel. The text therefore reaches the box only in Form_Activate(), which
 * the show and activation events call. The same call gives the timer its interval, and from then
 * on each tick swaps the two colours. Closing stops the timer and leads to the window's deletion.
 */
#include "frmAlert.h"

#include "app/Artwork.h"
#include "Chimex.h"
#include "public/Public.h"

#include <OleColor.h>
#include <OpenWindows.h>
#include <Timer.h>
#include <Twips.h>
#include <UiFonts.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Design places, in twips.
constexpr QRectF kForm(0, 0, 7800, 3360);
constexpr QRectF kImage1(240, 240, 960, 960);
constexpr QRectF kText(1440, 240, 4920, 2160);
constexpr QRectF kImage2(6600, 240, 960, 960);
constexpr QRectF kCheck1(240, 2700, 3000, 360);
constexpr QRectF kCommand1(6120, 2640, 1440, 480);

QColor colour(quint32 number)
{
    return widgets::toQColor(number);
}

// A warning sign: a dark triangle with a light rim and an exclamation mark,
// readable on either flashing colour.
void paintWarningSign(QPainter &p, qreal s)
{
    // All places are fractions of the side s. Half the pen's width lies outside the path, so the
    // corners keep clear of the edge: on the left 0.05 - 0.03 leaves 0.02.
    QPainterPath triangle;
    triangle.moveTo(s * 0.5, s * 0.08);
    triangle.lineTo(s * 0.95, s * 0.9);
    triangle.lineTo(s * 0.05, s * 0.9);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(250, 250, 250), s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(28, 28, 30));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 0));
    p.drawRoundedRect(QRectF(s * 0.455, s * 0.34, s * 0.09, s * 0.32), s * 0.04, s * 0.04);
    p.drawEllipse(QPointF(s * 0.5, s * 0.76), s * 0.055, s * 0.055);
}

// An amplifier's front with its fault lamp lit: what the alarm is about.
void paintAmplifierFault(QPainter &p, qreal s)
{
    const QRectF front(s * 0.04, s * 0.3, s * 0.92, s * 0.4);
    p.setPen(QPen(QColor(250, 250, 250), s * 0.04));
    p.setBrush(QColor(28, 28, 30));
    p.drawRoundedRect(front, s * 0.05, s * 0.05);
    // Rack ears and a row of meter segments.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 96));
    for (const qreal x : {0.1, 0.86})
        p.drawEllipse(QPointF(s * x, s * 0.5), s * 0.03, s * 0.03);
    // Four green segments, then two amber ones. The last spans 0.55 to 0.60 of the side; the
    // glow's faint edge begins at 0.58 and is painted over it.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i < 4 ? QColor(60, 200, 90) : QColor(230, 190, 40));
        p.drawRect(QRectF(s * (0.2 + i * 0.07), s * 0.46, s * 0.05, s * 0.08));
    }
    // The fault lamp with its glow.
    QRadialGradient glow(QPointF(s * 0.72, s * 0.5), s * 0.14);
    glow.setColorAt(0, QColor(255, 60, 40));
    glow.setColorAt(0.5, QColor(255, 40, 20, 160));
    glow.setColorAt(1, QColor(255, 40, 20, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(s * 0.72, s * 0.5), s * 0.14, s * 0.14);
    p.setBrush(QColor(255, 235, 225));
    p.drawEllipse(QPointF(s * 0.72, s * 0.5), s * 0.03, s * 0.03);
}

// A square picture of the label's size, sharp at the screen's pixel ratio.
QPixmap drawnPicture(int side, qreal ratio, void (*paint)(QPainter &, qreal))
{
    // The pixmap has side times ratio real pixels, but the painter still works in label pixels: a
    // side of 64 at ratio 2 gives 128 real pixels, while paint() is called with 64.
    QPixmap pm(QSize(side, side) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, side);
    return pm;
}

} // namespace

// Returns a reference to the one function shared by all alarm windows, so an assignment through it
// holds for later windows. It must be replaced before a window is constructed, since the
// constructor sounds the tone.
frmAlert::ToneFunction &frmAlert::toneFunction()
{
    static ToneFunction tone = [](int hertz, int ms) { Chimex(hertz, ms); };
    return tone;
}

frmAlert::frmAlert(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // The window deletes itself once closed, so whoever creates it with new does not delete it and
    // must not keep a plain pointer past the closing.
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    platform::OpenWindows::add(this);
    Form_Load();
}

// closeEvent() takes the window off the list too, but a window destroyed together with its owner
// gets no close event.
frmAlert::~frmAlert()
{
    platform::OpenWindows::remove(this);
}

void frmAlert::createControls()
{
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(QStringLiteral("WARNING"));
    setWindowIcon(Artwork::programIcon());
    setFixedSize(twips::toPixels(kForm.size()));
    setAutoFillBackground(true);

    const qreal ratio = devicePixelRatioF();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twips::toPixels(kImage1));
    Image1->setPixmap(drawnPicture(Image1->width(), ratio, paintWarningSign));
    Image1->setVisible(false);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(twips::toPixels(kImage2));
    Image2->setPixmap(drawnPicture(Image2->width(), ratio, paintAmplifierFault));
    Image2->setVisible(false);

    txtError = new QPlainTextEdit(this);
    txtError->setObjectName(QStringLiteral("txtError"));
    txtError->setGeometry(twips::toPixels(kText));
    txtError->setReadOnly(true);
    txtError->setFrameShape(QFrame::NoFrame);
    QFont font = widgets::designFont(QStringLiteral("Arial"), 9.75);
    font.setBold(true);
    txtError->setFont(font);

    Check1 = new QCheckBox(QStringLiteral("Do not show anymore"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twips::toPixels(kCheck1));
    // Black text on the check box, as it stands directly on the form and must be readable on both
    // red and yellow.
    QPalette checkPalette = Check1->palette();
    checkPalette.setColor(QPalette::WindowText, Qt::black);
    Check1->setPalette(checkPalette);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips::toPixels(kCommand1));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frmAlert::Command1_Click);

    // Enabled without an interval: it starts when the window is activated.
    Timer1 = new platform::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setEnabled(true);
    connect(Timer1, &platform::Timer::timeout, this, &frmAlert::Timer1_Timer);

    applyColours();
}

void frmAlert::Form_Load()
{
    SetTopMost(this, true);
    Image1->setVisible(true);
    Image2->setVisible(true);
    // The load waits for the tone, as the operator must hear it before anything else.
    if (const ToneFunction &tone = toneFunction())
        tone(ToneHz, ToneMs);
    // m_backColor starts as Red, so this first swap makes the window appear yellow with red text.
    Flash();
}

void frmAlert::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

// Activation is handled here as well as in showEvent(), so a text changed while the window was in
// the background is taken up when it comes to the front.
void frmAlert::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmAlert::Form_Activate()
{
    // Set only when it differs, so a later activation does not disturb a flash already running.
    if (Timer1->interval() != FlashMs)
        Timer1->setInterval(FlashMs);
    // The box gives its text back with plain LF line ends, so the label is brought to that form
    // before the comparison: "A", CR LF, "B", CR LF becomes "A", LF, "B", without an empty last
    // line. An unchanged text is not set again, which would lose the operator's selection and
    // scroll position.
    QString text = mTestoLabel;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (txtError->toPlainText() != text)
        txtError->setPlainText(text);
}

void frmAlert::Timer1_Timer()
{
    Flash();
}

void frmAlert::Flash()
{
    if (m_backColor == Red) {
        m_backColor = Yellow;
        m_foreColor = Red;
    } else {
        m_backColor = Red;
        m_foreColor = Yellow;
    }
    applyColours();
}

// The form shows its colour through the Window role, the text box through Base and Text; each
// palette is copied, changed and set again, so its other roles stay.
void frmAlert::applyColours()
{
    QPalette form = palette();
    form.setColor(QPalette::Window, colour(m_backColor));
    setPalette(form);
    QPalette text = txtError->palette();
    text.setColor(QPalette::Base, colour(m_backColor));
    text.setColor(QPalette::Text, colour(m_foreColor));
    txtError->setPalette(text);
}

// The tick is taken over before close(), which sets off the window's deletion. A window closed by
// its title bar does not come through here and leaves SelectedCheck at 0.
void frmAlert::Command1_Click()
{
    SelectedCheck = Check1->isChecked() ? 1 : 0;
    close();
}

void frmAlert::closeEvent(QCloseEvent *event)
{
    // Deletion waits for the event loop, so the timer is stopped now and no flash comes after the
    // closing.
    Timer1->setEnabled(false);
    platform::OpenWindows::remove(this);
    event->accept();
}
