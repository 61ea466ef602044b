// Boxes whose text goes into a file or to an amplifier: a character outside
// Windows-1252 is refused as it comes in, however it comes in, with a warning
// that names it, and the box keeps what it held.
#include "AnsiGuard.h"
#include "AnsiText.h"
#include "CodePageNames.h"
#include "TypeText.h"
#include "UiScript.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

using testenv::codePageWarning;
using testenv::typeText;

// What was shown, as "title|prompt".
QStringList messages(const UiScript &ui)
{
    QStringList out;
    for (const UiRecord &r : ui.shown())
        out << r.title + QLatin1Char('|') + r.prompt;
    return out;
}

// Sends the text as an input method's commit, which reaches the box as one event without key
// presses, so a check made only on keys would miss it.
void composed(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Goes through the real clipboard, so the whole text arrives in one insertion and is taken or
// refused as a unit. Whatever the clipboard held before is overwritten.
void pasted(QLineEdit *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    box->paste();
}

// One way of putting text into a box, with the box's state on both sides of it. Text and cursor
// share one string, so "Is|k" means the text "Isk" with the cursor at 2.
struct Edit
{
    // Also becomes the test's name, so it must be unique in the list and hold only letters, digits
    // or underscores, as GoogleTest demands.
    const char *how;
    const char *before;  // the box's text; the cursor at '|'
    std::function<void(QLineEdit *)> act;
    const char *after;   // the box's text and cursor afterwards
    // The character as the warning quotes it, number included; nullptr means that no warning at
    // all may appear.
    const char *named;   // the character the warning names; nullptr: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Edit;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Edit &e, std::ostream *os) { *os << e.how; }

class AnsiGuardEdits : public ::testing::TestWithParam<Edit>
{
};

// Puts the mark back at the cursor, giving the same notation as the table, so one comparison
// covers both the text and the cursor.
QString withCursor(const QLineEdit &box)
{
    QString text = box.text();
    return text.insert(box.cursorPosition(), QLatin1Char('|'));
}

} // namespace

TEST_P(AnsiGuardEdits, RefusedWhereTypedOrKept)
{
    const Edit &e = GetParam();
    UiScript ui;
    QLineEdit box;
    box.setMaxLength(20);
    // Attached before the starting text is set, so the guard also sees that text arrive; the
    // starting texts are all within the code page.
    AnsiGuard::attach(&box);
    const QString before = QString::fromUtf8(e.before);
    box.setText(QString(before).remove(QLatin1Char('|')));
    // The mark's index in the marked string is the cursor position in the string without it: "Hall
    // |" gives 5, the end of "Hall ".
    box.setCursorPosition(static_cast<int>(before.indexOf(QLatin1Char('|'))));
    e.act(&box);
    // Runs what is still queued, so that a warning raised from the event loop is counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(withCursor(box), QString::fromUtf8(e.after));
    // Compares the whole list, so a second warning for the same edit fails the test just as a
    // missing one does.
    EXPECT_EQ(messages(ui), e.named ? QStringList{codePageWarning(e.named)} : QStringList());
    if (e.named) {
        EXPECT_EQ(ui.shown().front().icon, MsgIcon::Exclamation);
    }
}

// A refused paste is dropped whole, not filtered: "Işık" leaves the box empty although two of its
// letters would fit. The warning names the first offender only, here ş at index 1 and not the ı
// after it. Typed text is judged key by key, so "WΣedges" loses just the Σ and ends as "Wedges".
INSTANTIATE_TEST_SUITE_P(
    Boxes, AnsiGuardEdits,
    ::testing::Values(
        Edit{"GreekTyped", "|", [](QLineEdit *b) { typeText(b, QStringLiteral("Σ")); }, "|",
             "\"Σ\" (U+03A3)"},
        Edit{"CyrillicPasted", "Hall |", [](QLineEdit *b) { pasted(b, QStringLiteral("Сцена")); }, "Hall |",
             "\"С\" (U+0421)"},
        Edit{"TurkishTypedInTheMiddle", "Is|k", [](QLineEdit *b) { typeText(b, QStringLiteral("ı")); }, "Is|k",
             "\"ı\" (U+0131)"},
        Edit{"TurkishPastedWithTheCharacterInTheMiddle", "|",
             [](QLineEdit *b) { pasted(b, QStringLiteral("Işık")); }, "|", "\"ş\" (U+015F)"},
        Edit{"ArabicFromAnInputMethod", "Amp |", [](QLineEdit *b) { composed(b, QStringLiteral("نور")); },
             "Amp |", "\"ن\" (U+0646)"},
        Edit{"BeyondTheBasicPlaneNamedWhole", "Hall|", [](QLineEdit *b) { typeText(b, QStringLiteral("🎤")); },
             "Hall|", "\"🎤\" (U+1F3A4)"},
        Edit{"AnInvisibleMarkByItsNumber", "Hall|", [](QLineEdit *b) { pasted(b, QStringLiteral("\u200F1")); },
             "Hall|", "U+200F"},
        Edit{"WesternTyped", "|", [](QLineEdit *b) { typeText(b, QStringLiteral("Scène")); }, "Scène|", nullptr},
        Edit{"WesternPasted", "|", [](QLineEdit *b) { pasted(b, QStringLiteral("Bühne 2")); }, "Bühne 2|",
             nullptr},
        Edit{"CodePageSignsKept", "|", [](QLineEdit *b) { typeText(b, QStringLiteral("€ “Œ” – ™")); },
             "€ “Œ” – ™|", nullptr},
        Edit{"TypingGoesOnAfterARefusal", "|",
             [](QLineEdit *b) { typeText(b, QStringLiteral("WΣedges")); }, "Wedges|", "\"Σ\" (U+03A3)"}),
    [](const ::testing::TestParamInfo<Edit> &info) { return std::string(info.param.how); });

TEST(AnsiGuard, TextTheProgramSetsIsCheckedAtConfirmation)
{
    UiScript ui;
    QWidget window;
    auto *first = new QLineEdit(QStringLiteral("Hall"), &window);
    auto *second = new QLineEdit(&window);
    AnsiGuard::attach(first);
    AnsiGuard::attach(second);
    // Nor when it changes the text again before the box is done.
    first->setText(QStringLiteral("Сцена"));
    first->setText(QStringLiteral("Hall"));
    // Stays in the box although it is outside the code page: text set by the program is neither
    // refused nor warned about here, and is left for accepts() to find.
    second->setText(QStringLiteral("Σκηνή"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages(ui).isEmpty()) << "no warning for what the program set";
    EXPECT_EQ(second->text(), QStringLiteral("Σκηνή"));
    window.show();
    window.activateWindow();
    EXPECT_TRUE(AnsiGuard::accepts({first}));
    // The first box passes again and the second stops the confirmation. The single warning checked
    // below shows that the call before this one added none.
    EXPECT_FALSE(AnsiGuard::accepts({first, second}));
    EXPECT_EQ(messages(ui), QStringList{codePageWarning("\"Σ\" (U+03A3)")});
    // The refused box gets the focus, so the operator lands on the text to be changed.
    EXPECT_EQ(window.focusWidget(), second);
}

TEST(AnsiGuard, ABoxsOwnValidatorStillHolds)
{
    UiScript ui;
    QLineEdit box;
    box.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z ]*")), &box));
    AnsiGuard::attach(&box);
    // Three outcomes in one run: the validator drops the 1 silently, the guard drops the Σ with a
    // warning, and the c typed after both still goes in.
    typeText(&box, QStringLiteral("Ab1Σc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.text(), QStringLiteral("Abc"));
    EXPECT_EQ(messages(ui), QStringList{codePageWarning("\"Σ\" (U+03A3)")}) << "the digit goes without a word, as before";
}

TEST(AnsiGuard, AnEditableListAndABoxOfManyLines)
{
    UiScript ui;
    QComboBox list;
    list.setEditable(true);
    AnsiGuard::attach(&list);
    // The keys go to the line edit inside the list, while the guard was attached to the list
    // itself.
    typeText(list.lineEdit(), QStringLiteral("Wedgesλ"));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.currentText(), QStringLiteral("Wedges"));

    QPlainTextEdit note;
    note.setPlainText(QStringLiteral("Plant Hall\nAll amplifiers on"));
    AnsiGuard::attach(&note);
    QTextCursor at = note.textCursor();
    // Position 5 lies just behind "Plant", so an accepted Ü must land there and move the cursor to
    // 6.
    at.setPosition(5);
    note.setTextCursor(at);
    typeText(&note, QStringLiteral("Ü"));
    QApplication::clipboard()->setText(QStringLiteral("Сцена"));
    note.paste();
    // Paste and commit both try to insert at position 6; each is refused with its own warning and
    // must leave text and cursor as the Ü left them.
    composed(&note, QStringLiteral("نور"));
    QCoreApplication::processEvents();
    EXPECT_EQ(note.toPlainText(), QStringLiteral("PlantÜ Hall\nAll amplifiers on"));
    EXPECT_EQ(note.textCursor().position(), 6) << "the cursor stays where the refused text would have gone";
    EXPECT_EQ(messages(ui), (QStringList{codePageWarning("\"λ\" (U+03BB)"), codePageWarning("\"С\" (U+0421)"),
                                         codePageWarning("\"ن\" (U+0646)")}));
    // Both boxes hold only code page characters by now, as the refused ones never got in.
    EXPECT_TRUE(AnsiGuard::accepts({&list, &note}));
}

TEST(AnsiText, TheFirstCharacterOutsideTheCodePage)
{
    struct Case
    {
        const char *text;
        // Index of the first character that does not fit, counted in UTF-16 units, or -1 when all
        // fit.
        qsizetype at;
    };
    // The last case holds U+0081 and U+008D, which Windows-1252 assigns to no character; they
    // still count as fitting and must come back unchanged.
    for (const Case &c : {Case{"", -1}, Case{"Scène Bühne 2 €‰Ÿ", -1}, Case{"Σκηνή", 0}, Case{"Işık", 1},
                          Case{"Hall 🎤", 5}, Case{"\xC2\x81\xC2\x8D", -1}}) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(firstNonAnsi(text), c.at) << c.text;
        // A marker value: on refusal it must still be there, which shows that toAnsiExact writes
        // its output only on success.
        QByteArray bytes = "untouched";
        QString reason;
        EXPECT_EQ(toAnsiExact(text, &bytes, &reason), c.at < 0) << c.text;
        // The reason is filled exactly when the conversion is refused.
        EXPECT_EQ(reason.isEmpty(), c.at < 0);
        if (c.at < 0)
            EXPECT_EQ(fromAnsi(bytes), text) << "back whole";
        else
            EXPECT_EQ(bytes, "untouched");
    }
}

TEST(AnsiText, TextForPeopleNamesWhatTheCodePageCannotHold)
{
    EXPECT_EQ(toAnsiReadable(QStringLiteral("Bühne 2")), "B\xFChne 2");
    // Each character that does not fit becomes its number in angle brackets. The microphone is a
    // surrogate pair in the QString, yet it must give one number, not two.
    EXPECT_EQ(toAnsiReadable(QStringLiteral("Amp Σκ 🎤!")), "Amp <U+03A3><U+03BA> <U+1F3A4>!");
    // A date or a level as the screen shows it under Arabic or Persian digits.
    EXPECT_EQ(toAnsiReadable(QStringLiteral("\u200F\u0661\u0664/\u200F\u0661\u0662 \u06F2\u06F0:\u06F4\u06F4")), "14/12 20:44");
    // The isolate marks U+2066 and U+2069 vanish, the minus U+2212 turns into '-', the Arabic
    // decimal separator U+066B into a point, and the digits into 3 and 5.
    EXPECT_EQ(toAnsiReadable(QStringLiteral("\u2066\u2212\u0663\u066B\u0665\u2069 dB")), "-3.5 dB");
}
