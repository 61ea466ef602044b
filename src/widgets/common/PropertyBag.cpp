/*
 * Keeps settings in a flat list searched from the front without regard to case. Writes look a name
 * up before adding it, so a name has one entry, and rewriting it keeps its place and first
 * spelling. The write with a default asks sameValue whether to drop the entry or store it; reads
 * log the name asked for, stored or not.
 */
#include "PropertyBag.h"

namespace widgets {

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &v : values)
        WriteProperty(v.first, v.second);
}

int PropertyBag::indexOf(const QString &name) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool PropertyBag::sameValue(const QVariant &a, const QVariant &b)
{
    const bool aImage = a.metaType() == QMetaType::fromType<QImage>();
    const bool bImage = b.metaType() == QMetaType::fromType<QImage>();
    // An invalid variant counts as a null picture here, so a null picture written against an
    // absent default is left out. A picture never equals a valid value of another type.
    if (aImage || bImage) {
        const QImage ia = aImage ? a.value<QImage>() : QImage();
        const QImage ib = bImage ? b.value<QImage>() : QImage();
        if ((!aImage && a.isValid()) || (!bImage && b.isValid()))
            return false;
        if (ia.isNull() || ib.isNull())
            return ia.isNull() == ib.isNull();
        return ia == ib;
    }
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // Must come before the number comparison: with a bool on one side, true equals 2 as well as 1.
    if (a.metaType() == QMetaType::fromType<bool>() || b.metaType() == QMetaType::fromType<bool>())
        return a.toBool() == b.toBool();
    const bool aText = a.metaType() == QMetaType::fromType<QString>();
    const bool bText = b.metaType() == QMetaType::fromType<QString>();
    if (aText || bText)
        return aText && bText && a.toString() == b.toString();
    bool okA = false, okB = false;
    const double na = a.toDouble(&okA);
    const double nb = b.toDouble(&okB);
    if (okA && okB)
        return na == nb;
    return a == b;
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    if (sameValue(value, defaultValue)) {
        const int i = indexOf(name);
        // A name removed here and stored again later goes to the end of the list, not back to its
        // old place.
        if (i >= 0)
            m_values.removeAt(i);
        return;
    }
    WriteProperty(name, value);
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_values[i].second = value;
    else
        m_values.append({name, value});
}

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    m_readOrder.append(name);
    const int i = indexOf(name);
    return i >= 0 ? m_values[i].second : defaultValue;
}

bool PropertyBag::contains(const QString &name) const { return indexOf(name) >= 0; }

QStringList PropertyBag::names() const
{
    QStringList out;
    for (const auto &v : m_values)
        out.append(v.first);
    return out;
}

} // namespace widgets
