#pragma once
// The dialog "BiQuad parameters": the five coefficients of a custom biquad
// band, typed one under the other. The caller writes A1..B2, shows it modal
// and, when Confirmed, reads them back; the dialog knows nothing of bands or
// amplifiers. The section they stand for is
//   H(z) = (B0 + B1 z^-1 + B2 z^-2) / (1 - A1 z^-1 - A2 z^-2).
//
// Numbers are typed with "," or "." as the decimal point whatever the system
// uses, and shown with the system's separator.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmBiQuadParameters : public QDialog
{
    Q_OBJECT
public:
    explicit frmBiQuadParameters(QWidget *owner = nullptr);

    double A1() const { return m_values[0]; }
    void setA1(double v) { setCoefficient(0, v); }
    double A2() const { return m_values[1]; }
    void setA2(double v) { setCoefficient(1, v); }
    double B0() const { return m_values[2]; }
    void setB0(double v) { setCoefficient(2, v); }
    double B1() const { return m_values[3]; }
    void setB1(double v) { setCoefficient(3, v); }
    double B2() const { return m_values[4]; }
    void setB2(double v) { setCoefficient(4, v); }
    // True when the dialog was closed with Confirm.
    bool Confirmed() const { return m_confirmed; }

    // Shows the dialog modal over its owner and returns when it has closed.
    // While a hook is installed the hook gets the dialog, shown but not
    // modal, and whatever it leaves open is cancelled; when nobody can answer
    // (a test run without a hook) the dialog is cancelled without being shown.
    void showModal();
    using ModalHook = std::function<void(frmBiQuadParameters &)>;
    // Installs a hook (an empty one removes it); returns the one it replaces.
    static ModalHook setModalHook(ModalHook hook);

private:
    void setCoefficient(int index, double v);
    void cmdConfirm_Click();

    double m_values[5] = {0, 0, 0, 0, 0};
    bool m_confirmed = false;
    QLineEdit *m_boxes[5] = {};
};
