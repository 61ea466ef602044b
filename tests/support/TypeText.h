#pragma once
// Types a text into a widget key by key, as a keyboard of the operator's own
// script does: QTest::keyClicks knows Latin-1 keys only, and a key that
// carries an Arabic digit or U+2212 has no key code of its own. A character
// beyond the basic plane comes as one key, both halves of its pair together.
#include <QString>
#include <QTest>
#include <QWidget>

namespace testenv {

inline void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

} // namespace testenv
