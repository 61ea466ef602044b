/*
 * Lets the operator pick a slot from a two-column list and, in save mode, type a name for it, then
 * holds the choice for reading after the modal run. The amplifier's name, model and id must be set
 * before the window is shown, because the title is built at that moment. Making a row current
 * copies its name into the box, and Confirm checks the slot and the name before storing both. The
 * confirmed flag is cleared on showing and set only by a successful Confirm, so it must be read
 * before the number and name.
 */
#include "frmPresetList.h"

#include "app/Artwork.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Twips.h"

#include <AnsiGuard.h>
#include <Ui.h>

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Design, in twips.
constexpr double kWidth = 5400;
constexpr double kMargin = 120;
const QRectF kList(kMargin, kMargin, kWidth - 2 * kMargin, 3600);
const QRectF kNameLabel(kMargin, 3840, 1320, 315);
const QRectF kNameBox(1500, 3840, kWidth - kMargin - 1500, 315);
// The two buttons are placed from the right edge: Confirm starts at 5400 - 120 - 2400 - 120 = 2760
// and ends at 3960, Cancel starts at 4080, which leaves a gap of 120.
const QRectF kConfirm(kWidth - kMargin - 2 * 1200 - 120, 4320, 1200, 375);
const QRectF kCancel(kWidth - kMargin - 1200, 4320, 1200, 375);
constexpr double kHeight = 4320 + 375 + kMargin;
constexpr double kNumberColumn = 450;

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

// Judges a key by the first character it types. Codes 32 to 127 pass, as do the control characters
// of Enter (13), Backspace (8) and Ctrl+C (3); an accented letter such as code 233 does not.
bool acceptedKey(const QKeyEvent *key)
{
    const QString text = key->text();
    if (text.isEmpty())
        return true; // keys that type nothing (arrows, Delete) are the box's own
    const ushort code = text.at(0).unicode();
    return (code >= 32 && code <= 127) || code == 13 || code == 8 || code == 3;
}

} // namespace

frmPresetList::frmPresetList(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPresetList"));
    setWindowTitle(QStringLiteral("Preset list"));
    setWindowIcon(Artwork::programIcon());
    setFixedSize(twips::toPixels(QSizeF(kWidth, kHeight)));

    lstPreset = new QTreeWidget(this);
    lstPreset->setObjectName(QStringLiteral("lstPreset"));
    lstPreset->setGeometry(twips::toPixels(kList));
    lstPreset->setColumnCount(2);
    lstPreset->setHeaderLabels({QString(), QStringLiteral("Name")});
    lstPreset->setRootIsDecorated(false);
    lstPreset->setUniformRowHeights(true);
    lstPreset->setAllColumnsShowFocus(true);
    lstPreset->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPreset->header()->setSectionsMovable(false);
    // Both signals are needed: the change of current row covers the arrow keys, while a click on
    // the row that is already current changes nothing but should still put its name back into the
    // box.
    connect(lstPreset, &QTreeWidget::itemClicked, this, &frmPresetList::lstPreset_Click);
    connect(lstPreset, &QTreeWidget::currentItemChanged, this, &frmPresetList::lstPreset_Click);

    lblPresetName = new QLabel(QStringLiteral("Preset name:"), this);
    lblPresetName->setObjectName(QStringLiteral("lblPresetName"));
    lblPresetName->setGeometry(twips::toPixels(kNameLabel));
    txtPresetName = new QLineEdit(this);
    txtPresetName->setObjectName(QStringLiteral("txtPresetName"));
    txtPresetName->setGeometry(twips::toPixels(kNameBox));
    // The limit also applies to text set by the program, so a longer slot name is cut when its row
    // is chosen.
    txtPresetName->setMaxLength(NameLength);
    txtPresetName->installEventFilter(this);
    // The keys above keep typing to plain characters; a name pasted or
    // composed still goes to the amplifier, so it is guarded as well.
    platform::AnsiGuard::attach(txtPresetName);
    lblPresetName->setBuddy(txtPresetName);

    cmdConfirm = new QPushButton(QStringLiteral("Confirm"), this);
    cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
    cmdConfirm->setGeometry(twips::toPixels(kConfirm));
    // Enter in the name box presses this button, which is why the key filter has to let code 13
    // through.
    cmdConfirm->setDefault(true);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmPresetList::cmdConfirm_Click);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twips::toPixels(kCancel));
    connect(cmdCancel, &QPushButton::clicked, this, &frmPresetList::cmdCancel_Click);

    // Starts in recall mode. The call writes to the name box, so it must come after the box is
    // created.
    setSave(false);
    platform::OpenWindows::add(this);
}

