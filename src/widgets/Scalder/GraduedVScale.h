#pragma once
// A vertical scale of whole numbers, white on black, with short division ticks,
// longer labelled ticks and numbers, for a fader or meter that stands beside it.
#include "ScaleModel.h"

#include <PropertyBag.h>

#include <QFont>
#include <QStringList>
#include <QWidget>

class GraduedVScale : public QWidget
{
    Q_OBJECT
    // The numbers the scale paints, for the tests that read what a window shows.
    Q_PROPERTY(QStringList shownTexts READ shownTexts)
public:
    explicit GraduedVScale(QWidget *parent = nullptr);

    qint32 MaxValue() const { return m_model.MaxValue; }
    void setMaxValue(qint32 v);
    qint32 MinValue() const { return m_model.MinValue; }
    void setMinValue(qint32 v);
    qint16 LabelStep() const { return m_model.LabelStep; }
    void setLabelStep(qint16 v);
    qint16 DivStep() const { return m_model.DivStep; }
    void setDivStep(qint16 v);
    bool LeftLabel() const { return m_model.LeftLabel; }
    void setLeftLabel(bool v);
    bool ShowZero() const { return m_model.ShowZero; }
    void setShowZero(bool v);

    // Reading stores the values only; the next resize draws them.
    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    const ScaleModel &model() const { return m_model; }
    QStringList shownTexts() const;
    // The measures the layout uses for the scale's font, in twips.
    ScaleModel::TextMetrics textMetrics() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutScale();

    ScaleModel m_model;
    QFont m_font;
};
