/*
 * Duplicates the parameters one by one, since the class deletes its copy constructor.
 */
#include "ThieleSmallLSParams.h"

std::shared_ptr<ThieleSmallLSParams> ThieleSmallLSParams::Clone() const
{
    auto copy = std::make_shared<ThieleSmallLSParams>();
    copy->m_fs = m_fs;
    copy->m_qes = m_qes;
    copy->m_qms = m_qms;
    copy->m_qts = m_qts;
    copy->m_vas = m_vas;
    return copy;
}
