/*
 * Builds the widgets and palette that give the service panels one look. The label and frame
 * helpers follow one path: create the widget under its parent, name it if a name was given, set
 * the font, then place it from a rectangle in twips. The field label starts as a plain label and
 * overrides its font, alignment and background. Nothing here keeps state between calls.
 */
#include "TechLayout.h"

#include <ProgramLook.h>
#include <Twips.h>
#include <UiFonts.h>

#include <QGroupBox>
#include <QLabel>

namespace tech {

void place(QWidget *widget, const QRectF &twipsRect)
{
    // Coordinates are relative to the parent widget. At 96 dpi, 1500 twips make 100 pixels.
    widget->setGeometry(twips::toPixels(twipsRect));
}

QFont panelFont(double points, bool bold)
{
    QFont f = widgets::designFont(QStringLiteral("Arial"), points);
    f.setBold(bold);
    return f;
}

QPalette panelPalette()
{
    QPalette p;
    // Without a colour group, setColor fills the active, inactive and disabled groups alike, so
    // the disabled overrides must come last.
    p.setColor(QPalette::Window, colour::Panel);
    // Captions stand on tab pages the style lightens, some at a small size.
    p.setColor(QPalette::WindowText,
               widgets::readableOn(colour::Text, widgets::look::lightestFace(), widgets::SmallTextContrast));
    p.setColor(QPalette::Base, colour::Field);
    p.setColor(QPalette::AlternateBase, QColor(30, 32, 36));
    p.setColor(QPalette::Text, colour::Text);
    p.setColor(QPalette::Button, QColor(72, 77, 85));
    p.setColor(QPalette::ButtonText, QColor(236, 236, 240));
    p.setColor(QPalette::Highlight, QColor(40, 110, 180));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(100, 106, 116));
    p.setColor(QPalette::Midlight, QColor(80, 85, 94));
    p.setColor(QPalette::Mid, QColor(60, 64, 70));
    p.setColor(QPalette::Dark, QColor(28, 30, 34));
    p.setColor(QPalette::Shadow, QColor(10, 10, 12));
    // Dimmed as the program's look dims, readable on the lightened faces
    // the style draws buttons and pages with.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, widgets::look::disabledText());
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(58, 62, 68));
    return p;
}

QLabel *label(QWidget *parent, const QString &text, const QRectF &twipsRect, const QString &name)
{
    // The parent owns the label; under a parent already on screen it stays hidden until shown.
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setFont(panelFont());
    place(l, twipsRect);
    return l;
}

QLabel *fieldLabel(QWidget *parent, const QString &text, const QRectF &twipsRect, const QString &name)
{
    QLabel *l = label(parent, text, twipsRect, name);
    l->setFont(panelFont(8, true));
    l->setAlignment(Qt::AlignCenter);
    // A label paints no background by itself; without this the Window colour set below would not
    // appear.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour::Field);
    l->setPalette(p);
    return l;
}

QGroupBox *group(QWidget *parent, const QString &title, const QRectF &twipsRect, const QString &name)
{
    auto *g = new QGroupBox(title, parent);
    if (!name.isEmpty())
        g->setObjectName(name);
    g->setFont(panelFont(8, true));
    place(g, twipsRect);
    return g;
}

} // namespace tech
