/*
 * Lets the operator pick an amplifier, reads its model and firmware, and sends it a new firmware
 * image. A choice in cmbDeviceID starts a query whose reply comes back through the
 * InformationArrival signal and fills the text boxes. An update reads the whole file into memory,
 * copies it block by block and ends with WriteFw, which carries the length and checksum. Each
 * exchange engages the device channel and releases it again. Window and protocol may vanish during
 * any wait or message box, so the code holds both in QPointers and checks them afterwards; m_busy
 * keeps a second operation or a close out meanwhile.
 */
#include "frmFirmwareUpdate.h"

#include "app/Artwork.h"
#include "app/FormControls.h"
#include "ProtocolConst.h"
#include "Tools.h"
#include "Twips.h"
#include "clsProtocol.h"

#include <AnsiText.h>
#include <LocaleNumber.h>
#include <OpenWindows.h>
#include <ProgramFolder.h>
#include <SafeFile.h>
#include <Ui.h>
#include <Wait.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

const QString frmFirmwareUpdate::InvalidFileMessage = QStringLiteral("Invalid file specified. Please select a valid file");
const QString frmFirmwareUpdate::ConfirmMessage = QStringLiteral(
    "Before continue please ensure that the model displayed matches the model of the device to update! Continue?");
const QString frmFirmwareUpdate::UpdateFailedMessage = QStringLiteral("Unable to update the device firmware. Please retry!");
const QString frmFirmwareUpdate::NoDeviceMessage = QStringLiteral("Please select the ID of the device to update");
const QString frmFirmwareUpdate::EmptyFileMessage = QStringLiteral("The firmware file is empty. Please select a valid file");
// The text takes its limit from the same constant that readImage checks, so the two cannot drift
// apart.
const QString frmFirmwareUpdate::TooLargeMessage =
    QStringLiteral("The firmware file is too large: an image holds at most %1 bytes. Please select a valid file")
        .arg(frmFirmwareUpdate::MaxImageSize);

namespace {

constexpr double kWidth = 6600;
constexpr double kFieldWidth = 3600;

const QString kFilter = QStringLiteral("Quorvel firmware (*.bin);;All files (*.*)");

// Marks the window busy for the life of the scope: its controls are disabled
// and it refuses to close. Restores both unless the window went meanwhile.
class BusyScope
{
public:
    // flag is a member of the window and is held by reference, so it may be touched only while the
    // window lives.
    BusyScope(frmFirmwareUpdate *window, bool &flag, std::function<void(bool)> enable)
        : m_window(window), m_flag(flag), m_enable(std::move(enable))
    {
        m_flag = true;
        m_enable(false);
    }
    ~BusyScope()
    {
        // The window can be destroyed inside the scope. Its flag and controls are then gone too,
        // and both the reference and the callback would reach into freed memory.
        if (!m_window)
            return;
        m_flag = false;
        m_enable(true);
    }
    // A copy would restore the flag and the controls early, while the first scope still runs.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QPointer<frmFirmwareUpdate> m_window;
    bool &m_flag;
    std::function<void(bool)> m_enable;
};

void message(const QString &text, MsgIcon icon = MsgIcon::None)
{
    Ui::msgBox(text, MsgButtons::Ok, icon);
}

} // namespace

// Rounds up, so that a remainder gets a block of its own: 2 * BlockSize + 1 bytes make 3 blocks,
// and exactly 2 * BlockSize bytes make 2. No bytes or a negative length give 0.
qint64 frmFirmwareUpdate::blockCount(qint64 imageLength)
{
    if (imageLength <= 0)
        return 0;
    return imageLength / BlockSize + (imageLength % BlockSize != 0 ? 1 : 0);
}

// t counts from 1 and must not exceed blockCount(imageLength). All blocks are full but the last,
// which takes what is left: for 2 * BlockSize + 1 bytes, t = 3 gives offset 2 * BlockSize and
// length 1.
frmFirmwareUpdate::Block frmFirmwareUpdate::block(qint64 imageLength, qint32 t)
{
    Block b;
    b.offset = (t - 1) * BlockSize;
    const qint64 left = imageLength - b.offset;
    b.length = static_cast<qint32>(left <= BlockSize ? left : BlockSize);
    return b;
}

