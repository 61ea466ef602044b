// Creation and destruction of the network control, its simple properties and
// the on-line switch.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "CLogFile.h"
#include "DevicesCommands.h"
#include "ProgramFolder.h"
#include "Timer.h"
#include "Tools.h"
#include "clsProtocol.h"

namespace {

constexpr int kTickMs = 30;

// Runs one step of a sequence whose failures are each skipped.
template <typename F>
void tryStep(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace

ocxTeranox::ocxTeranox(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Amplifiers>();
    tryStep([&] {
        m_clsamp = std::make_unique<clsProtocol>();
        m_clsDsp = std::make_unique<CDspProtocoll>();
        m_clsDsp->SetProtocollClass(m_clsamp.get());
    });
    tryStep([&] {
        m_tmrVuMeter = std::make_unique<platform::Timer>();
        connect(m_tmrVuMeter.get(), &platform::Timer::timeout, this, &ocxTeranox::tmrVuMeter_Timer);
        m_tmrVuMeter->setInterval(kTickMs);
        m_tmrVuMeter->setEnabled(true);
    });
    tryStep([&] {
        m_objLog = std::make_unique<CLogFile>();
        m_objLog->setLogLevel(LogLevels::None);
        m_objLog->initLog(CommLogName(), platform::programFolder() + QLatin1Char('/'), CommLogLines);
    });
    tryStep([&] {
        if (m_clsamp)
            m_clsamp->setLogFile(m_objLog.get());
    });
    connectProtocolEvents();
}

ocxTeranox::~ocxTeranox()
{
    // The tick stops first: it would otherwise run inside the waits below and
    // find the protocol objects half gone.
    tryStep([&] {
        if (m_tmrVuMeter)
            m_tmrVuMeter->setEnabled(false);
    });
    tryStep([&] {
        if (m_clsamp) {
            m_clsamp->StopQueryTimer();
            m_clsamp->StopTrasmissionInProgress();
        }
    });
    // No pause after closing: nothing is left to settle once the ports are
    // closed, and a wait would run the event loop inside a destructor, where
    // a handler may reach an owner that is itself half destroyed.
    tryStep([&] { m_clsamp.reset(); });
    tryStep([&] { m_clsDsp.reset(); });
    tryStep([&] { m_tmrVuMeter.reset(); });
}

void ocxTeranox::connectProtocolEvents()
{
    if (!m_clsamp)
        return;
    connect(m_clsamp.get(), &clsProtocol::Timeout, this, &ocxTeranox::clsamp_Timeout);
    connect(m_clsamp.get(), &clsProtocol::ComError, this, &ocxTeranox::clsamp_ComError);
    connect(m_clsamp.get(), &clsProtocol::ComRestored, this, &ocxTeranox::clsamp_ComRestored);
    connectPollEvents();
    installReplyChecks();
    connectInfoEvents();
    connectDspEvents();
    connectTavoEvents();
}

// ---- shared steps ----------------------------------------------------------

clsProtocol &ocxTeranox::proto() const
{
    if (!m_clsamp)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *m_clsamp;
}

CDspProtocoll &ocxTeranox::dsp() const
{
    if (!m_clsDsp)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *m_clsDsp;
}

Tools &ocxTeranox::tools()
{
    if (!m_objTools)
        m_objTools = std::make_unique<Tools>();
    return *m_objTools;
}

void ocxTeranox::log(const QString &text, LogLevels level) const
{
    if (m_objLog)
        m_objLog->AddLog(text, level);
}

QString ocxTeranox::errorText(const std::exception &e)
{
    const auto *common = dynamic_cast<const CommonError *>(&e);
    return common ? common->description() : QString::fromLocal8Bit(e.what());
}

void ocxTeranox::logError(const char *procedure, const std::exception &e, const QByteArray *strReply) const
{
    QString text = QStringLiteral("Errore in ") + QLatin1String(procedure) + QStringLiteral(": ");
    if (strReply)
        text += QString::fromLatin1(*strReply) + QLatin1Char(' ');
    log(text + errorText(e), LogLevels::Errors);
}

bool ocxTeranox::finish(qint16 result)
{
    const bool ok = result == 1;
    m_intTrasmissionState = ok ? 1 : 4;
    return ok;
}

// ---- properties ------------------------------------------------------------

void ocxTeranox::AddLog(const QString &strToLog, LogLevels enLogLevel)
{
    log(strToLog, enLogLevel);
}

// The members below have no error trap of their own; without a protocol
// object (only while the control is being destroyed) they do nothing.

void ocxTeranox::PauseTimer()
{
    if (m_clsamp)
        m_clsamp->StopQueryTimer();
}

void ocxTeranox::ResumeTimer()
{
    if (m_clsamp)
        m_clsamp->StartQueryTimer();
}

bool ocxTeranox::CommPort(qint16 intNumCommPort)
{
    m_intComUsed = intNumCommPort;
    return m_clsamp && m_clsamp->Inizializza_Com(intNumCommPort);
}

void ocxTeranox::ComStatus(qint16 &intNumConInUse, bool &blnOpen) const
{
    if (m_clsamp)
        m_clsamp->ComStatus(intNumConInUse, blnOpen);
}

qint16 ocxTeranox::TrasmissionStatus()
{
    switch (m_intTrasmissionState) {
    case 2: return 0;
    case 1: return 1;
    case -1: return -1;
    default: return 2;
    }
}

void ocxTeranox::setLogLevel(qint16 v)
{
    m_intLogLevel = v;
    if (m_objLog)
        m_objLog->setLogLevel(v);
    emit PropertyChanged(QStringLiteral("LogLevel"));
}

// The counters exist for ids 0 to 99 and for all of them together (100);
// any other id has sent nothing.
qint64 ocxTeranox::PacketSent(qint16 intIdDevice) const
{
    return m_clsamp && intIdDevice >= 0 && intIdDevice <= 100 ? m_clsamp->NumComandi(intIdDevice) : 0;
}

qint64 ocxTeranox::TimeoutReceived(qint16 intIdDevice) const
{
    return m_clsamp && intIdDevice >= 0 && intIdDevice <= 100 ? m_clsamp->NumTimeOut(intIdDevice) : 0;
}

void ocxTeranox::setEnableAutoSearch(bool v)
{
    m_blnAutoSearch = v;
    emit PropertyChanged(QStringLiteral("EnableAutoSearch"));
}

void ocxTeranox::setOnLine(bool v)
{
    m_blnOnLine = v;
    if (m_clsamp)
        m_clsamp->setOnLine(v);
    emit PropertyChanged(QStringLiteral("OnLine"));
}

void ocxTeranox::setUseSocket(bool v)
{
    m_blnUseSocket = v;
    tryStep([&] {
        if (m_clsamp)
            m_clsamp->setUseSocket(v);
    });
    emit PropertyChanged(QStringLiteral("UseSocket"));
}

void ocxTeranox::StopLastOperation()
{
    if (m_clsamp)
        m_clsamp->StopLastOperation();
}

void ocxTeranox::StopTimer()
{
    if (m_tmrVuMeter)
        m_tmrVuMeter->setEnabled(false);
    if (m_clsamp)
        m_clsamp->StopQueryTimer();
}

void ocxTeranox::RestartTimer()
{
    if (m_clsamp)
        m_clsamp->StartQueryTimer();
    if (m_tmrVuMeter && !m_tmrVuMeter->enabled())
        m_tmrVuMeter->setEnabled(true);
}

// ---- on-line switch --------------------------------------------------------

void ocxTeranox::SetOnLine(bool blnOnLine, bool blnReadFromAmp)
{
    trapped("SetOnLine", [&] {
        if (blnOnLine) {
            // An amplifier may have been swapped or reset while off line: its
            // first statuses are judged afresh.
            m_statusMemory.clear();
            const bool mark = !blnReadFromAmp;
            for (std::size_t i = 1; i < m_arrDevices.size(); ++i) {
                Amplifiers &rec = m_arrDevices[i];
                rec.blnChangedOnOffLine = mark;
                // The first status fills the record either way; as master
                // the PC's settings are then given where the amplifier holds
                // others, but for what the record only made up; as slave
                // only what the operator asked and the amplifier has not
                // taken yet.
                rec.blnInitialized = false;
                rec.blnAnswering = false;
                // Its blocks are read afresh below: what was read once stays known.
                rec.blnBlocksRead = BlocksRead(rec);
                if (mark)
                    GiveWholeRecord(rec);
                else
                    KeepAskedSettings(rec);
                if (mark) {
                    MarkGivenBlocks(rec);
                    continue;
                }
                if (rec.deviceModel->HasDSP() && rec.objDspConfig) {
                    DSPConfig &config = rec.objDspConfig.edit();
                    config.setInitialized(false);
                    const auto channels = config.ChannelsSettings();
                    for (qint32 c = 1; channels && c <= 2 && c <= channels->Count(); ++c)
                        channels->Item(c)->setInitialized(false);
                }
                if (rec.objTAVOConfig && rec.objTAVOConfig->Item(1)) {
                    const auto channel = rec.objTAVOConfig.edit().Item(1);
                    const auto limiters = channel->TAVOLimiter();
                    const auto equalizer = channel->Equalizer();
                    if (!limiters || !equalizer)
                        throw CommonError(CommonError::Kind::ObjectNotSet);
                    limiters->setInitialized(false);
                    equalizer->setInitialized(false);
                    channel->setInitialized(false);
                }
            }
        } else if (m_blnOnLine) {
            // Off line an amplifier may be changed, swapped or reset unseen:
            // the frames it takes count afresh.
            for (const qint16 id : m_ownSettingFrames.keys())
                RestartOwnFrames(id, true);
        }
        setOnLine(blnOnLine);
    });
}
