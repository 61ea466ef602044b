#pragma once
// What the two service panels share in look and placement: the family they
// belong to, placing children by twips, labels, frames, the panel's colours.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace tech {

enum class Family { VW, R };

// Geometry in twips, converted once at the screen's resolution.
void place(QWidget *widget, const QRectF &twipsRect);

QFont panelFont(double points = 8, bool bold = false);
// The dark panel: light text on slate, black fields, as audio racks look.
QPalette panelPalette();

namespace colour {
inline const QColor Panel{46, 50, 56};
inline const QColor Text{222, 224, 228};
inline const QColor Field{10, 10, 12};
inline const QColor Digits{255, 48, 36};
inline const QColor VolumeDigits{255, 176, 0};
} // namespace colour

QLabel *label(QWidget *parent, const QString &text, const QRectF &twipsRect,
              const QString &name = QString());
// A label of a display field: bold on black, centred.
QLabel *fieldLabel(QWidget *parent, const QString &text, const QRectF &twipsRect, const QString &name);
QGroupBox *group(QWidget *parent, const QString &title, const QRectF &twipsRect,
                 const QString &name = QString());

} // namespace tech
