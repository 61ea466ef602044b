/*
 * Checks an operator's login and opens the main window. Form_Load copies the accounts from the
 * store and lists them in the same order, so a list position is also an index into m_accounts. The
 * OK button and the Enter key both lead to cmdOK_Click, which lets UserStore::Login decide and
 * either shows a message and stays open, or opens the main window, sets the rights and closes.
 * closeEvent reads m_loggedIn to tell a finished login from a cancelled one.
 */
#include "frmPassword.h"

#include "Artwork.h"
#include "Globals.h"
#include "public/Modulo1.h"
#include "OpenWindows.h"
#include "ProgramVersion.h"
#include "StartUp.h"
#include "Twips.h"
#include "Ui.h"
#include "window/frmGroup.h"

#include <Clock.h>
#include <WindowPlacement.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {

constexpr double kWidth = 5400;
constexpr double kBand = 900;   // the title band above the entries
constexpr double kHeight = 2280 + kBand;
constexpr double kLabelLeft = 300;
constexpr double kLabelWidth = 1200;
constexpr double kBoxLeft = 1560;
constexpr double kBoxWidth = 3540;
constexpr double kRowHeight = 345;

// Turns a rectangle in twips into pixels, so the layout below can be given in design units.
QRect at(double left, double top, double width, double height)
{
    return twips::toPixels(QRectF(left, top, width, height));
}

} // namespace

frmPassword::frmPassword(const UserStore &store, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_store(store)
{
    setObjectName(QStringLiteral("frmPassword"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Login"));
    setWindowIcon(Artwork::programIcon());
    setFixedSize(twips::toPixels(QSizeF(kWidth, kHeight)));
    platform::placement::setAnchor(this, platform::placement::Anchor::Screen);

    lblLogin = new QLabel(QStringLiteral("Login:"), this);
    lblLogin->setObjectName(QStringLiteral("lblLogin"));
    lblLogin->setGeometry(at(kLabelLeft, kBand + 360, kLabelWidth, kRowHeight));
    cmbLoginList = new QComboBox(this);
    cmbLoginList->setObjectName(QStringLiteral("cmbLoginList"));
    cmbLoginList->setEditable(true);
    // Typed text must not become a list entry, or list positions would no longer match m_accounts.
    cmbLoginList->setInsertPolicy(QComboBox::NoInsert);
    cmbLoginList->setGeometry(at(kBoxLeft, kBand + 360, kBoxWidth, kRowHeight));
    lblLogin->setBuddy(cmbLoginList);

    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setGeometry(at(kLabelLeft, kBand + 900, kLabelWidth, kRowHeight));
    TextPassword = new QLineEdit(this);
    TextPassword->setObjectName(QStringLiteral("TextPassword"));
    TextPassword->setEchoMode(QLineEdit::Password);
    TextPassword->setGeometry(at(kBoxLeft, kBand + 900, kBoxWidth, kRowHeight));
    lblPassword->setBuddy(TextPassword);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Right-aligned with the boxes: the left edge is 1560 + 3540 - 1260 = 3840, which puts the
    // right edge at 5100 like theirs.
    cmdOK->setGeometry(at(kBoxLeft + kBoxWidth - 1260, kBand + 1530, 1260, 420));
    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::cmdOK_Click);

    // Enter runs the OK action in the list (its own text box included) and in
    // the password box; other keys are the controls' own.
    cmbLoginList->installEventFilter(this);
    if (cmbLoginList->lineEdit())
        cmbLoginList->lineEdit()->installEventFilter(this);
    TextPassword->installEventFilter(this);

    // Leaves 8 pixels free above and below the mark. paintEvent works out the same side to place
    // the text, so change both together.
    const int side = twips::toPixelsY(kBand) - 16;
    m_mark = Artwork::makerLogo(side, devicePixelRatioF());
    // Keeps the part before " rel. ", as "Name rel. 1" gives "Name"; a name without that separator
    // stays whole.
    m_product = ProgramVersion::AppName(ProgramVersion::Edition()).section(QStringLiteral(" rel. "), 0, 0);

    platform::OpenWindows::add(this);
    Form_Load();
}

frmPassword::~frmPassword()
{
    platform::OpenWindows::remove(this);
}

void frmPassword::Form_Load()
{
    m_accounts = m_store.GetUsers();
    for (const UserAccount &account : std::as_const(m_accounts))
        cmbLoginList->addItem(account.displayName());
    CenterForm(this);
}

// Returning true swallows Enter, so the control does not act on it as well; all other events go on
// to the base class.
bool frmPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPassword::cmdOK_Click()
{
    // A message box or the main window's load runs the event loop: a second
    // Enter meanwhile must not check again or open a second main window.
    if (m_checking)
        return;
    m_checking = true;
    // Becomes null when the window is deleted during a nested event loop. Members may be touched
    // after such a call only while it is set.
    const QPointer<frmPassword> self(this);
    int index = -1;
    {
        // A password check is a slow key derivation.
        platform::BusyCursor busy;
        // The list holds the accounts in their order; an entry counts as
        // picked while the box shows its text.
        const int entry = cmbLoginList->currentIndex();
        // Editing the text does not by itself move currentIndex. With entry 2 chosen and its text
        // then changed, the texts differ and -1 is passed, so the login goes by what was typed.
        const int picked = entry >= 0 && cmbLoginList->itemText(entry) == cmbLoginList->currentText() ? entry : -1;
        index = UserStore::Login(m_accounts, cmbLoginList->currentText(), TextPassword->text(),
                                 platform::currentDateTime(), picked);
    }
    // A negative index means no login, with one message for every cause. The busy cursor's block
    // has ended by now, so it does not last through the message box.
    if (index < 0) {
        platform::Ui::msgBox(InvalidMessage, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, InvalidTitle);
        if (self)
            m_checking = false;
        return;
    }
    // Read before the main window opens, because this window, and m_accounts with it, may be gone
    // when that call returns.
    const bool administrator = m_accounts.at(index).administrator;
    // Set before the main window loads: if this window is closed meanwhile, closeEvent must not
    // end the program.
    m_loggedIn = true;
    frmGroup *main = StartUp::ShowMainWindow();
    if (main)
        main->setUserManagerEnabled(administrator);
    UserIsAdministrator = administrator;
    // m_checking stays set on this path, so no further Enter can start another login while the
    // window closes.
    if (self)
        close();
}

void frmPassword::paintEvent(QPaintEvent *)
{
    // A title band with the program's mark, so the window says whose login it is.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect band(0, 0, width(), twips::toPixelsY(kBand));
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, QColor(0x16, 0x25, 0x36));
    g.setColorAt(1, QColor(0x1f, 0x33, 0x4a));
    p.fillRect(band, g);
    p.setPen(QColor(0x3a, 0xa0, 0xff));
    // The bottom of a QRect is its last row inside, so the line lies on the band's own lowest
    // pixel row.
    p.drawLine(band.bottomLeft(), band.bottomRight());
    const int side = band.height() - 16;
    p.drawPixmap(QPoint(twips::toPixelsX(kLabelLeft), 8), m_mark);
    QFont f = font();
    f.setPointSizeF(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xee, 0xf3, 0xf8));
    // The text starts 12 pixels right of the mark. The rectangle runs past the window's right
    // edge, which does no harm to left-aligned text.
    p.drawText(QRect(twips::toPixelsX(kLabelLeft) + side + 12, 0, width(), band.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_product);
}

void frmPassword::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Done here as well as in the destructor, since deletion after a close comes later and the
    // list should drop the window now.
    platform::OpenWindows::remove(this);
    if (!m_loggedIn)
        StartUp::EndProgram(0);
}
