/*
 * Adds to the shared panel base a second channel page that can be switched off, waveform drawing
 * per channel, and a table of serial ports. The enabled state of the second page's tab is the only
 * record here of whether channels 3 and 4 take part: AbilitaSlave sets it and
 * muteChannelsConsidered reads it back. Port entries come from a replaceable function, initially
 * the machine's own enumeration, and GetAvailablePorts copies its result into the table.
 */
#include "VexaControlAssistant.h"

#include <AnsiText.h>
#include <ScopePicture.h>
#include <VexaSlider.h>

#include <QSerialPortInfo>
#include <QSysInfo>
#include <QTabWidget>

namespace {
constexpr int SlavePage = 2;
constexpr qint32 PortRead = 0x1;
constexpr qint32 PortWrite = 0x2;
constexpr qint16 FastTemperatureRepeatMs = 100;
} // namespace

VexaControlAssistant::VexaControlAssistant(QWidget *parent)
    : TechAssistantBase(tech::Family::VW, parent), m_ports(PortTableEntries), m_lister(&machineSerialPorts)
{
    setObjectName(QStringLiteral("VexaControlAssistant"));
    addPairPage(1);
    addPairPage(2);
    finishCreation();
    temperatureSlider(1)->setTimeRepeat(FastTemperatureRepeatMs);
}

VexaControlAssistant::~VexaControlAssistant() = default;

QString VexaControlAssistant::TrimStr(const QString &strName)
{
    const qsizetype zero = strName.indexOf(QChar(0));
    return zero < 0 ? strName : strName.left(zero);
}

QString VexaControlAssistant::LPSTRtoSTRING(const char *lngPointer)
{
    if (!lngPointer)
        return QString();
    return platform::fromAnsi(QByteArray(lngPointer));
}

std::optional<QList<VexaControlAssistant::PortInfo>> VexaControlAssistant::machineSerialPorts(const QString &serverName)
{
    // Only this machine's ports can be listed; another server's list is a
    // failed enumeration.
    QString server = serverName.trimmed();
    // Leading backslashes are dropped so that \\HOST and HOST compare alike; a name made only of
    // backslashes becomes empty and so means this machine.
    while (server.startsWith(QLatin1Char('\\')))
        server.remove(0, 1);
    if (!server.isEmpty() && server.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0
        && server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QList<PortInfo> out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        out.append({info.portName(), info.manufacturer(), info.description(), PortRead | PortWrite});
    return out;
}

qint32 VexaControlAssistant::GetAvailablePorts(const QString &ServerName)
{
    const std::optional<QList<PortInfo>> ports = m_lister ? m_lister(ServerName) : std::nullopt;
    // A failed enumeration leaves the table as it was and returns 0, the same count as a
    // successful list without ports.
    if (!ports)
        return 0;
    if (static_cast<size_t>(ports->size()) > m_ports.size())
        m_ports.resize(static_cast<size_t>(ports->size()));
    // Only the leading entries are overwritten. If a list of 3 is followed by a list of 1, entries
    // 1 and 2 keep their earlier values, so a reader must stop at the returned count.
    for (qsizetype i = 0; i < ports->size(); ++i)
        m_ports[static_cast<size_t>(i)] = ports->at(i);
    return static_cast<qint32>(ports->size());
}

void VexaControlAssistant::AbilitaSlave(bool blnAbilita)
{
    tabStrip()->setTabEnabled(SlavePage, blnAbilita);
}

void VexaControlAssistant::setTimerVirtualTemp34(bool on)
{
    enableVirtualTemp(2, on);
}

bool VexaControlAssistant::DisegnaFormaDOnda(qint16 intNumCanale, std::span<const qint16> arrSamples)
{
    ScopePicture *p = picture(intNumCanale);
    if (!p)
        return false;
    return scope::drawTraceVW(*p, arrSamples);
}

QList<int> VexaControlAssistant::muteChannelsConsidered() const
{
    if (tabStrip()->isTabEnabled(SlavePage))
        return {1, 2, 3, 4};
    return {1, 2};
}
