/*
 * Builds and runs the Users Manager window: a list of accounts read from the user store, fields to
 * type one account, and commands that add, edit or remove. New and Edit open the fields and swap
 * the command buttons for OK and Cancel; m_editing and the name pair saved by Edit tell OK whether
 * to add or replace. OK checks the entry, storeAccount writes it, and the list is then read again
 * from the store, so it shows what was kept. Message boxes let the window be destroyed while they
 * are open, so code that uses the window after one first tests a QPointer to it.
 */
#include "frmUsers.h"

#include "app/Artwork.h"
#include "OpenWindows.h"
#include "Twips.h"
#include "Ui.h"

#include <AnsiGuard.h>
#include <Clock.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

// Design in twips: a title band, the list on the left, the fields on the
// right, the commands under the list.
constexpr double kWidth = 10200;
constexpr double kBand = 900;
constexpr double kHeight = 6600;
constexpr double kListLeft = 240;
constexpr double kListTop = kBand + 240;
constexpr double kListWidth = 6300;
constexpr double kListHeight = 4380;
constexpr double kFieldLeft = 6780;
constexpr double kFieldWidth = 3180;
constexpr double kFieldHeight = 330;
// Comes to 1140 + 4380 + 240 = 5760 twips, so the buttons end at 6180 and leave 420 free above the
// lower edge at 6600.
constexpr double kButtonTop = kListTop + kListHeight + 240;
constexpr double kButtonWidth = 1260;
constexpr double kButtonHeight = 420;
constexpr double kButtonGap = 140;

const QColor kBandTop(0x16, 0x25, 0x36);
const QColor kBandBottom(0x1f, 0x33, 0x4a);
const QColor kBackgroundTop(0x24, 0x36, 0x4b);
const QColor kBackgroundBottom(0x17, 0x24, 0x33);
const QColor kAccent(0x3a, 0xa0, 0xff);
const QColor kLabelOn(Qt::white);
const QColor kLabelOff(0x8a, 0x96, 0xa3);
const QColor kBoxOff(0xc5, 0xcd, 0xd6);

const QString kWarning = QStringLiteral("Warning!");

// Takes design twips and gives the pixel rectangle that setGeometry needs; controls are placed
// through it so that they scale alike.
QRect at(double left, double top, double width, double height)
{
    return twips::toPixels(QRectF(left, top, width, height));
}

double buttonLeft(int slot)
{
    // Slots are 1400 twips apart: slot 0 starts at 240 and slot 3 at 4440, ending at 5700, inside
    // the list's right edge at 6540.
    return kListLeft + slot * (kButtonWidth + kButtonGap);
}

// Field rows from the top of the list: a label and its box below it.
double rowTop(int row)
{
    // Row 1 starts at 1140 + 660 = 1800. A label takes the first 240 twips and its box the next
    // 330, which leaves 90 before the following row.
    return kListTop + row * 660;
}

// An empty part still leaves the separating space inside the quotes, so a lone first name A is
// shown as 'A '.
QString pairText(const QString &name, const QString &lastName)
{
    return QStringLiteral("'") + name + QLatin1Char(' ') + lastName + QStringLiteral("'");
}

void warn(const QString &message)
{
    Ui::msgBox(message, MsgButtons::Ok, MsgIcon::Exclamation, kWarning);
}

// A failed write is shown as an error; every other failure counts as a refusal and gets the milder
// warning box. Both show the reason the store gave.
void reportFailure(const UserStoreResult &result)
{
    if (result.status == UserStoreResult::Status::WriteFailed)
        Ui::msgBox(result.reason, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
    else
        warn(result.reason);
}

// Labels, the expiry box and the role options: white on the window's dark
// background while open to typing, grey while locked.
void setCaptionColours(QWidget *w)
{
    // Only this widget's copy of the palette is changed. Active and Inactive get the same colour,
    // so a caption does not change when another window takes the focus.
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::WindowText, kLabelOn);
    p.setColor(QPalette::Disabled, QPalette::WindowText, kLabelOff);
    w->setPalette(p);
}

