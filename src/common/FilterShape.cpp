/*
 * Copies a filter shape into a new object through its setters.
 */
#include "FilterShape.h"

std::shared_ptr<FilterShape> FilterShape::Clone() const
{
    auto copy = std::make_shared<FilterShape>();
    copy->setDescription(m_description);
    copy->setMaxSlope(m_maxSlope);
    copy->setMinSlope(m_minSlope);
    copy->setSlopeStep(m_slopeStep);
    copy->setShapeCode(m_shapeCode);
    // Has to follow setShapeCode, which derives this flag and would replace the copied value.
    copy->setEnableSlope(m_enableSlope);
    return copy;
}
