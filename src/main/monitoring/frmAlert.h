#pragma once
// The alarm window: tells the operator that alarms were raised on one
// amplifier. It stays above every other window, sounds one tone when it
// loads, flashes red and yellow once a second and stays until OK is pressed.
// Several can be open at once, one per amplifier and alarm tick.
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Timer;
}

class frmAlert : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FlashMs = 1000;
    static constexpr int ToneHz = 360;
    static constexpr int ToneMs = 1000;
    // Colour numbers as stored: red in the lowest byte.
    static constexpr quint32 Red = 255;
    static constexpr quint32 Yellow = 65535;

    explicit frmAlert(QWidget *owner = nullptr);
    ~frmAlert() override;

    // The alarm texts, each ended by CR LF; set before the window is shown.
    QString mTestoLabel;
    // Check1's value when OK was pressed (0 unticked, 1 ticked).
    qint16 SelectedCheck = 0;

    QPlainTextEdit *txtError = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command1 = nullptr;
    platform::Timer *Timer1 = nullptr;

    // The text box's present background and text colours.
    quint32 textBackColor() const { return m_backColor; }
    quint32 textForeColor() const { return m_foreColor; }

    void Timer1_Timer();
    void Command1_Click();

    // The tone the window sounds as it loads: (hertz, milliseconds), returning
    // when it is over. The alarm tone library by default; tests replace it.
    using ToneFunction = std::function<void(int, int)>;
    static ToneFunction &toneFunction();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void Form_Load();
    void Form_Activate();
    void Flash();
    void applyColours();

    quint32 m_backColor = Red;
    quint32 m_foreColor = Yellow;
};
