/*
 * Paints one picture over a frameless window until a timer or the user closes it. The constructor
 * builds the label, the line, the edition pictures and the stopped timer; Form_Load then picks the
 * edition and fits size, label and picture to it, and the timer starts last. Closing, by the timer
 * or otherwise, goes through closeEvent to Form_Unload, which runs once and passes control on to
 * StartUp::AfterSplash.
 */
#include "frmIntro.h"

#include "Artwork.h"
#include "public/Modulo1.h"
#include "OpenWindows.h"
#include "ProgramVersion.h"
#include "StartUp.h"
#include "Timer.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace {

// Design sizes in twips; editions 1 and 2 change them at load.
constexpr double kDesignWidth = 7200;
constexpr double kDesignHeight = 7425;
constexpr double kBrevioHeight = 6015;
constexpr double kCastraneWidth = 8910;
constexpr double kCastraneHeight = 9435;
constexpr double kVersionLeft = 500;
constexpr double kVersionTop = 5520;
constexpr double kVersionWidth = 3600;
constexpr double kVersionHeight = 300;

// Changes a copy of the label's palette and sets it back, so the other colour roles stay as they
// were.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

QPixmap pictureFor(CustomerVersion edition, double widthTwips, double heightTwips, qreal dpr)
{
    return Artwork::splash(edition, twips::toPixels(QSizeF(widthTwips, heightTwips)), dpr);
}

} // namespace

frmIntro::frmIntro(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmIntro"));
    // Closing deletes the object, so a splash must be created with new and not used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Artwork::programIcon());
    setWindowTitle(ProgramVersion::Title());
    resize(twips::toPixels(QSizeF(kDesignWidth, kDesignHeight)));

    lblVer = new QLabel(QStringLiteral("Ver. 1.0"), this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    QFont font = lblVer->font();
    font.setPointSizeF(9.5);
    font.setBold(true);
    lblVer->setFont(font);
    lblVer->setGeometry(twips::toPixels(QRectF(kVersionLeft, kVersionTop, kVersionWidth, kVersionHeight)));
    setTextColour(lblVer, QColor(0xa9, 0xbc, 0xcf));

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // The line starts 60 twips under the label: 5520 + 300 + 60 = 5880.
    Shape1->setGeometry(twips::toPixels(QRectF(kVersionLeft, kVersionTop + kVersionHeight + 60, 1800, 30)));
    Shape1->setAutoFillBackground(true);
    QPalette accent = Shape1->palette();
    accent.setColor(QPalette::Window, QColor(0x3a, 0xa0, 0xff));
    Shape1->setPalette(accent);

    const qreal dpr = devicePixelRatioF();
    picBrevioSplash = new QLabel(this);
    picBrevioSplash->setObjectName(QStringLiteral("picBrevioSplash"));
    picBrevioSplash->setPixmap(pictureFor(CustomerVersion::Brevio, kDesignWidth, kBrevioHeight, dpr));
    // Stays hidden: Form_Load only takes the pixmap out of it, and paintEvent draws that on the
    // window itself.
    picBrevioSplash->hide();
    picCastrane = new QLabel(this);
    picCastrane->setObjectName(QStringLiteral("picCastrane"));
    picCastrane->setPixmap(pictureFor(CustomerVersion::Castrane, kCastraneWidth, kCastraneHeight, dpr));
    picCastrane->hide();
    // The default picture. The Quorvel case in Form_Load leaves it in place, the other two replace
    // it.
    m_picture = pictureFor(CustomerVersion::Quorvel, kDesignWidth, kDesignHeight, dpr);

    Timer1 = new platform::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(SplashMs);
    connect(Timer1, &platform::Timer::timeout, this, &frmIntro::Timer1_Timer);

    platform::OpenWindows::add(this);
    // Needs the labels and pictures made above, since it moves, recolours and reads them.
    Form_Load();
    Timer1->setEnabled(true);
}

frmIntro::~frmIntro()
{
    // Form_Unload has already taken a closed window off the list; this covers one destroyed
    // without a close.
    platform::OpenWindows::remove(this);
}

void frmIntro::Form_Load()
{
    m_edition = ProgramVersion::Edition();
    switch (m_edition) {
    case CustomerVersion::Brevio:
        // Only the height changes, from 7425 to 6015 twips; the width stays at the design's 7200.
        resize(width(), twips::toPixelsY(kBrevioHeight));
        setTextColour(lblVer, Qt::black);
        Shape1->hide();
        lblVer->move(twips::toPixelsX(kVersionLeft), lblVer->y());
        m_picture = picBrevioSplash->pixmap();
        break;
    case CustomerVersion::Castrane:
        resize(twips::toPixels(QSizeF(kCastraneWidth, kCastraneHeight)));
        lblVer->move(twips::toPixelsX(423), twips::toPixelsY(73));
        setTextColour(lblVer, QColor(255, 255, 255));
        Shape1->hide();
        m_picture = picCastrane->pixmap();
        break;
    case CustomerVersion::Quorvel:
        lblVer->move(twips::toPixelsX(kVersionLeft), lblVer->y());
        resize(width(), twips::toPixelsY(kDesignHeight));
        break;
    }
    lblVer->setText(ProgramVersion::ReleaseText());
    // Centring comes last because each edition may have changed the size.
    CenterForm(this);
}

void frmIntro::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void frmIntro::Timer1_Timer()
{
    Timer1->setEnabled(false);
    close();
}

void frmIntro::closeEvent(QCloseEvent *event)
{
    event->accept();
    Form_Unload();
}

void frmIntro::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set before the calls below, so a further close event during them returns at once and
    // AfterSplash is not run twice.
    m_unloaded = true;
    Timer1->setEnabled(false);
    // Deletion after a close is deferred, so without this the splash would still be listed while
    // AfterSplash runs.
    platform::OpenWindows::remove(this);
    StartUp::AfterSplash();
}
