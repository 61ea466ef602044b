// The members of Tools that serve the model catalogue and the filter lists.
#include "Tools.h"

#include "DspSettings.h"
#include "EditionMarker.h"
#include "ModelType.h"
#include "StandardFilterList.h"

CustomerVersion Tools::GetCustomerVersion()
{
    if (m_customerVersion != -1)
        return static_cast<CustomerVersion>(m_customerVersion);
    m_customerVersion = toInt(EditionMarker::read());
    return static_cast<CustomerVersion>(m_customerVersion);
}

void Tools::setFilterFreqLimit(DspSettings &objDspSettings, const ModelType &model) const
{
    StandardFilterList::applyLimits(objDspSettings, model);
}