// Sets the fill behind the text, the Base role, so a locked box turns grey by its enabled state
// alone and setTyping needs no colour code.
void setBoxColours(QLineEdit *box)
{
    QPalette p = box->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Base, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Base, kBoxOff);
    box->setPalette(p);
}

} // namespace

// Creates every control before Form_Load runs, because Form_Load clears, locks and fills them
// through the member pointers.
frmUsers::frmUsers(const UserStore &store, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_store(store)
{
    setObjectName(QStringLiteral("frmUsers"));
    // Closing deletes the window, so it must be created with new, and holders of a pointer to it
    // must expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Users Manager"));
    setWindowIcon(Artwork::programIcon());
    // The controls stand at absolute positions with no layout to move them, so the window must not
    // be resized.
    setFixedSize(twips::toPixels(QSizeF(kWidth, kHeight)));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(at(kListLeft, kListTop, kListWidth, kListHeight));
    ListView1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Last Name"), QStringLiteral("Member of"),
                                QStringLiteral("Expire date")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAlternatingRowColors(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    // Keeps the last column at the width Form_Load gives it instead of letting it fill the rest of
    // the list.
    ListView1->header()->setStretchLastSection(false);

    // Creates a box with its caption above it and stores both in the members passed by reference.
    // The caption's object name is the box's with the first three letters replaced: txtName gives
    // lblName.
    const auto field = [this](QLabel *&caption, QLineEdit *&box, const char *name, const char *text, int row) {
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(MaxFieldLength);
        box->setGeometry(at(kFieldLeft, rowTop(row) + 240, kFieldWidth, kFieldHeight));
        setBoxColours(box);
        caption = new QLabel(QLatin1String(text), this);
        caption->setObjectName(QStringLiteral("lbl") + QLatin1String(name).mid(3));
        caption->setGeometry(at(kFieldLeft, rowTop(row), kFieldWidth, 240));
        caption->setBuddy(box);
        setCaptionColours(caption);
    };
    field(lblName, txtName, "txtName", "Name", 0);
    field(lblLastName, txtLastName, "txtLastName", "Last name", 1);
    field(lblPassword, txtPassword, "txtPassword", "Password", 2);
    field(lblConfirmPassword, txtConfirmPassword, "txtConfirmPassword", "Confirm Password", 3);
    for (QLineEdit *box : {txtPassword, txtConfirmPassword})
        box->setEchoMode(QLineEdit::Password);
    // The names go into Users.pwd as single-byte text; a password is kept
    // only as a digest of its own, so it may hold any character.
    for (QLineEdit *box : {txtName, txtLastName})
        platform::AnsiGuard::attach(box);

    chkExpireDate = new QCheckBox(QStringLiteral("Expire Date"), this);
    chkExpireDate->setObjectName(QStringLiteral("chkExpireDate"));
    chkExpireDate->setGeometry(at(kFieldLeft, rowTop(4) + 60, 1560, kFieldHeight));
    setCaptionColours(chkExpireDate);
    dtExpireDate = new QDateEdit(this);
    dtExpireDate->setObjectName(QStringLiteral("dtExpireDate"));
    dtExpireDate->setCalendarPopup(true);
    dtExpireDate->setGeometry(at(kFieldLeft + 1620, rowTop(4) + 60, kFieldWidth - 1620, kFieldHeight));

    optAdministrator = new QRadioButton(QStringLiteral("Administrator"), this);
    optAdministrator->setObjectName(QStringLiteral("optAdministrator"));
    optAdministrator->setGeometry(at(kFieldLeft, rowTop(5) + 60, 1560, kFieldHeight));
    optUser = new QRadioButton(QStringLiteral("User"), this);
    optUser->setObjectName(QStringLiteral("optUser"));
    optUser->setGeometry(at(kFieldLeft + 1620, rowTop(5) + 60, kFieldWidth - 1620, kFieldHeight));
    for (QWidget *w : {static_cast<QWidget *>(optAdministrator), static_cast<QWidget *>(optUser)})
        setCaptionColours(w);

    // Creates a button in a slot under the list and ties its click to a member function. OK and
    // Cancel reuse slots 1 and 2 of Edit and Remove, which works because StartEditing and
    // EndEditing show only one set at a time.
    const auto command = [this](const char *name, const char *caption, int slot, void (frmUsers::*handler)()) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(at(buttonLeft(slot), kButtonTop, kButtonWidth, kButtonHeight));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    cmdNew = command("cmdNew", "New", 0, &frmUsers::cmdNew_Click);
    cmdEdit = command("cmdEdit", "Edit", 1, &frmUsers::cmdEdit_Click);
    cmdRemove = command("cmdRemove", "Remove", 2, &frmUsers::cmdRemove_Click);
    cmdRemoveAll = command("cmdRemoveAll", "Remove All", 3, &frmUsers::cmdRemoveAll_Click);
    cmdOk = command("cmdOk", "OK", 1, &frmUsers::cmdOk_Click);
    cmdCancel = command("cmdCancel", "Cancel", 2, &frmUsers::cmdCancel_Click);
    // The window opens with no entry under way, the same button state that EndEditing restores.
    cmdOk->hide();
    cmdCancel->hide();
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!m_editing)
            cmdEdit_Click();
    });

    // The logo is 16 pixels lower than the band, so paintEvent can draw it at 8 pixels from the
    // top with an equal margin below.
    m_mark = Artwork::makerLogo(twips::toPixelsY(kBand) - 16, devicePixelRatioF());
    platform::OpenWindows::add(this);
    Form_Load();
}

