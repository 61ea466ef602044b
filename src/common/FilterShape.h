/*
 * Holds plain values behind setters, with one link between them: choosing a shape also decides
 * whether a slope applies. Objects cannot be copied by value, so a duplicate comes from Clone.
 */
#pragma once
// Alignment of a crossover filter and the slope range an editor offers for it.
#include "CommonEnums.h"

#include <QString>
#include <memory>

class FilterShape
{
public:
    FilterShape() = default;
    FilterShape(const FilterShape &) = delete;
    FilterShape &operator=(const FilterShape &) = delete;

    QString Description() const { return m_description; }
    void setDescription(const QString &v) { m_description = v; }
    double MaxSlope() const { return m_maxSlope; }
    void setMaxSlope(double v) { m_maxSlope = v; }
    double MinSlope() const { return m_minSlope; }
    void setMinSlope(double v) { m_minSlope = v; }
    double SlopeStep() const { return m_slopeStep; }
    void setSlopeStep(double v) { m_slopeStep = v; }
    bool EnableSlope() const { return m_enableSlope; }
    // Overrides the derived flag until the next setShapeCode, which sets it again.
    void setEnableSlope(bool v) { m_enableSlope = v; }

    std::shared_ptr<FilterShape> Clone() const;

    // The FIR shapes have no slope.
    void setShapeCode(enShapeType v)
    {
        m_shapeCode = v;
        // FIR and FIR_PLUS give false, any other shape, such as BUTTER, gives true.
        m_enableSlope = !(v == enShapeType::FIR || v == enShapeType::FIR_PLUS);
    }
    enShapeType ShapeCode() const { return m_shapeCode; }

private:
    QString m_description;
    double m_maxSlope = 0.0;
    double m_minSlope = 0.0;
    double m_slopeStep = 0.0;
    // Stays false until setShapeCode or setEnableSlope runs, even for the default shape.
    bool m_enableSlope = false;
    enShapeType m_shapeCode = enShapeType::BUTTER;
};
