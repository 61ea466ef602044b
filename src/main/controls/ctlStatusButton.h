#pragma once
// An on/off state shown by a small LED and a title, with one push button that
// asks for the opposite state. The button does not change the state: it
// raises click, and the host sets Status once the amplifier has answered.
#include "StatusButtonModel.h"

#include <OleColor.h>
#include <PropertyBag.h>

#include <QWidget>

class PicToggle;
class QFrame;
class QLabel;
class QPushButton;

class ctlStatusButton : public QWidget
{
    Q_OBJECT
public:
    explicit ctlStatusButton(QWidget *parent = nullptr);

    // The control's own state; disabling greys the title and the button, the
    // LED keeps its picture.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

    QString Title() const { return m_model.Title(); }
    void setTitle(const QString &t);
    // Caption while the status is off / on; setting either applies the status again.
    QString ActivationString() const { return m_model.ActivationString(); }
    void setActivationString(const QString &t);
    QString DisactivationString() const { return m_model.DisactivationString(); }
    void setDisactivationString(const QString &t);

    bool Status() const { return m_model.Status(); }
    void setStatus(bool s);

    widgets::OleColor BackColor() const { return m_backColor; }
    void setBackColor(widgets::OleColor c);
    widgets::OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(widgets::OleColor c);

    // The status is written but not read back: after loading it is off until
    // the host sets it.
    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    const StatusButtonModel &model() const { return m_model; }
    QFrame *fraContainer() const { return m_fraContainer; }
    PicToggle *ledStatus() const { return m_ledStatus; }
    QLabel *lblTitle() const { return m_lblTitle; }
    QPushButton *cmdSetStatus() const { return m_cmdSetStatus; }

signals:
    void click();

private:
    void applyStatus(bool s);
    void applyColours();

    StatusButtonModel m_model;
    QFrame *m_fraContainer = nullptr;
    PicToggle *m_ledStatus = nullptr;
    QLabel *m_lblTitle = nullptr;
    QPushButton *m_cmdSetStatus = nullptr;
    widgets::OleColor m_backColor = 0;
    widgets::OleColor m_foreColor = widgets::oleRgb(255, 255, 255);
};
