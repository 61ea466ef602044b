#pragma once
// The captions and command buttons of the plain (non-dialog) windows, named
// by their design names so tests and the main window find them.
#include "Twips.h"

#include <QLabel>
#include <QLatin1String>
#include <QPushButton>

inline QLabel *namedCaption(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QLatin1String(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A command button at least as wide as the windows' standard command.
inline QPushButton *commandButton(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(twips::toPixelsX(1100));
    return b;
}
