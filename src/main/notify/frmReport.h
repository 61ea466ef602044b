#pragma once
// The technical report window: the result of the system amplifier test, one
// row per tested amplifier ("Amplifier", "Result"). From it the operator saves
// the result (test.ini) as a text file, or prepares the e-mail: the plant
// report becomes Mail.txt, each amplifier's technical report becomes
// Amp<id>TechReport.txt, and the composer is filled and shown. The window
// closes itself 120 s after it was loaded.
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class frmMessage;

namespace platform {
class Timer;
}

class frmReport : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 LifetimeMs = 120000;

    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    QWidget *picSfondo = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *cmdSaveAs = nullptr;
    QPushButton *cmdEMail = nullptr;
    // The save dialog goes through the dialog service (Ui.h).
    platform::Timer *tmrShutDown = nullptr;

    // True when the e-mail settings allow sending; set whenever the window
    // is shown or activated.
    bool Ready() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }

    // The tested device ids: element 0 holds none, the ids follow.
    void setDeviceId(const QList<qint16> &ids) { m_deviceIds = ids; }
    QList<qint16> DeviceId() const { return m_deviceIds; }

    // Writes Mail.txt and one Amp<id>TechReport.txt per tested amplifier, and
    // fills and shows the composer (created on first use). Sends nothing.
    void PrepareEMail();
    // The composer this window filled; nullptr before PrepareEMail or once closed.
    frmMessage *composer() const;

    // Handlers (the controls and the timer run them; tests call them).
    void cmdSaveAs_Click();
    void cmdEMail_Click();
    void Form_Activate();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_ready = false;
    QList<qint16> m_deviceIds;
    QPointer<frmMessage> m_composer;
};