frmUsers::~frmUsers()
{
    // Covers a window destroyed without being closed. After a normal close closeEvent has already
    // made this call, so it then comes a second time.
    platform::OpenWindows::remove(this);
}

void frmUsers::Form_Load()
{
    // Each column gets a quarter of 6200 twips, 1550, so the four together stay 100 short of the
    // list's width.
    const int column = twips::toPixelsX((kListWidth - 100) * 25 / 100);
    for (int c = 0; c < 4; ++c)
        ListView1->setColumnWidth(c, column);
    ClearFields();
    DisableTyping();
    RefreshUsersList();
}

// ---- typing ---------------------------------------------------------------------

void frmUsers::EnableTyping()
{
    setTyping(true);
}

void frmUsers::DisableTyping()
{
    setTyping(false);
}

// Captions are switched along with their boxes because their grey comes from the Disabled colours
// of the palette.
void frmUsers::setTyping(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{txtName, txtLastName, txtPassword, txtConfirmPassword,
                                                        chkExpireDate, dtExpireDate, optAdministrator, optUser,
                                                        lblName, lblLastName, lblPassword, lblConfirmPassword})
        w->setEnabled(enabled);
}

void frmUsers::StartEditing()
{
    EnableTyping();
    for (QPushButton *b : {cmdNew, cmdEdit, cmdRemove, cmdRemoveAll})
        b->hide();
    cmdOk->show();
    cmdCancel->show();
    // Must follow EnableTyping, since a disabled box cannot take the focus.
    txtName->setFocus();
}

void frmUsers::EndEditing()
{
    DisableTyping();
    for (QPushButton *b : {cmdNew, cmdEdit, cmdRemove, cmdRemoveAll})
        b->show();
    cmdOk->hide();
    cmdCancel->hide();
}

void frmUsers::ClearFields()
{
    for (QLineEdit *box : {txtName, txtLastName, txtPassword, txtConfirmPassword})
        box->clear();
    chkExpireDate->setChecked(false);
    // The date box returns to today even though the expiry is unticked, so ticking it later starts
    // from the current day and not from the last account's date.
    dtExpireDate->setDate(platform::currentDateTime().date());
    optAdministrator->setChecked(true);
}

