#pragma once
// Boxes whose text goes into the program's files or to an amplifier, both of
// which hold only Windows-1252 text (AnsiText.h). Such a box refuses, as it is
// typed, pasted, dropped or composed by an input method, any edit that would
// put a character outside the code page into it: the box keeps its text as it
// was and a warning names the character. The warning comes right after the
// edit, once the box has finished with it, so that a box closed meanwhile is
// no danger. A one-line box takes text the program sets itself without a
// word (a box of many lines cannot tell it apart and takes it back too);
// accepts() is the check at confirmation, which catches what got in so.
#include <QString>

#include <initializer_list>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace platform {

class AnsiGuard
{
public:
    // The box keeps any validator it already has: an edit must pass both.
    static void attach(QLineEdit *box);
    static void attach(QComboBox *box); // an editable one
    static void attach(QPlainTextEdit *box);

    // True when every box's text fits the code page. Otherwise the warning
    // names the first such character, the focus goes to its box, and false.
    static bool accepts(std::initializer_list<QWidget *> boxes);

    // The warning's title, as the program's other refusals carry it.
    static inline const QString Title = QStringLiteral("Warning!");
    // Shows the warning for a text that does not fit (nothing when it does).
    static void warn(const QString &text);
};

} // namespace platform
