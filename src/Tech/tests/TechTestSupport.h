#pragma once
// Helpers for the tests of the two service panels: finding parts by name and
// reading what they show.
#include <Segmo.h>
#include <ShapeLamp.h>

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace techtest {

template <typename T>
T *part(const QObject &panel, const QString &name)
{
    T *p = panel.findChild<T *>(name);
    EXPECT_NE(p, nullptr) << "no part " << name.toStdString();
    return p;
}

inline QString digitsOf(const QObject &panel, const QString &name)
{
    const DigitRow *row = part<DigitRow>(panel, name);
    return row ? row->text() : QStringLiteral("<none>");
}

inline QString textOf(const QObject &panel, const QString &name)
{
    const QLabel *l = part<QLabel>(panel, name);
    return l ? l->text() : QStringLiteral("<none>");
}

inline QColor textColour(const QLabel *l) { return l->palette().color(QPalette::WindowText); }

inline bool lit(const QObject &panel, const QString &name)
{
    const ShapeLamp *l = part<ShapeLamp>(panel, name);
    return l && l->lit();
}

// Every readout and lamp, to tell that a write changed nothing.
inline QString displaySnapshot(const QObject &panel)
{
    QString out;
    for (const DigitRow *row : panel.findChildren<DigitRow *>())
        out += row->objectName() + QLatin1Char('=') + row->text() + QLatin1Char(';');
    for (const ShapeLamp *l : panel.findChildren<ShapeLamp *>())
        out += l->objectName() + (l->lit() ? QStringLiteral("=1;") : QStringLiteral("=0;"));
    for (const QLabel *l : panel.findChildren<QLabel *>())
        out += l->text() + QLatin1Char(';');
    return out;
}

// The result label of a test of the test list.
inline QLabel *resultLabel(const QObject &panel, int test)
{
    for (QLabel *l : panel.findChildren<QLabel *>(QStringLiteral("lblTest")))
        if (l->property("Index").toInt() == test)
            return l;
    ADD_FAILURE() << "no result label " << test;
    return nullptr;
}

} // namespace techtest
