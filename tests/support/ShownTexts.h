#pragma once
// Every text a window shows, gathered for the tests that check how its
// numbers read: one digit system per window, whatever the locale.
#include <QList>
#include <QMap>
#include <QString>

class QWidget;

namespace testenv {

struct ShownText
{
    QString where;  // the widget's object name path, and the cell of a view
    QString text;
};

// The texts of the window's visible widgets now: labels, buttons, boxes, the
// shown entry of a combo box, tab and group box titles, every cell and
// header of the item views, and what a widget that paints its own texts
// (scales, graph axes) says it paints through its "shownTexts" property (a
// QStringList).
QList<ShownText> shownTexts(const QWidget *window);

// The same over every page of the window's tab widgets: each page is brought
// forward in turn (the window is left on the last one).
QList<ShownText> shownTextsOfEveryPage(QWidget *window);

// The digits a text uses, by the zero of their system ('0', U+0660 Arabic-
// Indic, U+06F0 extended Arabic-Indic, U+0966 Devanagari ...), each with the
// texts that use it. Left out: digits that belong to a name (straight after a
// letter: "Ch1", "IN2") and IPv4 addresses and endpoints (written in ASCII
// digits everywhere).
QMap<QChar, QStringList> digitSystems(const QList<ShownText> &texts);

// A readable list of the systems and their texts, for a failing test.
QString describe(const QMap<QChar, QStringList> &systems);

} // namespace testenv
