#pragma once
// A right-aligned number that holds a high reading: a larger value shows at
// once, a smaller or equal one replaces it only when the shown value is older
// than HoldTime milliseconds. The host pushes every reading into Value; the
// control has no timer, so a held value stays until the next reading.
#include "HoldValueModel.h"

#include <OleColor.h>
#include <PropertyBag.h>

#include <QFont>
#include <QWidget>

class QLabel;

class ctlHoldValue : public QWidget
{
    Q_OBJECT
public:
    explicit ctlHoldValue(QWidget *parent = nullptr);

    // Setting the hold time redraws nothing.
    qint32 HoldTime() const { return m_model.HoldTime(); }
    void setHoldTime(qint32 ms) { m_model.setHoldTime(ms); }

    // Decimals shown (below 1: the general form); redraws the shown value.
    qint16 NumDecimalPlaces() const { return m_model.NumDecimalPlaces(); }
    void setNumDecimalPlaces(qint16 n);

    // The shown value, not the last one offered.
    float Value() const { return m_model.shown(); }
    // Offers a reading to the hold logic.
    void setValue(float v);

    QFont Font() const;
    void setFont(const QFont &f);

    widgets::OleColor BackColor() const { return m_backColor; }
    void setBackColor(widgets::OleColor c);
    widgets::OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(widgets::OleColor c);

    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    // The font of a control whose host stored none: Arial at the default size.
    static QFont defaultFont();

    const HoldValueModel &model() const { return m_model; }
    QLabel *lblText() const { return m_lblText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void RefreshHoldText();
    void applyColours();

    HoldValueModel m_model;
    QLabel *m_lblText = nullptr;
    widgets::OleColor m_backColor = 0;
    widgets::OleColor m_foreColor = widgets::oleRgb(255, 255, 255);
};
