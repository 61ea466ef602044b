/*
 * Shows a small non-modal wait window, laid out in twips, whose bar moves on timer ticks and not
 * on reported progress. The constructor places all the controls for the layout with Cancel, then
 * moves the bar and the message down into the free room when Cancel is not offered. Each tmrAuto
 * tick advances the bar, and a click on Cancel is passed to the network control without closing
 * the window.
 */
#include "frmWaiting.h"

#include "Modulo1.h"
#include "ocxTeranox.h"

#include <Timer.h>
#include <Twips.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Design place of the controls, in twips.
constexpr double kWidth = 5100;
constexpr double kMargin = 240;
constexpr double kCaptionTop = 240, kCaptionHeight = 720;
constexpr double kBarTop = 1080, kBarHeight = 285;
constexpr double kButtonTop = 1545, kButtonWidth = 1215, kButtonHeight = 375;
constexpr double kHeight = kButtonTop + kButtonHeight + kMargin;

QRect at(double left, double top, double width, double height)
{
    return twips::toPixels(QRectF(left, top, width, height));
}

} // namespace

frmWaiting::frmWaiting(bool showDiscard, ocxTeranox *network, QWidget *owner)
    : SmallDialog(QStringLiteral("frmWaiting"), QString(), owner), m_showDiscard(showDiscard), m_network(network)
{
    // CustomizeWindowHint drops the default title bar buttons, so the window has a title but no
    // close button. setWindowFlags replaces the whole set of flags, so it comes before
    // keepOnTop().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    // Closing also deletes the window: create it with new, and do not use a plain pointer to it
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::toPixels(QSizeF(kWidth, kHeight)));

    lblCaption = makeLabel(QStringLiteral("lblCaption"), QStringLiteral("Loading preset. Please wait ..."));
    lblCaption->setGeometry(at(kMargin, kCaptionTop, kWidth - 2 * kMargin, kCaptionHeight));
    lblCaption->setWordWrap(true);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    prbAvanzamento = new QProgressBar(this);
    prbAvanzamento->setObjectName(QStringLiteral("prbAvanzamento"));
    prbAvanzamento->setTextVisible(false);
    prbAvanzamento->setRange(0, 100);
    prbAvanzamento->setValue(0);
    prbAvanzamento->setGeometry(at(kMargin, kBarTop, kWidth - 2 * kMargin, kBarHeight));
    cmdAnnulla = makeButton(QStringLiteral("cmdAnnulla"), QStringLiteral("Cancel"));
    cmdAnnulla->setGeometry(at(kWidth - kMargin - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
    tmrAuto = new platform::Timer(this);
    tmrAuto->setObjectName(QStringLiteral("tmrAuto"));
    tmrAuto->setInterval(AutoMs);
    connect(tmrAuto, &platform::Timer::timeout, this, &frmWaiting::tmrAuto_Timer);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmWaiting::cmdAnnulla_Click);

    if (m_showDiscard) {
        cmdAnnulla->show();
    } else {
        cmdAnnulla->hide();
        // The bar takes the place of the button row: its bottom edge where
        // the button's was.
        const double barTop = kButtonTop + kButtonHeight - kBarHeight;
        // barTop is 1545 + 375 - 285 = 1635 twips, so the bar ends at 1920 like the button, and
        // the message gets 1635 - 240 - 120 = 1275 twips of height.
        prbAvanzamento->setGeometry(at(kMargin, barTop, kWidth - 2 * kMargin, kBarHeight));
        // The message keeps the room above the bar, not a gap under itself.
        lblCaption->setGeometry(at(kMargin, kCaptionTop, kWidth - 2 * kMargin, barTop - kCaptionTop - 120));
    }
    CenterForm(this);
    keepOnTop();
}

void frmWaiting::cmdAnnulla_Click()
{
    // The QPointer turns null when the network control is destroyed, so a late click does nothing.
    if (m_network)
        m_network->StopLastOperation();
}

void frmWaiting::tmrAuto_Timer()
{
    // With the range 0 to 100 the bar is full after 100 ticks (50 s at 500 ms), and the next tick
    // sets it back to 0.
    if (prbAvanzamento->value() + 1 <= prbAvanzamento->maximum())
        prbAvanzamento->setValue(prbAvanzamento->value() + 1);
    else
        prbAvanzamento->setValue(prbAvanzamento->minimum());
}
