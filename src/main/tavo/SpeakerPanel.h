#pragma once
// The four framed groups of loudspeaker parameter boxes that the virtual
// loudspeaker and the advanced parameters dialogs both show (Thiele-Small,
// electro-mechanical, calculated electrical model, efficiency), built with
// their names, captions and design texts. Read-only boxes are grey.
#include "LoudspeakerEngine.h"

#include <QPointF>
#include <QSizeF>

class QWidget;

namespace tavoeditors {

struct SpeakerPanelTexts
{
    QString mmsDesign = QStringLiteral("4510");
    QString lcesCaption = QStringLiteral("Lces(Henry)");
};

// Builds the groups at origin (twips) in a 2 x 2 arrangement; returns the boxes.
SpeakerBoxes buildSpeakerPanel(QWidget *parent, const QPointF &origin, const SpeakerPanelTexts &texts);
// The size of the panel in twips.
QSizeF speakerPanelSize();

// Marks a box read-only with the grey background of computed figures.
void lockBox(QLineEdit *box);

} // namespace tavoeditors
