#pragma once
// The named settings a control keeps in its host's form. A control writes each
// setting with its default and the bag leaves out a value equal to it; reading
// an absent name gives the default back. Controls read their settings in a
// fixed order (later setters depend on earlier ones), so the bag remembers the
// order in which names were asked for.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace widgets {

class PropertyBag
{
public:
    PropertyBag() = default;
    // A bag filled as a host's form would hold it, e.g. {{"Stati", 16}, {"Altezza", 195}}.
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values);

    // Stores the value unless it equals the default (then any stored value is removed).
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue);
    // Stores the value unconditionally (a setting without a default).
    void WriteProperty(const QString &name, const QVariant &value);
    // The stored value, or the default when the name is absent.
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = QVariant()) const;

    bool contains(const QString &name) const;
    // Stored names, in the order they were first written.
    QStringList names() const;
    // Names asked for through ReadProperty, in order.
    QStringList readOrder() const { return m_readOrder; }
    bool isEmpty() const { return m_values.isEmpty(); }

    // Value equality as the bag sees it: numbers by value, pictures by content,
    // no picture equal to no picture.
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    int indexOf(const QString &name) const;

    QList<std::pair<QString, QVariant>> m_values;
    mutable QStringList m_readOrder;
};

// One named setting of a control with its default, typed.
template <typename T>
struct PropertyEntry
{
    QString name;
    T defaultValue;

    T read(const PropertyBag &bag) const
    {
        return bag.ReadProperty(name, QVariant::fromValue(defaultValue)).template value<T>();
    }
    void write(PropertyBag &bag, const T &value) const
    {
        bag.WriteProperty(name, QVariant::fromValue(value), QVariant::fromValue(defaultValue));
    }
};

} // namespace widgets
