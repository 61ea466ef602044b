#pragma once
// Around CDspProtocoll: a probe that reaches its senders and builders, and the
// parameter text of the last frame the protocol object built.
#include "CDspProtocoll.h"
#include "DSPChannelSetting.h"
#include "DSPConfig.h"
#include "IProgressBar.h"
#include "TAVOChannelSetting.h"
#include "ProtocolFrame.h"
#include "clsProtocol.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

class CDspProtocollProbe
{
public:
    explicit CDspProtocollProbe(CDspProtocoll &d) : m_d(d) {}

    static QByteArray FormatHex(qint32 value, qint16 digits) { return CDspProtocoll::FormatHex(value, digits); }
    static QByteArray GetDspCommand(qint16 &address, bool write) { return CDspProtocoll::GetDspCommand(address, write); }
    static qint16 GetAddressFromCommand(const QByteArray &command, bool &write)
    {
        return CDspProtocoll::GetAddressFromCommand(command, write);
    }
    qint16 SetDSPParameter(qint16 dev, qint32 id, qint32 index, qint32 channel, qint32 value)
    {
        return m_d.SetDSPParameter(dev, id, index, channel, value);
    }
    qint16 SetTAVOParameter(qint16 dev, qint32 id, qint32 index, qint32 channel, qint32 value)
    {
        return m_d.SetTAVOParameter(dev, id, index, channel, value);
    }
    qint16 SetTAVOLongParameter(qint16 dev, qint32 id, qint32 index, qint32 channel, qint32 value)
    {
        return m_d.SetTAVOLongParameter(dev, id, index, channel, value);
    }
    qint16 SetTAVOFloatParameter(qint16 dev, qint32 id, qint32 index, qint32 channel, float value)
    {
        return m_d.SetTAVOFloatParameter(dev, id, index, channel, value);
    }
    qint16 SetTAVOFloatParameters(qint16 dev, qint32 id, qint32 index, qint32 channel, const QList<float> &values)
    {
        return m_d.SetTAVOFloatParameters(dev, id, index, channel, values);
    }
    qint16 GetDSPParameter(qint16 dev, qint32 id, qint32 index, qint32 channel, QByteArray &value)
    {
        return m_d.GetDSPParameter(dev, id, index, channel, value);
    }
    qint16 Send(qint16 dev, const QByteArray &op, const QByteArray &fields, QByteArray &ret, bool ack, qint32 timeout,
                qint16 queried = -1)
    {
        return m_d.InviaStringaDiProtocollo(dev, op, fields, ret, ack, timeout, queried);
    }
    qint16 SendTAVO(qint16 dev, const QByteArray &op, const QByteArray &fields, QByteArray &ret, bool ack,
                    qint32 timeout, qint16 queried = -1)
    {
        return m_d.InviaStringaDiProtocolloTAVO(dev, op, fields, ret, ack, timeout, queried);
    }
    qint16 SendFront(qint16 dev, const QByteArray &op, const QByteArray &fields, QByteArray &ret, bool ack,
                     qint32 timeout)
    {
        return m_d.InviaStringaDiProtocolloFront(dev, op, fields, ret, ack, timeout);
    }

private:
    CDspProtocoll &m_d;
};

// The parameters of the last frame the protocol object built (sent or not).
inline QByteArray lastRequestText(const clsProtocol &p)
{
    return ProtocolFrame::GetReplyParameters(ProtocolFrame::DeEscapeProtocollString(p.LastSentPacket()));
}

// A progress bar that remembers what it was told.
class FakeProgressBar : public IProgressBar
{
public:
    qint32 max = -1, min = -1, value = -1;
    bool visible = false;
    void setMax(qint32 v) override { max = v; }
    void setMin(qint32 v) override { min = v; }
    qint32 Value() const override { return value; }
    void setValue(qint32 v) override { value = v; }
    void setVisible(bool v) override { visible = v; }
};

// Every signal of a CDspProtocoll as one line of text, settings objects kept.
struct DspEvents
{
    QStringList lines;
    std::shared_ptr<DSPConfig> common;
    std::shared_ptr<DSPChannelSetting> channel;
    std::shared_ptr<TAVOChannelSetting> tavo;
    QList<double> gains;

    void attach(CDspProtocoll &d)
    {
        QObject::connect(&d, &CDspProtocoll::DspCommonSettingsArrival, [this](qint16 id, std::shared_ptr<DSPConfig> c) {
            lines << QStringLiteral("DspCommonSettingsArrival %1").arg(id);
            common = std::move(c);
        });
        QObject::connect(&d, &CDspProtocoll::DspChannelSettingsArrival,
                         [this](qint16 id, qint16 ch, std::shared_ptr<DSPChannelSetting> c) {
                             lines << QStringLiteral("DspChannelSettingsArrival %1 %2").arg(id).arg(ch);
                             channel = std::move(c);
                         });
        const auto tavoEvent = [this](const char *name) {
            return [this, name](qint16 id, qint16 ch, std::shared_ptr<TAVOChannelSetting> t) {
                lines << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(id).arg(ch);
                tavo = std::move(t);
            };
        };
        QObject::connect(&d, &CDspProtocoll::TAVODspChannelSettingsArrival, tavoEvent("TAVODspChannelSettingsArrival"));
        QObject::connect(&d, &CDspProtocoll::TAVODspChannelLimiterSettingsArrival,
                         tavoEvent("TAVODspChannelLimiterSettingsArrival"));
        QObject::connect(&d, &CDspProtocoll::TAVODspChannelEqSettingsArrival, tavoEvent("TAVODspChannelEqSettingsArrival"));
        QObject::connect(&d, &CDspProtocoll::DspGainReductionArrival, [this](qint16 id, qint16 ch, double v) {
            lines << QStringLiteral("DspGainReductionArrival %1 %2 %3").arg(id).arg(ch).arg(v);
        });
        QObject::connect(&d, &CDspProtocoll::DspLimiterParametersArrival,
                         [this](qint16 id, double a, double b, double c, double e, double f, double g) {
                             lines << QStringLiteral("DspLimiterParametersArrival %1 %2 %3 %4 %5 %6 %7")
                                          .arg(id).arg(a).arg(b).arg(c).arg(e).arg(f).arg(g);
                         });
        QObject::connect(&d, &CDspProtocoll::DSP32BandsParametersArrival,
                         [this](qint16 id, qint16 ch, const QList<double> &g, double q) {
                             lines << QStringLiteral("DSP32BandsParametersArrival %1 %2 %3 %4").arg(id).arg(ch).arg(g.size()).arg(q);
                             gains = g;
                         });
        QObject::connect(&d, &CDspProtocoll::AmpNickNameArrival, [this](qint16 id, const QString &name, bool show) {
            lines << QStringLiteral("AmpNickNameArrival %1 [%2] %3").arg(id).arg(name).arg(show);
        });
        QObject::connect(&d, &CDspProtocoll::AmpLockLevelArrival, [this](qint16 id, qint16 level) {
            lines << QStringLiteral("AmpLockLevelArrival %1 %2").arg(id).arg(level);
        });
    }
};