frmFirmwareUpdate::frmFirmwareUpdate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFirmwareUpdate"));
    setWindowTitle(QStringLiteral("Firmware update"));
    setWindowIcon(Artwork::programIcon());
    setModal(true);

    const auto box = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(twips::toPixelsX(kFieldWidth));
        return e;
    };
    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // In a dialog an auto-default button is pressed by Enter; without this, Enter in the file
        // box could start an update.
        b->setAutoDefault(false);
        return b;
    };

    Label1 = namedCaption(this, "Label1", "Device ID");
    cmbDeviceID = new QComboBox(this);
    cmbDeviceID->setObjectName(QStringLiteral("cmbDeviceID"));
    cmbDeviceID->setMaxVisibleItems(16);
    cmbDeviceID->setMinimumWidth(twips::toPixelsX(1200));
    Label2 = namedCaption(this, "Label2", "Model");
    txtModel = box("txtModel", true);
    Label3 = namedCaption(this, "Label3", "Actual firmware");
    txtFw = box("txtFw", true);
    lblFirmwareFile = namedCaption(this, "lblFirmwareFile", "Firmware file");
    // The path can also be typed by hand, which is why cmdUpdate_Click checks it again.
    txtFirmwareFile = box("txtFirmwareFile", false);
    cmdUpdateFile = button("cmdUpdateFile", "...");
    cmdUpdateFile->setFixedWidth(twips::toPixelsX(480));
    cmdUpdateFile->setToolTip(QStringLiteral("Choose the firmware file"));
    prbAvanzamento = new QProgressBar(this);
    prbAvanzamento->setObjectName(QStringLiteral("prbAvanzamento"));
    prbAvanzamento->setTextVisible(true);
    prbAvanzamento->setFormat(QStringLiteral("%v / %m"));
    cmdUpdate = button("cmdUpdate", "Update");
    Command1 = button("Command1", "Cancel");
    for (QPushButton *b : {cmdUpdate, Command1})
        b->setMinimumWidth(twips::toPixelsX(1200));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(twips::toPixelsX(180));
    grid->setVerticalSpacing(twips::toPixelsY(120));
    grid->addWidget(Label1, 0, 0);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(cmbDeviceID);
    idRow->addStretch(1);
    grid->addLayout(idRow, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtModel, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(txtFw, 2, 1, 1, 2);
    grid->addWidget(lblFirmwareFile, 3, 0);
    grid->addWidget(txtFirmwareFile, 3, 1);
    grid->addWidget(cmdUpdateFile, 3, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(Command1);

    auto *outer = new QVBoxLayout(this);
    const int margin = twips::toPixelsX(240);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(twips::toPixelsY(180));
    outer->addLayout(grid);
    outer->addWidget(prbAvanzamento);
    outer->addStretch(1);
    outer->addLayout(buttons);
    setFixedWidth(twips::toPixelsX(kWidth));

    // activated fires on the operator's choice alone, so filling and resetting the list in
    // Form_Load sends no query.
    connect(cmbDeviceID, &QComboBox::activated, this, [this] { cmbDeviceID_Click(); });
    connect(cmdUpdateFile, &QPushButton::clicked, this, &frmFirmwareUpdate::cmdUpdateFile_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmFirmwareUpdate::cmdUpdate_Click);
    connect(Command1, &QPushButton::clicked, this, &frmFirmwareUpdate::Command1_Click);

    // The bar keeps its place so that the window does not change size when a
    // transfer starts.
    QSizePolicy keep = prbAvanzamento->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    prbAvanzamento->setSizePolicy(keep);
    prbAvanzamento->setVisible(false);
}

// A window destroyed without passing through done() is still loaded, and the protocol's OnLine
// state has to be given back here.
frmFirmwareUpdate::~frmFirmwareUpdate()
{
    if (m_loaded)
        Form_Unload();
    platform::OpenWindows::remove(this);
}

void frmFirmwareUpdate::setProtocollClass(clsProtocol *protocol)
{
    // Drops the link to the earlier protocol first, so its replies no longer reach this window and
    // setting the same one twice does not deliver each reply twice. Null just detaches. Set the
    // protocol before the window is shown, since Form_Load switches it on line.
    disconnect(m_informationConnection);
    m_objProtocollClass = protocol;
    if (protocol)
        m_informationConnection = connect(protocol, &clsProtocol::InformationArrival, this,
                                          &frmFirmwareUpdate::m_objProtocollClass_InformationArrival);
}

void frmFirmwareUpdate::showEvent(QShowEvent *event)
{
    // Show events can come more than once for one opening. A second load would clear the
    // operator's input and save the OnLine value that the first load had set itself.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmFirmwareUpdate::Form_Load()
{
    m_loaded = true;
    platform::OpenWindows::add(this);
    cmbDeviceID->clear();
    for (int id = 1; id <= 99; ++id)
        cmbDeviceID->addItem(platform::localeWhole(id));
    // No amplifier is chosen at first, so chosenId() gives 0 and an update is refused until the
    // operator picks one.
    cmbDeviceID->setCurrentIndex(-1);
    txtModel->clear();
    txtFw->clear();
    txtFirmwareFile->clear();
    prbAvanzamento->setVisible(false);
    // A range of 0 to 0 would make Qt show a moving busy bar, so the idle range is 0 to 1.
    prbAvanzamento->setRange(0, 1);
    prbAvanzamento->setValue(0);
    setControlsEnabled(true);
    if (m_objProtocollClass) {
        // The old state is saved before it is overwritten; Form_Unload writes it back.
        m_blnSavedOnLine = m_objProtocollClass->OnLine();
        m_objProtocollClass->setOnLine(true);
    }
}

// Clears m_loaded first, so that the destructor does not unload again and the next show loads
// afresh.
void frmFirmwareUpdate::Form_Unload()
{
    m_loaded = false;
    if (m_objProtocollClass)
        m_objProtocollClass->setOnLine(m_blnSavedOnLine);
    platform::OpenWindows::remove(this);
}

void frmFirmwareUpdate::done(int result)
{
    // A query or transfer under way runs to its end: half an image left in the
    // amplifier's flash is worse than a wait.
    if (m_busy)
        return;
    // Unloading comes before QDialog::done, so the protocol has its earlier OnLine state back when
    // finished is emitted and the caller goes on.
    if (m_loaded)
        Form_Unload();
    QDialog::done(result);
}

void frmFirmwareUpdate::closeEvent(QCloseEvent *event)
{
    // done() would refuse as well, but the event has to be marked as ignored for the window to
    // stay open.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmFirmwareUpdate::Command1_Click()
{
    reject();
}

// txtModel and txtFw are left out: they are read-only and stay legible during a transfer.
void frmFirmwareUpdate::setControlsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{cmbDeviceID, txtFirmwareFile, cmdUpdateFile, cmdUpdate,
                                                       Command1})
        w->setEnabled(enabled);
}

// Returns 0 for no usable choice, which covers text that is not a number as well as numbers
// outside 1 to 99.
qint16 frmFirmwareUpdate::chosenId() const
{
    qint32 id = 0;
    const bool ok = platform::numericToInt32(cmbDeviceID->currentText(), &id);
    return ok && id >= 1 && id <= 99 ? static_cast<qint16>(id) : 0;
}

// Tries to engage the channel until it succeeds or until the window or the protocol is gone. After
// true the caller holds the channel and must release it with the same id; after false it must
// return without touching a member, as the window may no longer exist.
bool frmFirmwareUpdate::engageChannel(qint16 id)
{
    const QPointer<frmFirmwareUpdate> self(this);
    const QPointer<clsProtocol> protocol = m_objProtocollClass;
    // The condition uses locals and the parameter, not members, so it can still be evaluated after
    // the window has been destroyed.
    platform::waitUntil([&] { return !self || !protocol || protocol->EngageDeviceChannel(id); }, -1);
    return self && protocol;
}

// ---- information query ---------------------------------------------------------

void frmFirmwareUpdate::cmbDeviceID_Click()
{
    const qint16 id = chosenId();
    if (m_busy || id == 0 || !m_objProtocollClass)
        return;
    const QPointer<frmFirmwareUpdate> self(this);
    const QPointer<clsProtocol> protocol = m_objProtocollClass;
    BusyScope busy(this, m_busy, [this](bool on) { setControlsEnabled(on); });
    platform::BusyCursor hourglass;
    // Emptied before the query, so that a failed one cannot leave the previous amplifier's model
    // beside the new ID.
    txtModel->clear();
    txtFw->clear();
    // Up to three tries, repeated only when the amplifier answers with something other than OK. An
    // exception ends the query at once, and the boxes stay empty unless a reply has filled them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!engageChannel(id))
            return;
        qint16 result = 0;
        bool failed = false;
        try {
            result = protocol->GetInformations(id);
        } catch (const std::exception &) {
            failed = true;
        }
        // Released after each try, also after an exception, or the next engageChannel would wait
        // for a channel held by this window.
        if (protocol)
            protocol->ReleaseDeviceChannel(id);
        if (!self || !protocol || failed || result == ProtocolConst::OK)
            return;
    }
}

