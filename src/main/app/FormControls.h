#pragma once
// Controls of the plain (non-dialog) windows, named by their design names so
// tests and the main window find them.
#include "Twips.h"

#include <QLabel>
#include <QLatin1String>
#include <QPushButton>

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel *namedCaption(QWidget *parent, const char *name, const char *text)
{
    return named(new QLabel(QLatin1String(text), parent), name);
}

// A command button at least as wide as the windows' standard command.
inline QPushButton *commandButton(QWidget *parent, const char *name, const char *text)
{
    auto *b = named(new QPushButton(QLatin1String(text), parent), name);
    b->setMinimumWidth(twips::toPixelsX(1100));
    return b;
}
