/*
 * Shows a small wait window whose bar a timer keeps refilling until the window closes. The
 * constructor builds the children and enters the window in OpenWindows; the first show runs
 * Form_Load, which reads the Cancel setting and picks the height, so that setting must be made
 * before start. start resets the bar and turns the timer on, and closing turns it off. Cancel only
 * records the choice and asks the control to stop; the caller still has to call unload.
 */
#include "frmWaiting.h"

#include "app/Artwork.h"
#include "public/Modulo1.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Twips.h"
#include "ocxTeranox.h"

#include "ProgressBarAdapter.h"
#include <Timer.h>
#include <WindowPlacement.h>

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Design, in twips.
constexpr double kWidth = 4800;
constexpr double kMargin = 120;
const QRectF kCaption(kMargin, kMargin, kWidth - 2 * kMargin, 540);
const QRectF kBar(kMargin, 780, kWidth - 2 * kMargin, 300);
const QRectF kCancel(kWidth - kMargin - 1200, 1200, 1200, 375);
// The Cancel row sets the height: 1200 + 375 + 120 = 1695 twips.
constexpr double kHeight = 1200 + 375 + kMargin;

} // namespace

frmWaiting::frmWaiting(QWidget *owner, ocxTeranox *control)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_control(control)
{
    setObjectName(QStringLiteral("frmWaiting"));
    // An accepted close deletes the window later through the event loop, so a plain pointer to it
    // must not be used after unload.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Artwork::programIcon());
    setWindowTitle(QStringLiteral("Please wait"));
    setFixedSize(twips::toPixels(QSizeF(kWidth, kHeight)));
    platform::placement::setAnchor(this, platform::placement::Anchor::Screen);

    lblCaption = new QLabel(QStringLiteral("Loading preset. Please wait ..."), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(twips::toPixels(kCaption));
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblCaption->setWordWrap(true);

    prbAvanzamento = new QProgressBar(this);
    prbAvanzamento->setObjectName(QStringLiteral("prbAvanzamento"));
    prbAvanzamento->setGeometry(twips::toPixels(kBar));
    prbAvanzamento->setTextVisible(false);

    cmdAnnulla = new QPushButton(QStringLiteral("Cancel"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setGeometry(twips::toPixels(kCancel));
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmWaiting::cmdAnnulla_Click);

    tmrAuto = new platform::Timer(this);
    tmrAuto->setObjectName(QStringLiteral("tmrAuto"));
    tmrAuto->setInterval(AutoTickMs);
    connect(tmrAuto, &platform::Timer::timeout, this, &frmWaiting::tmrAuto_Timer);

    platform::OpenWindows::add(this);
}

frmWaiting::~frmWaiting()
{
    platform::OpenWindows::remove(this);
}

void frmWaiting::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        // Set before Form_Load runs, so a show event raised from inside it cannot run it twice.
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void frmWaiting::Form_Load()
{
    cmdAnnulla->setVisible(m_showDiscard);
    // Without its Cancel button the window ends below the bar.
    if (!m_showDiscard)
        setFixedSize(twips::toPixels(QSizeF(kWidth, kBar.bottom() + kMargin + 60)));
    // Centring waits for the final height, which without Cancel is 1080 + 120 + 60 = 1260 twips.
    CenterForm(this);
    SetTopMost(this, true);
}

std::shared_ptr<IProgressBar> frmWaiting::progressBar() const
{
    return std::make_shared<ProgressBarAdapter>(prbAvanzamento);
}

void frmWaiting::start(const QString &caption)
{
    lblCaption->setText(caption);
    show();
    prbAvanzamento->setMinimum(0);
    prbAvanzamento->setMaximum(10);
    prbAvanzamento->setValue(0);
    prbAvanzamento->setVisible(true);
    tmrAuto->setEnabled(true);
}

void frmWaiting::unload()
{
    tmrAuto->setEnabled(false);
    close();
}

void frmWaiting::cmdAnnulla_Click()
{
    m_discarded = true;
    // The QPointer is null once the control has been destroyed; the choice is recorded either way.
    if (m_control)
        m_control->StopLastOperation();
}

void frmWaiting::tmrAuto_Timer()
{
    // From 0 to 10 takes ten ticks of 500 ms, so 5 seconds; the eleventh tick puts the bar back to
    // 0.
    if (prbAvanzamento->value() + 1 <= prbAvanzamento->maximum())
        prbAvanzamento->setValue(prbAvanzamento->value() + 1);
    else
        prbAvanzamento->setValue(prbAvanzamento->minimum());
}

void frmWaiting::closeEvent(QCloseEvent *event)
{
    tmrAuto->setEnabled(false);
    // Deletion comes later than the close, so the entry goes now; the destructor covers a window
    // destroyed without being closed.
    platform::OpenWindows::remove(this);
    event->accept();
}