frmPresetList::~frmPresetList()
{
    // Covers a window that is destroyed without having been closed; closeEvent takes the entry off
    // in the other case.
    platform::OpenWindows::remove(this);
}

// Runs at every showing, so a chooser that is shown again starts unconfirmed and with a title for
// the amplifier now set.
void frmPresetList::showEvent(QShowEvent *event)
{
    Form_Load();
    QDialog::showEvent(event);
}

void frmPresetList::Form_Load()
{
    m_confirmed = false;
    setWindowTitle(QStringLiteral("Preset list - ") + m_amplifierName + QStringLiteral(" - ") + m_amplifierModel
                   + QStringLiteral(" - ID") + QString::number(m_amplifierId));
    SetTopMost(this, true);
}

// Read-only stops typing but not setText, so in recall mode the box still shows the name of the
// chosen row.
void frmPresetList::setSave(bool on)
{
    m_save = on;
    txtPresetName->setReadOnly(!on);
}

// The names decide how many rows there are; a slot beyond the end of the used list counts as free.
// With used {true} and names {"A", "B"}, row 1 is a bold "A" and row 2 shows "<empty>".
void frmPresetList::FillList(const QList<bool> &used, const QStringList &names)
{
    lstPreset->clear();
    for (qsizetype n = 0; n < names.size(); ++n) {
        const bool taken = n < used.size() && used.at(n);
        auto *row = new QTreeWidgetItem(lstPreset, {QString::number(n + 1),
                                                    taken ? names.at(n) : QLatin1String(EmptySlot)});
        if (taken) {
            QFont bold = row->font(0);
            bold.setBold(true);
            row->setFont(0, bold);
            row->setFont(1, bold);
        }
    }
    const int numberWidth = twips::toPixelsX(kNumberColumn);
    lstPreset->setColumnWidth(0, numberWidth);
    lstPreset->setColumnWidth(1, qMax(0, lstPreset->width() - (numberWidth + twips::toPixelsX(300))));
    if (lstPreset->topLevelItemCount() > 0) {
        lstPreset->setCurrentItem(lstPreset->topLevelItem(0));
        // Called directly so that the name box is filled even if setting the current row raised no
        // signal.
        lstPreset_Click();
    }
}

void frmPresetList::lstPreset_Click()
{
    // There is no current row while the list is empty, for instance during a refill; the box then
    // keeps its text.
    const QTreeWidgetItem *row = lstPreset->currentItem();
    if (!row)
        return;
    const QString name = row->text(1);
    txtPresetName->setText(name == QLatin1String(EmptySlot) ? QString() : name);
}

// Returning true swallows the key press before the name box sees it. Other events and accepted
// keys take the normal way.
bool frmPresetList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPresetName && event->type() == QEvent::KeyPress
        && !acceptedKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Checks the slot first, then the name, then its characters. A check that fails returns with the
// window still open, so the operator can correct the entry.
void frmPresetList::cmdConfirm_Click()
{
    const QTreeWidgetItem *row = lstPreset->currentItem();
    // A free slot holds nothing to recall.
    if (!row || (!m_save && row->text(1) == QLatin1String(EmptySlot))) {
        Ui::msgBox(QStringLiteral("Select a valid preset slot!"), MsgButtons::Ok, MsgIcon::Exclamation,
                   QStringLiteral("Warning!"));
        return;
    }
    // The amplifier counts a slot without a name as free: a preset saved
    // under no name would be lost.
    const QString name = txtPresetName->text();
    // "<empty>" is refused as a name because a row with that text is treated as free. Trimming
    // serves the test alone: " Hall" is stored with its space.
    if (m_save && (name == QLatin1String(EmptySlot) || name.trimmed().isEmpty())) {
        Ui::msgBox(QStringLiteral("Insert a valid preset name!"), MsgButtons::Ok, MsgIcon::Exclamation,
                   QStringLiteral("Warning!"));
        return;
    }
    if (m_save && !platform::AnsiGuard::accepts({txtPresetName}))
        return;
    // The stored number counts from 0, so the row labelled 3 gives 2. This relies on the rows
    // standing in the order FillList added them. The cast is there because the lookup takes a
    // non-const pointer.
    m_selectedNumber = static_cast<qint16>(lstPreset->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(row)));
    m_selectedName = name;
    m_confirmed = true;
    close();
}

void frmPresetList::cmdCancel_Click()
{
    m_confirmed = false;
    close();
}

// Blocks in its own event loop until the window closes. The result of exec() is dropped, since the
// outcome is held in the members.
void frmPresetList::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void frmPresetList::closeEvent(QCloseEvent *event)
{
    platform::OpenWindows::remove(this);
    QDialog::closeEvent(event);
}
