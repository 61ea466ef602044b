#pragma once
// The output damping dialog of one channel of an R-series DSP amplifier: a
// calculator of the loudspeaker cable's resistance (two conductors, metric
// or AWG) and the amplifier's output resistance (-2 to +2 ohms, one decimal)
// with its enable switch, sent through the network control. "Apply" sets the
// output resistance to minus the cable's. It owns none of its values: the
// wire values are the main window's damping table, the damping mode and
// resistance the network control's DSP configuration.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class DSPConfig;
class PicToggle;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmOutput : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    frmOutput();
    ~frmOutput() override;

    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }
    QString AmplifierName() const { return m_amplifierName; }
    void setAmplifierName(const QString &v) { m_amplifierName = v; }
    QString AmplifierModel() const { return m_amplifierModel; }
    void setAmplifierModel(const QString &v) { m_amplifierModel = v; }
    // False while SetDspSettings fills the dialog: nothing is sent meanwhile.
    bool Initialized() const { return m_initialized; }

    void SetDampingValues(bool blnMetric, double dblLen, double dblSize);
    void SetDspSettings(const std::shared_ptr<DSPConfig> &objDspConfig);
    Q_INVOKABLE void SetZOut(double dblValue);

    // The calculation of "Calculate", a size click and Enter in the length box.
    void CalculateWireResistance();

    // Controls (objectName as the member's name; optMetric by Index 0 and 1).
    QList<QRadioButton *> optMetric;
    QLineEdit *txtWireLen = nullptr;
    QComboBox *cmbWireSize = nullptr;
    QLineEdit *txtResult = nullptr;
    QPushButton *cmdCalc = nullptr;
    QPushButton *cmdApply = nullptr;
    QLineEdit *txtROut = nullptr;
    PicToggle *chkEnableDamping = nullptr;
    QLabel *lblZout = nullptr;
    QLabel *lblWireLenUnit = nullptr;
    QLabel *lblWireSizeUnit = nullptr;
    QLabel *lblAmpRout = nullptr;
    QLabel *lblWarning = nullptr;
    QLabel *lblWarningMessage = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void Form_Load();
    void unitChanged();
    void FillWireSizeList();
    void apply();
    void commitROut();
    void stepROut(bool up);
    void dampingClicked();
    void showCaption();
    bool metricUnits() const;

    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    QString m_amplifierName;
    QString m_amplifierModel;
    bool m_initialized = false;
    bool m_loaded = false;
    // An arrow step disables the box for its commit: the focus it loses then commits nothing.
    bool m_stepping = false;
};