void frmFirmwareUpdate::m_objProtocollClass_InformationArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    // Another amplifier's reply would show its model as the one to update.
    if (intIdDevice != chosenId())
        return;
    // Our own copy: the text is the amplifier's, whatever other handlers of the
    // same reply do with theirs.
    const QString text = platform::fromAnsi(QByteArray(strReturn));
    // Replies come in two forms. One starting with R or T is split at commas: "R1,ABC" gives
    // firmware R1 and model ABC.
    if (text.startsWith(QLatin1Char('R')) || text.startsWith(QLatin1Char('T'))) {
        const QStringList fields = text.split(QLatin1Char(','));
        if (fields.size() >= 2) {
            txtModel->setText(fields.at(1));
            txtFw->setText(fields.at(0));
        }
        return;
    }
    // The other form is split at blanks, with the firmware first and the model third: "1.0 x ABC"
    // gives 1.0 and ABC. Empty parts count, so a double blank takes up a place. With too few parts
    // the boxes stay as they are.
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() >= 3) {
        txtModel->setText(words.at(2));
        txtFw->setText(words.at(0));
    }
}

// ---- file and update -----------------------------------------------------------

void frmFirmwareUpdate::cmdUpdateFile_Click()
{
    const QPointer<frmFirmwareUpdate> self(this);
    const QFileInfo current(txtFirmwareFile->text());
    // Opens in the folder of the file already named, if it exists, and otherwise in the program's
    // folder.
    const QString folder = current.isFile() ? current.absolutePath() : platform::programFolder();
    const QString path = Ui::getOpenFileName(QStringLiteral("Open"), folder, kFilter);
    // An empty path means that the dialog was cancelled; the earlier entry is then kept.
    if (self && !path.isEmpty())
        txtFirmwareFile->setText(path);
}

