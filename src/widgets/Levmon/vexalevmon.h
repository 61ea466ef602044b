#pragma once
// The segmented LED bar meter: a column of equal segments lit from the bottom
// up to the level the host pushes in (Tensione), in three colour ranges. With
// auto-drop it is a peak meter: a rise shows at once, a repeated level is held,
// and once the hold has run out the bar falls one segment per tick.
#include "LevmonModel.h"

#include <OleColor.h>
#include <PropertyBag.h>
#include <Timer.h>

#include <QWidget>

class vexalevmon : public QWidget
{
    Q_OBJECT
public:
    explicit vexalevmon(QWidget *parent = nullptr);
    ~vexalevmon() override;

    static constexpr int TickMs = 25;

    qint16 Altezza() const { return m_model.Altezza(); }
    // Height of every segment in twips; a negative height is refused.
    bool setAltezza(qint16 tw);
    qint16 StatiBassi() const { return m_model.StatiBassi(); }
    qint16 StatiMedi() const { return m_model.StatiMedi(); }
    qint16 StatiAlti() const { return m_model.StatiAlti(); }
    qint32 TempoScarica() const { return m_tempoScarica; }
    void setTempoScarica(qint32 v) { m_tempoScarica = v; }

    widgets::OleColor ColoreSpentoBt() const { return m_model.darkColour(LevmonModel::Range::Low); }
    void setColoreSpentoBt(widgets::OleColor c);
    widgets::OleColor ColoreSpentoMt() const { return m_model.darkColour(LevmonModel::Range::Middle); }
    void setColoreSpentoMt(widgets::OleColor c);
    widgets::OleColor ColoreSpentoAt() const { return m_model.darkColour(LevmonModel::Range::High); }
    void setColoreSpentoAt(widgets::OleColor c);
    qint16 StatiMax() const { return LevmonModel::StatiMax; }
    widgets::OleColor ColoreAccesoBt() const { return m_model.litColour(LevmonModel::Range::Low); }
    void setColoreAccesoBt(widgets::OleColor c);
    widgets::OleColor ColoreAccesoMt() const { return m_model.litColour(LevmonModel::Range::Middle); }
    void setColoreAccesoMt(widgets::OleColor c);
    widgets::OleColor ColoreAccesoAt() const { return m_model.litColour(LevmonModel::Range::High); }
    void setColoreAccesoAt(widgets::OleColor c);

    widgets::OleColor Color() const { return m_color; }
    void setColor(widgets::OleColor c);

    qint16 Forma() const { return m_forma; }
    // Above 5 raises UserError, below 0 is refused; either returns false and
    // changes nothing.
    bool setForma(qint16 v);

    qint16 Stati() const { return m_model.Stati(); }
    // Shown segments + 1; refused (false) outside 2..151.
    bool setStati(qint16 n);
    void setStatiBassi(qint16 n);
    void setStatiMedi(qint16 n);

    qint16 Tensione() const { return m_model.level(); }
    void setTensione(qint16 t);

    bool EnableAutoDrop() const { return m_enableAutoDrop; }
    void setEnableAutoDrop(bool v);

    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    const LevmonModel &model() const { return m_model; }
    // Whether the decay timer is running (for hosts' tests and diagnostics).
    bool ticking() const { return m_objTmr.isActive(); }

signals:
    void UserError(const QString &strMessage);
    void VOutofRange();
    void VOK();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControl();
    // Interval in ms; 0 or less stops the timer. Keeps a running tick at the
    // same interval in step rather than restarting it.
    void setTimerInterval(int ms);
    void ThatTime();

    LevmonModel m_model;
    widgets::OleColor m_color = 16777215u;
    qint16 m_forma = 0;
    qint32 m_tempoScarica = 50;
    bool m_enableAutoDrop = false;
    platform::Timer m_objTmr;
};
