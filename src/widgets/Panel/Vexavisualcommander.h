#pragma once
// The column of status lamps of a V/W amplifier's front panel: on line, power,
// mains, solo, and ready and bridged for each channel pair. The host pushes
// each state in; the panel lights the lamp and remembers the state. It raises
// no events and takes no input.
#include "PanelModel.h"

#include <PicToggle.h>
#include <PropertyBag.h>

#include <QFont>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>

class Vexavisualcommander : public QWidget
{
    Q_OBJECT
    // The lamp captions as painted, for the tests that read what a window shows.
    Q_PROPERTY(QStringList shownTexts READ shownTexts)
public:
    explicit Vexavisualcommander(QWidget *parent = nullptr);

    // A public field the panel never uses itself.
    qint16 intIdDevice() const { return m_intIdDevice; }
    void setIntIdDevice(qint16 v) { m_intIdDevice = v; }

    // Stored and kept with the host's settings; does not change the display.
    qint16 Sfondo() const { return m_sfondo; }
    void setSfondo(qint16 v) { m_sfondo = v; }

    bool Mains() const { return m_mains; }
    void setMains(bool v);
    bool Remote() const { return m_remote; }
    void setRemote(bool v);
    bool PowerOn() const { return m_powerOn; }
    void setPowerOn(bool v);
    bool Solo() const { return m_solo; }
    void setSolo(bool v);

    // Bridged state of a channel pair (0 or 1), kept by the lamp itself. Another
    // pair index is refused: the setter returns false, the getter sets *ok false.
    bool Bridged(qint16 intCanale, bool *ok = nullptr) const;
    bool setBridged(qint16 intCanale, bool value);

    // Ready state of a channel pair. On four channels index 1 lights the
    // "Ch 1+2 ready" lamp and any other index the "Ch 3+4 ready" one; on two
    // channels the index is the lamp's own (0 or 1, others refused). The getter
    // reads the slot of the index as given (0 or 1, others refused).
    bool Ready(qint16 intCanale, bool *ok = nullptr) const;
    bool setReady(qint16 intCanale, bool value);

    // 2: the two-channel layout (no way back); anything else only clears the flag.
    void SetNumCanali(qint16 intNumCanali);

    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    const PanelModel &model() const { return m_model; }
    // The captions of the shown lamps, their numbers in the user's digits.
    QStringList shownTexts() const;
    PicToggle *led(PanelModel::Led which) const { return m_leds[static_cast<size_t>(which)]; }

    // The background picture the panel shows slices of.
    static QImage backgroundPicture();

    // A caption as the panel draws it: its text and the box its glyphs are
    // set in, in the panel's pixels. Only the captions the layout shows.
    struct Caption
    {
        PanelModel::Led led;
        QString text;
        QRect place;
    };
    QList<Caption> captions() const;
    // The font the captions are drawn in: the design's, narrowed where the
    // widest caption would otherwise pass the panel's right edge.
    QFont captionFont() const { return m_captionFont; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static bool isPair(qint16 index) { return index == 0 || index == 1; }
    static QFont fittedCaptionFont();

    PanelModel m_model;
    std::array<PicToggle *, PanelModel::LedCount> m_leds{};
    qint16 m_intIdDevice = 0;
    qint16 m_sfondo = 1;
    bool m_powerOn = false;
    bool m_solo = false;
    bool m_mains = false;
    bool m_remote = false;
    std::array<bool, 2> m_ready{false, false};
    QFont m_captionFont;
};
