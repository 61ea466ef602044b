#pragma once
// The firmware update window: it asks one amplifier for its model and present
// firmware, and sends a firmware image (a .bin file) to it in 64-byte blocks
// followed by a commit that carries the image's length and CRC-16.
//
// It speaks only through the protocol object it borrows from the network
// control (the main window stops that control's poll while this window is
// open). While it is open the borrowed object is forced on line; closing the
// window puts back the on-line state it found. Each request holds the
// device's channel from before it is sent until after its answer.
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class clsProtocol;

class frmFirmwareUpdate : public QDialog
{
    Q_OBJECT
public:
    // Bytes of image per block, and the most blocks one transfer can count.
    static constexpr qint32 BlockSize = 64;
    static constexpr qint32 MaxBlocks = 32767;
    static constexpr qint64 MaxImageSize = qint64(MaxBlocks) * BlockSize; // 2,097,088 bytes
    // The board of the amplifier that takes the image.
    static constexpr const char *Target = "02";

    // Blocks needed for an image of that many bytes (may exceed MaxBlocks).
    static qint64 blockCount(qint64 imageLength);
    // Offset and length of block t (from 1) of an image of that many bytes.
    struct Block
    {
        qint32 offset = 0;
        qint32 length = 0;
    };
    static Block block(qint64 imageLength, qint32 t);

    explicit frmFirmwareUpdate(QWidget *parent = nullptr);
    ~frmFirmwareUpdate() override;

    // The protocol object to speak through; its information replies come here.
    void setProtocollClass(clsProtocol *protocol);

    // Sends the image in the file to the amplifier and commits it. A file that
    // cannot be sent (unreadable, empty, too large) is refused with a message
    // and nothing goes out; a block or commit the amplifier does not accept
    // ends the transfer with a message.
    void SendFirmware(qint16 intDeviceId, const QString &strPath);

    // True while an information query or a transfer runs: the window's
    // controls are disabled and it does not close.
    bool busy() const { return m_busy; }

    // Controls, by their names.
    QLabel *Label1 = nullptr;
    QComboBox *cmbDeviceID = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtModel = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtFw = nullptr;
    QLabel *lblFirmwareFile = nullptr;
    QLineEdit *txtFirmwareFile = nullptr;
    QPushButton *cmdUpdateFile = nullptr;
    QProgressBar *prbAvanzamento = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *Command1 = nullptr;

    // Handlers (the controls run them; tests call them).
    void cmbDeviceID_Click();
    void cmdUpdateFile_Click();
    void cmdUpdate_Click();
    void Command1_Click();
    void m_objProtocollClass_InformationArrival(qint16 intIdDevice, const QByteArray &strReturn);

    // Texts of the window's messages.
    static const QString InvalidFileMessage;
    static const QString ConfirmMessage;
    static const QString UpdateFailedMessage;
    static const QString NoDeviceMessage;
    static const QString EmptyFileMessage;
    static const QString TooLargeMessage;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    // The id chosen in the id box; 0 when none.
    qint16 chosenId() const;
    // Runs the event loop until the device's channel is held for us. False when
    // the window or the protocol object went meanwhile.
    bool engageChannel(qint16 id);
    // Reads the whole image, or tells the operator why it cannot be sent.
    bool readImage(const QString &path, QByteArray &image);
    // The blocks and the commit of an image that passed readImage.
    void sendImage(qint16 intDeviceId, const QByteArray &image);
    void setControlsEnabled(bool enabled);

    QPointer<clsProtocol> m_objProtocollClass;
    QMetaObject::Connection m_informationConnection;
    bool m_loaded = false;
    bool m_blnSavedOnLine = false;
    bool m_busy = false;
};
