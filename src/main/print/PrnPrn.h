#pragma once
// The print range dialog: how many pages the preview holds, the first and last
// page to print (or the page the preview shows), the printer set-up, and the
// progress bar and Cancel button that the printer renderer drives while it
// prints. There is one instance, created on first access; it prints by itself
// and returns nothing to its caller. While a print runs without it being open
// the renderer shows it, so that the progress and Cancel can be seen.
#include <QDialog>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

class PrnPrn : public QDialog
{
    Q_OBJECT
public:
    // The dialog, loaded (hidden) when it does not exist.
    static PrnPrn *instance();
    static PrnPrn *existing();
    // Closes and discards the dialog.
    void Unload();

    void Command1_Click();  // print the range, after asking
    void Command2_Click();  // cancel: stops a running print at the next page
    void Command3_Click();  // printer set-up
    void Command4_Click();  // the page the preview shows becomes the range
    // Esc (27) closes; other key codes do nothing here.
    void Form_KeyDown(int keyCode);

    QLineEdit *tPag() const { return m_tPag; }
    QComboBox *sPag() const { return m_sPag; }
    QComboBox *ePag() const { return m_ePag; }
    QPushButton *Command1() const { return m_command1; }
    QPushButton *Command2() const { return m_command2; }
    QPushButton *Command3() const { return m_command3; }
    QPushButton *Command4() const { return m_command4; }
    QFrame *tBar() const { return m_tBar; }
    QFrame *pBar() const { return m_pBar; }

    // The progress track's width and the fill's, in twips.
    double trackTwips() const { return m_trackTwips; }
    double progressTwips() const { return m_progressTwips; }
    void setProgressTwips(double width);
    // While printing Cancel is shown bold and the range cannot be changed.
    void setPrinting(bool printing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    PrnPrn();
    void Form_Load();

    QLineEdit *m_tPag = nullptr;
    QComboBox *m_sPag = nullptr;
    QComboBox *m_ePag = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QFrame *m_tBar = nullptr;
    QFrame *m_pBar = nullptr;
    double m_trackTwips = 4044;
    double m_progressTwips = 12;
    bool m_unloaded = false;
};
