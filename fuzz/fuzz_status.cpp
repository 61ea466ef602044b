// The replies an amplifier sends unasked or to the poll — status, level
// meters, temperatures, samples, voltages and currents, information and
// technical information — come from the network: whatever their bytes, the
// network control takes them without harm, for a device of any family or for
// an id it does not hold, through the dispatch that holds a status for its
// confirmation and straight to the family decoders behind it. So does a
// TAVO's channel block read back, as its status reported it: once
// parsed, the control takes it into the stored configuration whole, and the
// stored block then writes as the one received.
#include "Clock.h"
#include "FuzzSupport.h"
#include "TAVOChannelSetting.h"
#include "Tools.h"
#include "ocxTeranox.h"

#include <array>

class ocxTeranoxProbe
{
public:
    explicit ocxTeranoxProbe(ocxTeranox &c) : m_c(c) {}
    void add(qint16 id) { m_c.AddDevice(id); }
    void reply(quint8 kind, qint16 id, const QByteArray &text)
    {
        switch (kind % 7) {
        case 0:
            // Through the dispatch a status is held for its confirmation; the
            // decoders behind it must take whatever passes for whole as well.
            if (kind & 0x80)
                decode(id, text);
            else
                m_c.clsAmp_StatusArrival(id, text);
            break;
        case 1: m_c.clsamp_LevmonArrival(id, text); break;
        case 2: m_c.clsamp_TemperatureArrival(id, text); break;
        case 3: m_c.clsamp_GetSamplesArrival(id, text); break;
        case 4: m_c.clsamp_GetVoltCurrArrival(id, text); break;
        case 5: m_c.clsamp_InformationArrival(id, text); break;
        default: m_c.clsamp_TechInformationArrival(id, text); break;
        }
    }
    // A status as a confirmed one reaches its family's decoder.
    void decode(qint16 id, const QByteArray &text)
    {
        if (!m_c.ReplyIsWhole(id, 'S', text))
            return;
        const Device_Model family = Tools().GetDeviceModelFromPrefix(text);
        if (ModelType::IsRSeries(family))
            m_c.StatusArrival_r(id, text);
        else if (family == Device_Model::MODEL_VW_Amplifier)
            m_c.StatusArrival_Vw(id, text);
        else if (family == Device_Model::MODEL_TAVO)
            m_c.StatusArrival_TAVO(id, text);
    }
    std::size_t tableSize() const { return m_c.m_arrDevices.size(); }
    // The channel block as read back, taken while the stored one has not been
    // initialised (otherwise the stored one would be sent back, command by
    // command, to an amplifier that is not there).
    const TAVOChannelSetting &takeTavoChannelBlock(qint16 id, const std::shared_ptr<TAVOChannelSetting> &received)
    {
        TAVOChannelSetting &stored = *m_c.device(id).objTAVOConfig.edit().Item(1);
        stored.setInitialized(false);
        stored.setChangedFromLocale(false);
        // Read because the amplifier's status reported this block's checksum.
        stored.setSettingsCRC(received->CalculateCrc());
        m_c.clsDsp_TAVODspChannelSettingsArrival(id, 1, received);
        return *m_c.device(id).objTAVOConfig->Item(1);
    }

private:
    ocxTeranox &m_c;
};

constexpr qint16 kTavo = 5;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    // A fresh control for each input: a finding replays alone.
    platform::FakeClock clock;
    ocxTeranox control;
    ocxTeranoxProbe probe(control);
    for (qint16 id = 1; id <= 4; ++id)
        probe.add(id); // the family comes with the first status of each
    control.AddDevice(kTavo, Real_Device_Model::REAL_MODEL_TAVO);

    fuzz::Input in(data, size);
    const quint8 kind = in.byte();
    if (kind % 8 == 7) {
        const QByteArray block = in.rest();
        const Tools tools;
        auto received = std::make_shared<TAVOChannelSetting>();
        if (!tools.ParseTAVOChannelParameters(block, *received))
            return 0;
        const QByteArray sent = tools.GetTAVOChannelProtocolString(*received);
        const TAVOChannelSetting &stored = probe.takeTavoChannelBlock(kTavo, received);
        fuzz::check(tools.GetTAVOChannelProtocolString(stored) == sent, "a channel block taken writes as received",
                    block);
        return 0;
    }
    // Mostly the devices held; now and then an id outside the table or the plant.
    static constexpr std::array<qint16, 8> ids{1, 2, 3, 4, 0, 99, 255, -1};
    const qint16 id = ids[in.byte() % ids.size()];
    const QByteArray text = in.rest();

    const std::size_t before = probe.tableSize();
    probe.reply(kind, id, text);
    // A reply may bind a device the plant holds (1-99), never more than one.
    fuzz::check(probe.tableSize() <= before + 1, "a reply adds at most its own device", text);
    return 0;
}
