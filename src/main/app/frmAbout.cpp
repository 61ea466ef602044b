/*
 * Builds a small fixed-size dialog and dresses it for the running edition. The constructor places
 * the child widgets from lengths in twips, enters the dialog in the open-window list and then
 * calls Form_Load, which picks background, title and logo by edition and fills in the version
 * texts. Form_Load uses the labels, the line and both logos without testing them, so it has to run
 * after they exist.
 */
#include "frmAbout.h"

#include "Artwork.h"
#include "public/Modulo1.h"
#include "OpenWindows.h"
#include "ProgramVersion.h"
#include "public/Public.h"
#include "Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Twips, 1440 to the inch. The logo starts at 300 and ends at 300 + 1080 = 1380, so text from 1680
// keeps a gap of 300.
constexpr double kWidth = 6300;
constexpr double kHeight = 3660;
constexpr double kLogoSide = 1080;
constexpr double kTextLeft = 1680;

QRect at(double left, double top, double width, double height)
{
    return twips::toPixels(QRectF(left, top, width, height));
}

QLabel *label(QWidget *parent, const char *name, const QRect &place, double points, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    QFont f = l->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(twips::toPixels(QSizeF(kWidth, kHeight)));
    setAutoFillBackground(true);

    const int logo = twips::toPixelsX(kLogoSide);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    // Both logos take the same square, so Form_Load must leave at most one of them visible.
    Image2->setGeometry(at(300, 300, kLogoSide, kLogoSide));
    Image2->setPixmap(Artwork::makerLogo(logo, devicePixelRatioF()));
    picBrevio = new QLabel(this);
    picBrevio->setObjectName(QStringLiteral("picBrevio"));
    picBrevio->setGeometry(at(300, 300, kLogoSide, kLogoSide));
    picBrevio->setPixmap(Artwork::editionLogo(logo, devicePixelRatioF()));

    // The width keeps a right margin of 300: 6300 - 1680 - 300 = 4320, so the text ends at 6000.
    lblTitle = label(this, "lblTitle", at(kTextLeft, 300, kWidth - kTextLeft - 300, 480), 15, true);
    lblVersion = label(this, "lblVersion", at(kTextLeft, 840, kWidth - kTextLeft - 300, 300), 10, false);
    lblDescription = label(this, "lblDescription", at(kTextLeft, 1200, kWidth - kTextLeft - 300, 540), 9.5, false);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setGeometry(at(300, 2040, kWidth - 600, 15));
    // No frame shape is set; the line shows only as a filled background, which Form_Load colours
    // through the Window role.
    Line1->setAutoFillBackground(true);

    lblCopyright = label(this, "lblCopyright", at(300, 2220, kWidth - 600, 300), 8.5, false);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Placed from the bottom right corner: left 4740, top 2940.
    cmdOK->setGeometry(at(kWidth - 300 - 1260, kHeight - 300 - 420, 1260, 420));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    platform::OpenWindows::add(this);
    Form_Load();
}

// The entry made in the constructor goes here, so the list keeps no pointer to a destroyed dialog.
frmAbout::~frmAbout()
{
    platform::OpenWindows::remove(this);
}

QColor frmAbout::backColor() const
{
    return palette().color(QPalette::Window);
}

void frmAbout::Form_Load()
{
    QColor back;
    // There is no default, so a new edition needs its own case: without one back stays an invalid
    // colour and neither logo is hidden.
    switch (ProgramVersion::Edition()) {
    case CustomerVersion::Brevio:
        back = QColor(0, 0, 128);
        picBrevio->setVisible(true);
        Image2->setVisible(false);
        lblTitle->setText(QStringLiteral("Selvar Manager"));
        setWindowTitle(QStringLiteral("About Selvar Manager"));
        break;
    case CustomerVersion::Castrane:
        back = QColor(0, 0, 128);
        picBrevio->setVisible(false);
        Image2->setVisible(false);
        lblTitle->setText(QStringLiteral("CastraneControl Manager"));
        setWindowTitle(QStringLiteral("About CastraneControl Manager"));
        break;
    case CustomerVersion::Quorvel:
        back = QColor(0, 0, 64);
        Image2->setVisible(true);
        picBrevio->setVisible(false);
        lblTitle->setText(ProgramVersion::Title());
        setWindowTitle(QStringLiteral("About ") + ProgramVersion::Title());
        break;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, QColor(0xf2, 0xf5, 0xf8));
    setPalette(pal);
    QPalette line = Line1->palette();
    line.setColor(QPalette::Window, QColor(0x5a, 0x78, 0xa8));
    Line1->setPalette(line);
    QPalette dim = lblCopyright->palette();
    dim.setColor(QPalette::WindowText, QColor(0xb4, 0xc2, 0xd4));
    lblCopyright->setPalette(dim);
    lblDescription->setPalette(dim);

    lblVersion->setText(ProgramVersion::ReleaseText());
    lblCopyright->setText(ProgramVersion::LegalCopyright());
    lblDescription->setText(ProgramVersion::FileDescription());
    SetTopMost(this, true);
}
