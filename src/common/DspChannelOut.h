#pragma once
// The output damping settings of an R-series DSP channel.
#include <QtGlobal>
#include <memory>

class DspChannelOut
{
public:
    DspChannelOut() = default;
    DspChannelOut(const DspChannelOut &) = delete;
    DspChannelOut &operator=(const DspChannelOut &) = delete;

    // Output resistance for the damping setting (the block carries tenths).
    double AmpRout() const { return m_ampRout; }
    void setAmpRout(double v) { m_ampRout = v; }
    qint32 Mode() const { return m_mode; }
    void setMode(qint32 v) { m_mode = v; }

    std::shared_ptr<DspChannelOut> Clone() const
    {
        auto copy = std::make_shared<DspChannelOut>();
        copy->setAmpRout(m_ampRout);
        copy->setMode(m_mode);
        return copy;
    }

private:
    double m_ampRout = 0.0;
    qint32 m_mode = 0;
};
