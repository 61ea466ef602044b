#pragma once
// Shared procedures of the main program for numeric boxes and dialog placing.
#include <QtGlobal>

class QLineEdit;
class QWidget;

// Key filter of numeric text boxes: digits, Backspace, Enter, the codes 38 and
// 40, comma, point, plus and minus pass; every other key becomes 0.
void FilterNumericKey(qint16 &keyAscii);

// Clamps a numeric box to its limits (fractional limits are honoured as
// given): a value above maximum or below minimum is replaced by that limit and
// the box turns red (false); otherwise, also for a text that is not numeric,
// the box is white (true).
bool ValidateRange(QLineEdit *box, double maximum, double minimum);

// Centres the window on its screen.
void CenterForm(QWidget *form);