// Reports each failure to the operator itself, so callers simply stop on false. image may be used
// only after true, as a short read leaves part of the file in it.
bool frmFirmwareUpdate::readImage(const QString &path, QByteArray &image)
{
    QFile file(path);
    const auto unreadable = [&file] {
        message(QStringLiteral("Unable to read the firmware file (%1). Please select a valid file").arg(file.errorString()),
                MsgIcon::Exclamation);
        return false;
    };
    // A fifo or device in the file's place would hold the open or the read.
    if (const QString why = platform::notRegularFileReason(path); !why.isEmpty()) {
        message(QStringLiteral("Unable to read the firmware file (%1). Please select a valid file").arg(why),
                MsgIcon::Exclamation);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    const qint64 size = file.size();
    // The size is checked before the read, so an oversized file is never loaded into memory.
    if (size > MaxImageSize) {
        message(TooLargeMessage, MsgIcon::Exclamation);
        return false;
    }
    if (size <= 0) {
        message(EmptyFileMessage, MsgIcon::Exclamation);
        return false;
    }
    image = file.read(size);
    // A read that delivers fewer bytes than the size promised is a failure: a cut image would
    // otherwise be sent with a checksum that matches it.
    return image.size() == size || unreadable();
}

void frmFirmwareUpdate::cmdUpdate_Click()
{
    if (m_busy)
        return;
    const QPointer<frmFirmwareUpdate> self(this);
    const QString path = txtFirmwareFile->text();
    if (!QFileInfo(path).isFile()) {
        message(InvalidFileMessage);
        return;
    }
    const qint16 id = chosenId();
    if (id == 0) {
        message(NoDeviceMessage);
        return;
    }
    // A file that cannot be sent is refused before the operator confirms.
    QByteArray image;
    // What is read here is what gets sent; a change to the file while the question is open has no
    // effect.
    if (!readImage(path, image) || !self)
        return;
    // The model check is the operator's: the window shows what the amplifier
    // reported and asks.
    if (Ui::msgBox(ConfirmMessage, MsgButtons::YesNo, MsgIcon::Question, QString(), 2) != MsgResult::Yes || !self)
        return;
    sendImage(id, image);
}

// Sends a file without using the window's fields: neither the chosen ID nor ConfirmMessage comes
// into play, so the caller answers for the right amplifier.
void frmFirmwareUpdate::SendFirmware(qint16 intDeviceId, const QString &strPath)
{
    if (m_busy || !m_objProtocollClass)
        return;
    const QPointer<frmFirmwareUpdate> self(this);
    QByteArray image;
    if (!readImage(strPath, image) || !self)
        return;
    sendImage(intDeviceId, image);
}

// Copies every block and then calls WriteFw once. The first refusal ends the loop and skips
// WriteFw, so an incomplete image is never submitted for writing. If the window or the protocol
// vanishes, it returns without a message.
void frmFirmwareUpdate::sendImage(qint16 intDeviceId, const QByteArray &image)
{
    if (m_busy || !m_objProtocollClass)
        return;
    const QPointer<frmFirmwareUpdate> self(this);
    const QPointer<clsProtocol> protocol = m_objProtocollClass;
    const qint64 length = image.size();
    const auto blocks = static_cast<qint32>(blockCount(length));
    bool accepted = true;
    {
        // The inner scope ends before the failure message, so the controls work again and the
        // window can be closed by then.
        BusyScope busy(this, m_busy, [this](bool on) { setControlsEnabled(on); });
        // One step per block, shown as "3 / 12". readImage refuses empty files, so there is at
        // least one block.
        prbAvanzamento->setRange(0, blocks);
        prbAvanzamento->setValue(0);
        prbAvanzamento->setVisible(true);
        for (qint32 t = 1; t <= blocks && accepted; ++t) {
            const Block b = block(length, t);
            // The channel is engaged anew for each block and is free in between, so other traffic
            // can pass during a long transfer.
            if (!engageChannel(intDeviceId))
                return;
            const qint16 result =
                protocol->CopyFwBlock(intDeviceId, b.offset, b.length, image.mid(b.offset, b.length), Target);
            if (protocol)
                protocol->ReleaseDeviceChannel(intDeviceId);
            if (!self || !protocol)
                return;
            // The bar moves only after the amplifier has accepted the block, so it counts blocks
            // taken and not blocks sent.
            accepted = result == ProtocolConst::OK;
            if (accepted)
                prbAvanzamento->setValue(t);
        }
        if (accepted) {
            if (!engageChannel(intDeviceId))
                return;
            // The checksum covers the whole image in one go, not the single blocks, and goes out
            // together with the full length.
            const qint32 crc = Tools().CalculateCrc16(image);
            const qint16 result = protocol->WriteFw(intDeviceId, static_cast<qint32>(length), crc, Target);
            if (protocol)
                protocol->ReleaseDeviceChannel(intDeviceId);
            if (!self || !protocol)
                return;
            accepted = result == ProtocolConst::OK;
        }
    }
    // The channel is free again before the operator is asked to read anything.
    if (!accepted)
        message(UpdateFailedMessage);
}
