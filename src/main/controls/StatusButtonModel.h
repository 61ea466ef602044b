#pragma once
// The status button without a window: the on/off state, the three texts, and
// the design layout in twips. The button's caption always names the action a
// click asks for: the activation text while off, the deactivation text while on.
#include <QRectF>
#include <QSizeF>
#include <QString>

class StatusButtonModel
{
public:
    static constexpr QSizeF DesignSize{1305, 780};
    // fraContainer in the control; the other three inside fraContainer.
    static constexpr QRectF ContainerRect{0, 0, 1275, 735};
    static constexpr QRectF LedRect{120, 0, 180, 240};
    static constexpr QRectF TitleRect{360, -30, 720, 225};
    static constexpr QRectF ButtonRect{90, 240, 1095, 405};
    // The LED pictures are 12 x 12 pixels (180 x 180 twips at 96 dpi).
    static constexpr double LedPictureTwips = 180;

    bool Status() const { return m_status; }
    void setStatus(bool s) { m_status = s; }
    QString Title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    QString ActivationString() const { return m_activation; }
    void setActivationString(const QString &t) { m_activation = t; }
    QString DisactivationString() const { return m_deactivation; }
    void setDisactivationString(const QString &t) { m_deactivation = t; }

    bool ledLit() const { return m_status; }
    QString caption() const { return m_status ? m_deactivation : m_activation; }

private:
    bool m_status = false;
    QString m_activation = QStringLiteral("On");
    QString m_deactivation = QStringLiteral("OFF");
    QString m_title = QStringLiteral("Safe mode");
};
