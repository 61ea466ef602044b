#include "ProgramLook.h"

#include "SystemScheme.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>

namespace widgets {
namespace {

// The amplifier windows' panel (MonitorLook): a dark slate face, light grey
// captions, nearly black fields with light text, steel-blue selection.
const QColor Face{43, 46, 52};
const QColor Caption{206, 211, 218};
const QColor Field{22, 24, 28};
const QColor FieldAlternate{32, 35, 40};
const QColor FieldText{232, 235, 239};
const QColor Button{66, 71, 80};
const QColor ButtonText{238, 240, 243};
const QColor Selection{61, 111, 168};
const QColor Accent{150, 190, 225};
const QColor Dimmed{112, 118, 128};

} // namespace

QPalette programPalette()
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, Face);
        p.setColor(group, QPalette::WindowText, off ? Dimmed : Caption);
        p.setColor(group, QPalette::Base, off ? Face : Field);
        p.setColor(group, QPalette::AlternateBase, FieldAlternate);
        p.setColor(group, QPalette::Text, off ? Dimmed : FieldText);
        p.setColor(group, QPalette::PlaceholderText, Dimmed);
        p.setColor(group, QPalette::Button, Button);
        p.setColor(group, QPalette::ButtonText, off ? Dimmed : ButtonText);
        p.setColor(group, QPalette::BrightText, QColor(255, 96, 96));
        p.setColor(group, QPalette::Highlight, off ? Button : Selection);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, Field);
        p.setColor(group, QPalette::ToolTipText, FieldText);
        p.setColor(group, QPalette::Link, Accent);
        p.setColor(group, QPalette::LinkVisited, Accent.darker(120));
        p.setColor(group, QPalette::Light, Button.lighter(150));
        p.setColor(group, QPalette::Midlight, Button.lighter(120));
        p.setColor(group, QPalette::Mid, Button.darker(130));
        p.setColor(group, QPalette::Dark, Face.darker(160));
        p.setColor(group, QPalette::Shadow, QColor(10, 11, 13));
    }
    return p;
}

void applyProgramLook()
{
    // Fusion draws every control from the palette, the same on every desktop.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(programPalette());
    // Controls whose colours are the system's own take the same look.
    useSystemScheme(programPalette());
}

} // namespace widgets
