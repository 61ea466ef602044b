#pragma once
// The frequency-response graph of one DSP channel's filter list: the filter
// being edited (red) and the whole channel (yellow), magnitude or phase, over
// a fixed logarithmic grid of 10001 frequencies from 10 Hz to 40 kHz.
//
// Usage by an editor window: set SamplingFreq and SetXScale once, Settings
// when the channel's list is loaded; before each redraw set
// IndexCurrentFilter and AddChGain, then call CalcMagnitude and drawGraph with
// the same stride (10 while a slider is dragged, 1 otherwise).
//
// While one filter is edited only that filter is recomputed: the product of
// all other enabled filters is kept and rebuilt when CalcMagnitude is told of
// a change, when another filter becomes the current one, when the stride no
// longer visits only points the kept product holds, and after the sampling
// rate or the list changed.
//
// Drawing coordinates (the "scale" of the picture): x = 1000 log10(f in Hz),
// y = thousandths of a dB, or degrees x 24000/720 for phases; the plot area is
// x(min)..x(max) by -24000..+24000 with room for the dB labels on the left
// and the frequency labels below. drawGraph paints into the widget's picture,
// which the widget shows until the next drawGraph (also after a resize, when
// the picture is drawn again at the new size).
#include "DspSettings.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <span>
#include <vector>

class QPainter;

class EqGraph : public QWidget
{
    Q_OBJECT
    // The labels the graph paints on its axes, as it paints them.
    Q_PROPERTY(QStringList shownTexts READ shownTexts)
public:
    static constexpr int kPoints = 10001;

    explicit EqGraph(QWidget *parent = nullptr);

    // The list drawn; an empty one is created when none was set.
    std::shared_ptr<DspSettings> Settings();
    void setSettings(std::shared_ptr<DspSettings> settings);
    // 1-based position in Settings of the filter being edited.
    qint16 IndexCurrentFilter() const { return m_indexCurrentFilter; }
    void setIndexCurrentFilter(qint16 v) { m_indexCurrentFilter = v; }
    bool ShowPhase() const { return m_showPhase; }
    void setShowPhase(bool v) { m_showPhase = v; }
    // Add ChGain (dB) to the whole channel's magnitude curve.
    bool AddChGain() const { return m_addChGain; }
    void setAddChGain(bool v) { m_addChGain = v; }
    double ChGain() const { return m_chGain; }
    void setChGain(double v) { m_chGain = v; }
    // The channel's polarity is inverted: its phase curve is 180 degrees lower.
    bool ChInverted() const { return m_chInverted; }
    void setChInverted(bool v) { m_chInverted = v; }

    // The plotted range in Hz, for the next drawGraph; the grid stays 10 Hz to 40 kHz.
    void SetXScale(double lngFreqMin, double lngFreqMax);
    double FreqMax() const { return m_freqMax; }

    // The rate (Hz) the responses are computed at. The response library holds
    // one rate for the whole process, so CalcMagnitude sets this graph's rate
    // there again before every computation.
    float SamplingFreq() const { return m_samplingFreq; }
    void setSamplingFreq(float sngVal);

    // {c0, c1, c2, c3, c4} -> {c2, c1, c0, -c4, -c3}, in place.
    static void SortCoefs(std::array<float, 5> &coefs);

    // Computes the curves with the given grid stride; changed: the filters
    // other than the current one changed since the last call. Raises
    // CommonError (ObjectNotSet) when IndexCurrentFilter is not in the list or
    // a custom biquad band has no section; the arrays keep what was computed
    // before that.
    void CalcMagnitude(qint16 intNStep, bool blnChanged);

    // 10^(v / 20000), v in thousandths of a dB.
    static double dB2Amp(double v);
    // 20000 log10(f); an f not above 0 first becomes 1e-6 in the caller's variable.
    static double Amp2dB(double &f);

    // Draws the grid and frame into the picture.
    void drawAxis();
    // Draws background, grid, both curves and the labels into the picture and
    // shows it; the curves over the grid points 0, stride, 2 stride, ...
    void drawGraph(qint16 intStep);

    // The curves as CalcMagnitude left them (thousandths of a dB, degrees);
    // with a stride above 1 only the visited points are fresh.
    std::span<const double> Frequencies() const { return m_freq; }
    std::span<const double> MagTotal() const { return m_magTotal; }
    std::span<const double> MagCurrent() const { return m_magCurrent; }
    std::span<const double> PhaseTotal() const { return m_phaseTotal; }
    std::span<const double> PhaseCurrent() const { return m_phaseCurrent; }

    // The frequencies labelled under the plot for a range, in drawing order,
    // and a label's text ("20", "1K", ...).
    static QList<double> freqLabelValues(double freqMin, double freqMax);
    static QString freqLabelText(double f);
    // A label of the dB axis: "+24", "-6", in the user's digits.
    static QString dbLabelText(int db);
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Scale;
    using Grid = std::vector<double>;

    void buildFrequencyGrid();
    // Adds (accumulate) or writes the response of filter `index` of the list.
    void filterResponse(const DspSetting &filter, int stride, Grid &mag, Grid &phase, bool accumulate);
    void rebuildOthers(int stride);
    // Gives the picture the widget's size (background when new); false for an empty widget.
    bool preparePicture();
    bool render(int stride);
    void paintAxis(QPainter &p, const Scale &s) const;
    void paintCurves(QPainter &p, const Scale &s, int stride) const;
    void paintLabels(QPainter &p, const Scale &s) const;

    std::shared_ptr<DspSettings> m_settings;
    qint16 m_indexCurrentFilter = 1;
    bool m_showPhase = false;
    bool m_addChGain = false;
    double m_chGain = 0.0;
    bool m_chInverted = false;

    double m_freqMin = 10.0;
    double m_freqMax = 40000.0;
    float m_samplingFreq = 96000.0f;

    Grid m_freq, m_x;
    Grid m_magTotal, m_magCurrent, m_magOthers;
    Grid m_phaseTotal, m_phaseCurrent, m_phaseOthers;
    qint16 m_lastIndex = 0;
    // Stride the kept product was built with; 0 when it must be rebuilt anyway.
    int m_othersStride = 0;

    QImage m_picture;
    int m_lastDrawStride = 0; // 0 until the first drawGraph
};
