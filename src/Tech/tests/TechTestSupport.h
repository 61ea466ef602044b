#pragma once
// Helpers for the tests of the two service panels: finding parts by name and
// reading what they show.
#include <Segmo.h>
#include <ShapeLamp.h>
#include <Twips.h>
#include <Ui.h>

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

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

// One panel at 96 dpi (15 twips a pixel), with its parts at hand by name.
template <typename Panel>
class PanelTest : public ::testing::Test
{
protected:
    PanelTest()
    {
        twips::setDpiOverride(96);
        panel = std::make_unique<Panel>();
    }
    ~PanelTest() override
    {
        panel.reset();
        platform::Ui::setBusyCursor(false);
        twips::setDpiOverride(0);
    }

    template <typename T>
    T *get(const char *name) const { return part<T>(*panel, QLatin1String(name)); }
    QString digits(const char *name) const { return digitsOf(*panel, QLatin1String(name)); }
    bool lamp(const char *name) const { return lit(*panel, QLatin1String(name)); }

    std::unique_ptr<Panel> panel;
};

} // namespace techtest
