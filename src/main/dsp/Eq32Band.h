#pragma once
// The curve of the 32-band graphic equalizer tool: it draws into a picture
// box, over a fixed 14 Hz to 22360 Hz axis, a red dot for each band's desired
// gain, the response of the current band gains (yellow) and the response of
// the gains fitted to the desired ones (red), and lets the operator drag the
// dots: GainChanged tells the window, which stores the new desired gain.
//
// Drawing coordinates (the box's scale): x = 1000 log10(f in Hz), y in
// thousandths of a dB; the plot area is x(14)..x(22360) by -24000..+24000.
//
// drawGraph recomputes only what changed since its last call: the gains'
// curve when a gain or Q changed, the fit and its curve when a desired gain
// or Q changed. The responses are computed at 96 kHz, the rate the tool is
// made for, whatever rate an equalizer graph set in the response library.
#include "C32BandEq.h"

#include <QObject>
#include <QPointF>

#include <array>
#include <memory>
#include <span>

class GraphPicture;
class QPainter;

class Eq32Band : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPoints = 1001;
    static constexpr double kSamplingFreq = 96000.0;

    explicit Eq32Band(QObject *parent = nullptr);

    // The settings drawn and fitted; an empty C32BandEq is created on first
    // use when none was set. The object is shared, not copied.
    std::shared_ptr<C32BandEq> Settings();
    void setSettings(std::shared_ptr<C32BandEq> settings);

    GraphPicture *Graph() const { return m_objGraph; }
    // The box drawn into; its mouse events are handled from now on.
    void setGraph(GraphPicture *box);

    // Clears and redraws everything, recomputing what changed.
    void drawGraph();
    // Settings.Gain(i) := the gain fitted to the desired gains, i = 1..32.
    // It does not redraw.
    void GetGainFromDesired();

    // The band (1..32) whose dot is at the point (in the box's scale), or -1.
    qint16 FindBandAt(double x, double y);
    // The box's scale: a point of the box in pixels to the scale and back.
    QPointF toScale(const QPointF &pixel) const;
    QPointF toPixels(const QPointF &scale) const;
    static double FreqToLog(double f);

    // For tests and diagnostics: the grid, the curves in dB, how often each
    // curve was computed, and the band being dragged (0 before the first
    // press, -1 when none).
    std::span<const double> Frequencies() const { return m_dblFreq; }
    std::span<const double> MagGains() const { return m_dblMagGains; }
    std::span<const double> MagFit() const { return m_dblMagFit; }
    int gainComputations() const { return m_gainComputations; }
    int fitComputations() const { return m_fitComputations; }
    qint16 selectedBand() const { return m_intSelBand; }

signals:
    // intGain: the band dragged (1..32; 0 when the pointer was pressed
    // nowhere yet); dblValue: the pointer's level in dB, neither rounded nor
    // clamped; dblPointX/Y: the pointer in twips as lengths of the scale.
    void GainChanged(qint16 intGain, double dblValue, double dblPointX, double dblPointY);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Grid = std::array<double, kPoints>;

    void BuildFrequencyGrid();
    void ApplyScale();
    // Response in dB of 32 gains over the grid.
    void response(const std::array<double, 32> &gains, double q4, Grid &magDb);
    void DrawAxes(QPainter &p) const;
    void DrawLabels(QPainter &p) const;
    void DrawDesiredPoint(QPainter &p, double freq, double gain) const;
    void DrawCurves(QPainter &p) const;

    std::shared_ptr<C32BandEq> m_settings;
    std::shared_ptr<C32BandEq> m_objLastSettings;
    GraphPicture *m_objGraph = nullptr;

    Grid m_dblFreq{};
    Grid m_dblX{};
    Grid m_dblMagGains{};
    Grid m_dblMagFit{};
    qint16 m_intSelBand = 0;
    int m_gainComputations = 0;
    int m_fitComputations = 0;

    // The scale applied to the box.
    double m_scaleLeft = 0.0;
    double m_scaleWidth = 1.0;
    static constexpr double kScaleTop = 27000.0;
    static constexpr double kScaleHeight = -57000.0;
};