// Rebuilds the list from the store. Clearing deletes the old rows and the selection with them, so
// row pointers taken earlier must not be used afterwards.
void frmUsers::RefreshUsersList()
{
    ListView1->clear();
    const QList<UserAccount> accounts = m_store.GetUsers();
    for (const UserAccount &account : accounts) {
        auto *row = new QTreeWidgetItem(ListView1);
        row->setText(0, account.name);
        row->setText(1, account.lastName);
        row->setText(2, account.administrator ? QStringLiteral("Administrators") : QStringLiteral("Users"));
        // An empty or malformed date parses to an invalid QDate; the column then stays blank and
        // no date is attached to the row.
        const QDate expiry = QDate::fromString(account.expireDate, QStringLiteral("yyyy-MM-dd"));
        if (expiry.isValid()) {
            row->setText(3, QLocale().toString(expiry, QLocale::ShortFormat));
            // The shown text depends on the locale, so the date itself is kept with the row for
            // cmdEdit_Click to read back without parsing.
            row->setData(3, Qt::UserRole, expiry);
        }
    }
    const bool any = !accounts.isEmpty();
    // New is left out: it is the one command that makes sense with an empty store.
    for (QPushButton *b : {cmdRemove, cmdEdit, cmdRemoveAll})
        b->setEnabled(any);
}

// Gives the name pair that identifies an account in the store. On false the two outputs are left
// as they were.
bool frmUsers::selectedPair(QString &name, QString &lastName) const
{
    const QTreeWidgetItem *row = ListView1->currentItem();
    // A row can be current without being selected, so both are tested before a command acts on it.
    if (!row || !row->isSelected())
        return false;
    name = row->text(0);
    lastName = row->text(1);
    return true;
}

// ---- commands -------------------------------------------------------------------

void frmUsers::cmdNew_Click()
{
    StartEditing();
    // Sends cmdOk_Click down its adding branch; the saved pair is emptied because no stored
    // account is being replaced.
    m_editing = false;
    m_editedName.clear();
    m_editedLastName.clear();
    for (QLineEdit *box : {txtName, txtLastName, txtPassword, txtConfirmPassword})
        box->clear();
    chkExpireDate->setChecked(false);
}

void frmUsers::cmdEdit_Click()
{
    const QTreeWidgetItem *row = ListView1->currentItem();
    if (!row || !row->isSelected())
        return;
    StartEditing();
    // The original pair is kept apart from the boxes: the store still knows the account by it
    // after the operator has typed a new name, and picking another row meanwhile does not change
    // which account is replaced.
    m_editedName = row->text(0);
    m_editedLastName = row->text(1);
    txtName->setText(m_editedName);
    txtLastName->setText(m_editedLastName);
    m_editing = true;
    // The password is never shown; both boxes start empty.
    txtPassword->clear();
    txtConfirmPassword->clear();
    // A row without an attached date yields an invalid one, which leaves the expiry unticked and
    // puts today in the date box.
    const QDate expiry = row->data(3, Qt::UserRole).toDate();
    chkExpireDate->setChecked(expiry.isValid());
    dtExpireDate->setDate(expiry.isValid() ? expiry : platform::currentDateTime().date());
    if (m_store.IsAdministrator(m_editedName, m_editedLastName))
        optAdministrator->setChecked(true);
    else
        optUser->setChecked(true);
}

