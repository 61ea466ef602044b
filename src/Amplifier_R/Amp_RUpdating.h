#pragma once
// The control's loading guard for the span of a scope: its list and entry
// handlers raise nothing meanwhile. Cleared at the end even when the scope is
// left early; a control that went meanwhile is not touched.
#include "Amp_R.h"

#include <QPointer>

class Amp_R::Updating
{
public:
    explicit Updating(Amp_R *c) : m_c(c) { c->m_blnUpdating = true; }
    ~Updating()
    {
        if (m_c)
            m_c->m_blnUpdating = false;
    }
    Updating(const Updating &) = delete;
    Updating &operator=(const Updating &) = delete;

private:
    QPointer<Amp_R> m_c;
};
