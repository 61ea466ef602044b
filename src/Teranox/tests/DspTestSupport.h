/*
 * Lets tests call the builders and senders of CDspProtocoll directly and read back the text they
 * produced. The probe passes arguments and results through unchanged, so limits, tries and state
 * are those of the wrapped object. lastRequestText looks at the clsProtocol object instead; it
 * must be called before the next request, which replaces the packet it reads.
 */
#pragma once
// Around CDspProtocoll: a probe that reaches its senders and builders, and the
// parameter text of the last frame the protocol object built.
#include "CDspProtocoll.h"
#include "ProtocolFrame.h"
#include "clsProtocol.h"

#include <QByteArray>
#include <QList>

class CDspProtocollProbe
{
public:
    explicit CDspProtocollProbe(CDspProtocoll &d) : m_d(d) {}

    static QByteArray FormatHex(qint32 value, qint16 digits) { return CDspProtocoll::FormatHex(value, digits); }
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
    // The buffer ret is filled by the wrapped sender, and queried names the channel to report with
    // the reply; it is not written into the request.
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
    // Not owned: the CDspProtocoll object must outlive the probe.
    CDspProtocoll &m_d;
};

// The parameters of the last frame the protocol object built (sent or not).
inline QByteArray lastRequestText(const clsProtocol &p)
{
    // The order matters: escaping has to be undone before the parameters are cut out, since an
    // escaped byte takes more room than the plain one and would spoil the positions.
    return ProtocolFrame::GetReplyParameters(ProtocolFrame::DeEscapeProtocollString(p.LastSentPacket()));
}
