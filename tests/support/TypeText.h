#pragma once
// Types a text into a widget key by key, as a keyboard of the operator's own
// script does: QTest::keyClicks knows Latin-1 keys only, and a key that
// carries an Arabic digit or U+2212 has no key code of its own.
#include <QString>
#include <QTest>
#include <QWidget>

namespace testenv {

inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace testenv
