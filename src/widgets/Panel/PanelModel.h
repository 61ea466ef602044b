#pragma once
// Where the status panel's lamps, captions and background slices sit, in
// twips, and which of them the two-channel layout hides.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <array>

class PanelModel
{
public:
    // The lamps in their order down the panel.
    enum class Led { Remote, Power, Mains, Solo, Ready0, Bridged0, Ready1, Bridged1 };
    static constexpr int LedCount = 8;
    static constexpr double LedWidth = 180.0;
    static constexpr double LedHeight = 210.0;
    static constexpr double CaptionPoints = 6.75;

    struct Element
    {
        Led led;
        QPointF ledAt;
        QString caption;
        QPointF captionAt;
    };

    static const Element &element(Led led);
    static const std::array<Element, LedCount> &elements();
    static QRectF ledRect(Led led);
    // The lamp of a channel pair (0 or 1).
    static Led readyLed(int pair) { return pair == 0 ? Led::Ready0 : Led::Ready1; }
    static Led bridgedLed(int pair) { return pair == 0 ? Led::Bridged0 : Led::Bridged1; }

    // The designed size of the panel and the frame drawn round it.
    static QSizeF designSize() { return {1590.0, 3375.0}; }
    static QRectF frame() { return {15.0, 0.0, 1575.0, 3375.0}; }

    bool twoChannel() const { return m_twoChannel; }
    void setTwoChannel(bool v) { m_twoChannel = v; }
    // Hides the pair-1 lamps and captions and slides the background; no way back.
    void useTwoChannelLayout();
    bool visible(Led led) const;

    // The two stretched copies of the background picture.
    QRectF upperBackground() const { return {m_backgroundLeft, -270.0, 9930.0, 2130.0}; }
    QRectF lowerBackground() const { return {m_backgroundLeft, 1860.0, 9930.0, 2310.0}; }

private:
    bool m_twoChannel = false;
    bool m_pairOneHidden = false;
    double m_backgroundLeft = -5895.0;
};
