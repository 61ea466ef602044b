#pragma once
// The stand-alone 32-band graphic equalizer tool: 32 band sliders of +-15 dB
// in 0.1 dB steps, one Q slider for all bands (0.5 to 2.0) and a response
// graph on which the operator draws a desired curve; "Apply optimizer" fits
// the band gains to it, "FLAT ALL" puts bands and curve back to 0 dB.
//
// It is tied to no amplifier: it sends nothing and stores nothing. Its
// settings live while the window is open and start from the defaults each
// time it is opened. Every change only marks the graph for redrawing; a 10 ms
// tick redraws at most once, so a drag on the graph costs one redraw a tick.
#include "C32BandEq.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class Eq32Band;
class GraphPicture;
class QFrame;
class QLabel;
class QPushButton;
class ctlScrollbar;

namespace platform {
class Timer;
}

class frm32BandEq : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBands = 32;
    static constexpr int kBandSteps = 300;

    explicit frm32BandEq(QWidget *owner = nullptr);
    ~frm32BandEq() override;

    // For tests and diagnostics: the settings edited, the curve object and
    // whether a redraw is pending.
    std::shared_ptr<C32BandEq> settings() const { return m_objSettings; }
    Eq32Band *curve() const { return m_objCEq32Band; }
    bool redrawPending() const { return m_blnRedrawPending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ArrangeBands();
    void SettingsToSliders();
    void SlidersToSettings();
    void RedrawGraph();
    void redrawTick();
    void sliderChange();
    void cmdApplyDesired_Click();
    void cmdFlatAll_Click();
    void curveGainChanged(qint16 intGain, double dblValue);
    void ShowBandTip(int index);
    void ShowQTip();
    void ShowGraphTip(double value);
    void showTip(const QString &text, double leftTw, double topTw);
    void TrackGraphMouse(const QPoint &global);

    std::shared_ptr<C32BandEq> m_objSettings;
    Eq32Band *m_objCEq32Band = nullptr;
    platform::Timer *m_objTmr = nullptr;
    platform::Timer *m_tmrToolTip = nullptr;
    bool m_blnRedrawPending = false;
    bool m_blnFromCode = false;
    QPoint m_graphCursor; // the pointer over the graph, screen pixels

    std::array<ctlScrollbar *, kBands> m_sldEq{};
    std::array<QLabel *, kBands> m_label{};
    ctlScrollbar *m_sldQ = nullptr;
    GraphPicture *m_picGraph = nullptr;
    QFrame *m_shape = nullptr;
    QFrame *m_picToolTip = nullptr;
    QLabel *m_lblToolTip = nullptr;
    QPushButton *m_cmdApplyDesired = nullptr;
    QPushButton *m_cmdFlatAll = nullptr;
};

// Shows the single 32-band window, creating it (modeless, owned by owner)
// when none is open. Returns the window.
frm32BandEq *Show32BandEq(QWidget *owner);
