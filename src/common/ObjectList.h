#pragma once
// Ordered list of object references shared by the settings lists of Common
// (filters, biquad sections, channels).
//
// Ownership of settings objects: every settings object (DspSetting, DSPConfig,
// DSPChannelSetting, TAVO settings, ...) lives in a std::shared_ptr. Several
// components hold the same object at once (the network control's cache, an
// editor window, a list), and it lives as long as one of them holds it.
// - Object-valued setters store the pointer they are given, never a copy.
// - Clone() returns a new object (a new shared_ptr) that shares no child with
//   its source; Copy(source) overwrites this object, cloning the children it takes.
// - The settings classes cannot be copied by value: a C++ copy would share the
//   children and silently break the rule above.
//
// Positions are 1-based. Item() of a position that does not exist returns a
// null pointer; Append() of a null pointer is ignored (nothing could use it).
#include "CommonError.h"

#include <QList>
#include <QtGlobal>
#include <memory>

template <typename T>
class ObjectList
{
public:
    using Ptr = std::shared_ptr<T>;
    using const_iterator = typename QList<Ptr>::const_iterator;

    void Append(const Ptr &item)
    {
        if (item)
            m_items.append(item);
    }

    // A position that does not exist is an error to the caller; the list stays.
    void Remove(qint32 index)
    {
        if (index < 1 || index > m_items.size())
            throw CommonError(CommonError::Kind::InvalidArgument);
        m_items.removeAt(index - 1);
    }

    Ptr Item(qint32 index) const
    {
        if (index < 1 || index > m_items.size())
            return nullptr;
        return m_items.at(index - 1);
    }

    qint32 Count() const { return static_cast<qint32>(m_items.size()); }

    void Clear() { m_items = QList<Ptr>(); }

    // The entries in insertion order. A copy of the list, so walking it stays
    // safe when a handler run inside a wait changes the list.
    QList<Ptr> NewEnum() const { return m_items; }

    // Range-for over the entries, for walks that run no handler in between.
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

protected:
    QList<Ptr> m_items;
};
