#pragma once
// Equalizer model of a filter: whose convention for Q and bandwidth it follows,
// and the range of QBw an editor admits.
#include "CommonEnums.h"

#include <QString>
#include <memory>

class EqModel
{
public:
    EqModel() = default;
    EqModel(const EqModel &) = delete;
    EqModel &operator=(const EqModel &) = delete;

    QString Description() const { return m_description; }
    void setDescription(const QString &v) { m_description = v; }
    bool Q() const { return m_q; }
    void setQ(bool v) { m_q = v; }
    double QBwMax() const { return m_qBwMax; }
    void setQBwMax(double v) { m_qBwMax = v; }
    double QBwMin() const { return m_qBwMin; }
    void setQBwMin(double v) { m_qBwMin = v; }

    std::shared_ptr<EqModel> Clone() const;

    void setModelCode(enModelCode v) { m_modelCode = v; }
    // 0 (no member of the enumeration) until a code is assigned.
    enModelCode ModelCode() const { return m_modelCode; }

private:
    QString m_description;
    bool m_q = false;
    double m_qBwMax = 0.0;
    double m_qBwMin = 0.0;
    enModelCode m_modelCode = static_cast<enModelCode>(0);
};