// Reports the problem itself, so the caller only has to return.
bool frmUsers::storeReadable()
{
    if (m_store.isReadable())
        return true;
    // Read as empty, it would pass every check of an empty store.
    Ui::msgBox(QStringLiteral("The user file %1 cannot be read, so it is not changed.").arg(m_store.fileName()),
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
    return false;
}

void frmUsers::cmdOk_Click()
{
    // Comes before the checks below because they count and look up accounts in the store.
    if (!storeReadable())
        return;
    const QString name = txtName->text().trimmed();
    const QString lastName = txtLastName->text().trimmed();
    // The trimmed text goes back into the boxes so that the character check, which is given the
    // boxes, sees the same text that will be stored.
    txtName->setText(name);
    txtLastName->setText(lastName);
    // One of the two names is enough; only an entry with both blank is refused.
    if (name.isEmpty() && lastName.isEmpty()) {
        warn(QStringLiteral("The field 'Name' or 'Last Name' must be filled. Please retry."));
        return;
    }
    if (!platform::AnsiGuard::accepts({txtName, txtLastName}))
        return;
    // Passwords are compared exactly as typed, without trimming, so a leading or trailing space
    // counts.
    if (txtPassword->text() != txtConfirmPassword->text()) {
        warn(QStringLiteral("Error entering password. Please retry."));
        return;
    }
    const QString present = QStringLiteral("The user ") + pairText(name, lastName)
                            + QStringLiteral(" is just present.\r\nPlease change 'Name' field or 'Last Name' field.");
    if (m_editing) {
        // The lookup is skipped when the pair is unchanged, since the account would find itself
        // and an edit of just the password, role or expiry would be refused.
        if ((name != m_editedName || lastName != m_editedLastName) && m_store.UserExist(name, lastName)) {
            warn(present);
            return;
        }
        // Asks about the original pair, the one still in the store. With one administrator a
        // change to User is refused; with two it passes and one remains.
        if (m_store.IsAdministrator(m_editedName, m_editedLastName) && m_store.NumAdministrators() <= 1
            && optUser->isChecked()) {
            const QPointer<frmUsers> self(this);
            warn(QStringLiteral("Warning: only one administrator is present. \r\nThe administrator ")
                 + pairText(m_editedName, m_editedLastName) + QStringLiteral(" can not be changed to user."));
            if (self)
                optAdministrator->setChecked(true);
            return;
        }
    } else {
        // An empty store accepts only an administrator, so there is someone in that role from the
        // first account on.
        if (m_store.NumTotUsers() == 0 && optUser->isChecked()) {
            warn(QStringLiteral("Sorry. The first insert must be an 'Administrator'.\r\nThe user will not be added."));
            return;
        }
        if (m_store.UserExist(name, lastName)) {
            warn(present);
            return;
        }
    }
    const QPointer<frmUsers> self(this);
    // False means the entry stays open with what was typed. The window may also have gone during a
    // message, in which case no control may be touched.
    if (!storeAccount(name, lastName) || !self)
        return;
    ClearFields();
    DisableTyping();
    RefreshUsersList();
    EndEditing();
}

// Returns true when the entry is finished, not strictly when the account was stored: a full store
// counts as finished too.
bool frmUsers::storeAccount(const QString &name, const QString &lastName)
{
    const QPointer<frmUsers> self(this);
    const QString password = txtPassword->text();
    // Both boxes left empty give the account an empty password: anyone who
    // picks it logs in. That is allowed, but never by accident.
    if (password.isEmpty()) {
        // An edit opens with both boxes empty, so one that leaves them alone is asked this as
        // well.
        const MsgResult answer =
            Ui::msgBox(QStringLiteral("No password was typed: anyone can log in as ") + pairText(name, lastName)
                           + QStringLiteral(" without one.\r\nStore the account without a password?"),
                       MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Empty password"), 2);
        if (!self)
            return false;
        if (answer != MsgResult::Yes) {
            txtPassword->setFocus();
            return false;
        }
    }
    // With the box unticked a null date is passed, whatever day the disregarded date box shows.
    const QDate expiry = chkExpireDate->isChecked() ? dtExpireDate->date() : QDate();
    const bool administrator = optAdministrator->isChecked();
    // Declared outside the block so that the busy cursor object is destroyed before any failure
    // message opens.
    UserStoreResult result;
    {
        // Hashing a password takes a noticeable moment.
        platform::BusyCursor busy;
        // An edit replaces the account in one save: it is never lost halfway.
        result = m_editing ? m_store.ReplaceUser(m_editedName, m_editedLastName, name, lastName, password,
                                                 administrator, expiry)
                           : m_store.AddUser(name, lastName, password, administrator, expiry);
    }
    if (result)
        return true;
    // The result is a local value and stays readable even if the window is destroyed while the
    // message is open.
    reportFailure(result);
    // A full store ends the entry as a stored one would; for anything else the
    // operator keeps what was typed and may try again.
    return self && result.status == UserStoreResult::Status::Full;
}

// Nothing typed has reached the store before OK, so dropping the entry only means resetting the
// fields and buttons.
void frmUsers::cmdCancel_Click()
{
    ClearFields();
    DisableTyping();
    RefreshUsersList();
    EndEditing();
}

void frmUsers::cmdRemove_Click()
{
    QString name;
    QString lastName;
    if (!selectedPair(name, lastName))
        return;
    const QPointer<frmUsers> self(this);
    // The last administrator is protected only while other users exist. With one administrator and
    // two users removal is refused; an administrator who is the sole account may go, leaving an
    // empty store whose next account must again be an administrator.
    if (m_store.IsAdministrator(name, lastName) && m_store.NumTotUsers() >= 2 && m_store.NumAdministrators() <= 1) {
        warn(QStringLiteral("Warning: only one administrator is present. \r\nThe administrator ")
             + pairText(name, lastName) + QStringLiteral(" can not be removed."));
        return;
    }
    const MsgResult answer = Ui::msgBox(QStringLiteral("Are you sure to remove the user ") + pairText(name, lastName)
                                            + QStringLiteral("?"),
                                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Remove user?"));
    if (!self)
        return;
    if (answer == MsgResult::Yes) {
        const UserStoreResult result = m_store.RemoveUser(name, lastName);
        if (!result) {
            reportFailure(result);
            if (!self)
                return;
        }
    }
    // Also runs after a No or a failed removal, so the list matches the store in each case.
    RefreshUsersList();
}

// Has no check for the last administrator, because no ordinary user is left behind without one.
void frmUsers::cmdRemoveAll_Click()
{
    const QPointer<frmUsers> self(this);
    const MsgResult answer = Ui::msgBox(QStringLiteral("Are you sure to remove all users?"), MsgButtons::YesNo,
                                        MsgIcon::Question, QStringLiteral("Remove all users?"));
    if (!self)
        return;
    if (answer == MsgResult::Yes) {
        const UserStoreResult result = m_store.RemoveAllUsers();
        if (!result) {
            reportFailure(result);
            // The failure message is a second wait, so the earlier test of the window no longer
            // holds and is repeated.
            if (!self)
                return;
        }
    }
    RefreshUsersList();
}

// ---- the window -------------------------------------------------------------------

void frmUsers::paintEvent(QPaintEvent *)
{
    // Paints from back to front: the background fills the whole window first, and the band, logo,
    // title and rule go over it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, kBackgroundTop);
    background.setColorAt(1, kBackgroundBottom);
    p.fillRect(rect(), background);

    const QRect band(0, 0, width(), twips::toPixelsY(kBand));
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, kBandTop);
    g.setColorAt(1, kBandBottom);
    p.fillRect(band, g);
    p.setPen(kAccent);
    // The bottom of a QRect is its last row of pixels, so the accent line lies inside the band and
    // not below it.
    p.drawLine(band.bottomLeft(), band.bottomRight());
    const int side = band.height() - 16;
    const int left = twips::toPixelsX(kListLeft);
    p.drawPixmap(QPoint(left, 8), m_mark);
    QFont f = font();
    f.setPointSizeF(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xee, 0xf3, 0xf8));
    // The title starts 12 pixels after a square as high as the logo, so a logo wider than its
    // height would reach towards the text.
    p.drawText(QRect(left + side + 12, 0, width(), band.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Users Manager"));

    // A thin rule between the list and the fields.
    const int x = twips::toPixelsX((kListLeft + kListWidth + kFieldLeft) / 2);
    p.setPen(QColor(0x33, 0x4a, 0x63));
    // The rule stands at 6660 twips, halfway between the list's right edge at 6540 and the fields
    // at 6780.
    p.drawLine(x, twips::toPixelsY(kListTop), x, twips::toPixelsY(kListTop + kListHeight));
}

// Takes the window off the open list at once, ahead of the destructor. Closing is accepted without
// a question, so an unfinished entry is dropped.
void frmUsers::closeEvent(QCloseEvent *event)
{
    platform::OpenWindows::remove(this);
    event->accept();
}
