#pragma once
// A progress bar of a window as the network control drives it (scans, bulk
// writes). The window may close while the control still holds the adapter:
// the bar is held through a QPointer and left alone once it is gone.
#include "IProgressBar.h"

#include <QPointer>
#include <QProgressBar>

#include <memory>

class ProgressBarAdapter : public IProgressBar
{
public:
    explicit ProgressBarAdapter(QProgressBar *bar) : m_bar(bar) {}
    static std::shared_ptr<IProgressBar> of(QProgressBar *bar)
    {
        return bar ? std::make_shared<ProgressBarAdapter>(bar) : nullptr;
    }
    void setMax(qint32 value) override
    {
        if (m_bar)
            m_bar->setMaximum(value);
    }
    void setMin(qint32 value) override
    {
        if (m_bar)
            m_bar->setMinimum(value);
    }
    qint32 Value() const override { return m_bar ? m_bar->value() : 0; }
    void setValue(qint32 value) override
    {
        if (m_bar)
            m_bar->setValue(qBound(m_bar->minimum(), value, m_bar->maximum()));
    }
    void setVisible(bool visible) override
    {
        if (m_bar)
            m_bar->setVisible(visible);
    }
    void ZOrder() override
    {
        if (m_bar)
            m_bar->raise();
    }

private:
    QPointer<QProgressBar> m_bar;
};
