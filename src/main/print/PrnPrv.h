#pragma once
// The print preview window: one page of the print list at a time on a page
// surface that scrolls under a fixed viewport, with a toolbar for zoom, page
// navigation, printing and the printer set-up, and a status bar with the page
// and zoom. There is one instance, created and shown (modeless) the first time
// the print engine refers to it; closing it discards it, the list stays.
#include <QWidget>

class PrintSurface;
class QComboBox;
class QKeyEvent;
class QLabel;
class QScrollBar;
class QToolButton;

class PrnPrv : public QWidget
{
    Q_OBJECT
public:
    // The window, loaded (and shown) when it does not exist.
    static PrnPrv *instance();
    // The window when it is loaded, else nullptr.
    static PrnPrv *existing();
    // Closes and discards the window.
    void Unload();

    // Sizes the surface for the page size and zoom and draws the selected page.
    void MostraPagina();
    // Draw the page again at the scroll bars' offsets.
    void SistemaHBAR();
    void SistemaVBAR();

    // The toolbar commands by button index: 0 Redraw, 1 Zoom in, 2 Zoom out,
    // 3 Print, 4 Printer settings, 5 First, 6 Previous, 7 Next, 8 Last, 10 Close.
    void Cmd_Click(int index);
    void zVal_Click();
    // Keys by their key codes (13 Enter, 27 Esc, 33 to 40 the page and arrow
    // keys, 107 and 109 keypad + and -); the shift state does not matter.
    void Form_KeyDown(int keyCode);
    // The key code of a key press, 0 for keys the window does not know.
    static int keyCodeOf(const QKeyEvent *event);

    QWidget *bBar() const { return m_bBar; }
    QToolButton *Cmd(int index) const;
    QComboBox *zVal() const { return m_zVal; }
    QComboBox *ePag() const { return m_ePag; }
    PrintSurface *Prv() const { return m_prv; }
    QScrollBar *hBar() const { return m_hBar; }
    QScrollBar *vBar() const { return m_vBar; }
    QWidget *sBar() const { return m_sBar; }
    QLabel *aPag() const { return m_aPag; }
    QLabel *tPag() const { return m_tPag; }
    QLabel *zPag() const { return m_zPag; }
    double bBarTwipsHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PrnPrv();
    void Form_Load();
    void dockBars();
    void Form_Resize();
    void printerSetup();
    void stepPage(int index);

    QWidget *m_bBar = nullptr;
    QWidget *m_sBar = nullptr;
    QComboBox *m_zVal = nullptr;
    QComboBox *m_ePag = nullptr;
    PrintSurface *m_prv = nullptr;
    QScrollBar *m_hBar = nullptr;
    QScrollBar *m_vBar = nullptr;
    QLabel *m_aPag = nullptr;
    QLabel *m_tPag = nullptr;
    QLabel *m_zPag = nullptr;
    QList<QToolButton *> m_cmd;
    bool m_suppressZoom = false;
    bool m_unloaded = false;
};
