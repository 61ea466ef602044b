/*
 * Checks dialogs, the busy cursor, the open-window list and key polling without a person at the
 * screen. While a UiScript is alive, the Ui calls take their results from the answers queued in it
 * and it records what was shown; with none alive they return defaults at once. Answers must be
 * queued before the dialog that needs them. The cursor, window list and key state are reached
 * through static calls and outlive a single test, so a test has to leave them as it found them.
 */
#include "KeyState.h"
#include "OpenWindows.h"
#include "Ui.h"
#include "UiScript.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

TEST(Ui, PasswordBoxIsAnInputWhoseTypingIsHidden)
{
    UiScript script;
    script.answerInput("secret");
    bool accepted = false;
    EXPECT_EQ(Ui::passwordBox("Password", QString(), &accepted), "secret");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Ui::passwordBox("Password"), ""); // nothing queued: cancelled
    // Stops the test here on a wrong count, because front() on an empty list is undefined.
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown().front().kind, UiRecord::Input);
    EXPECT_TRUE(script.shown().front().masked);
    // No title was passed, so the record carries the application's name.
    EXPECT_EQ(script.shown().front().title, QCoreApplication::applicationName());
    EXPECT_EQ(script.unanswered(), 1);
}

TEST(Ui, ScriptAnswersAndRecordsWhatWasShown)
{
    UiScript script;
    script.answer(MsgResult::No);
    script.answerInput("42");
    script.cancelInput();
    script.answerFileName("/tmp/hall.grp");

    EXPECT_EQ(Ui::msgBox("Exit application?", MsgButtons::YesNo, MsgIcon::Question, "Exit application?"),
              MsgResult::No);
    bool accepted = false;
    EXPECT_EQ(Ui::inputBox("Id?", "New id", "5", &accepted), "42");
    EXPECT_TRUE(accepted);
    // The queued cancel is used up here. It counts as an answer, which is why unanswered() is
    // still 0 below.
    EXPECT_EQ(Ui::inputBox("Id?", "New id", "5", &accepted), "");
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Ui::getOpenFileName("Open system", "/tmp", "System files (*.grp)"), "/tmp/hall.grp");
    EXPECT_EQ(script.unanswered(), 0);

    // Nothing queued: the default button, a cancelled input, and it is counted.
    EXPECT_EQ(Ui::msgBox("Save?", MsgButtons::YesNoCancel, MsgIcon::Question, "Save", 2), MsgResult::No);
    // The box above names button 2 as its default, counted from one: of Yes, No and Cancel that is
    // No.
    EXPECT_EQ(Ui::msgBox("Done"), MsgResult::Ok);
    EXPECT_EQ(Ui::getSaveFileName("Save system", "/tmp", "*.grp"), "");
    EXPECT_EQ(script.unanswered(), 3);

    // Four scripted dialogs plus three unscripted ones; unanswered dialogs are recorded too.
    ASSERT_EQ(script.shown().size(), 7);
    const UiRecord &first = script.shown().front();
    EXPECT_EQ(first.kind, UiRecord::Message);
    EXPECT_EQ(first.title, "Exit application?");
    EXPECT_EQ(first.icon, MsgIcon::Question);
    EXPECT_EQ(first.buttons, MsgButtons::YesNo);
    EXPECT_EQ(script.shown().at(1).defaultText, "5");
    // Index 5 is the sixth dialog: one message, two inputs, one open dialog, "Save?", then "Done".
    EXPECT_EQ(script.prompts().at(5), "Done");
}

TEST(Ui, DialogCallbackMayShowAnotherDialog)
{
    UiScript script;
    int depth = 0;
    // Showing "inner" calls this again from within itself. The prompt test ends the recursion
    // there, and depth lets only the first "outer" open a box.
    script.onShown = [&](const UiRecord &r) {
        if (r.prompt == "outer" && ++depth == 1)
            Ui::msgBox("inner");
    };
    // Only one answer is queued for two boxes, and the outer one must get it although the inner
    // one opens while the outer is being shown.
    script.answer(MsgResult::Cancel);
    EXPECT_EQ(Ui::msgBox("outer", MsgButtons::OkCancel), MsgResult::Cancel);
    EXPECT_EQ(script.prompts(), QStringList({"outer", "inner"}));
}

TEST(Ui, NoScriptInATestRunNeverBlocks)
{
    // A script still registered from another test would answer the calls below and hide the
    // defaults.
    ASSERT_EQ(UiScript::current(), nullptr);
    EXPECT_EQ(Ui::msgBox("Go online?", MsgButtons::YesNo, MsgIcon::Question), MsgResult::Yes);
    EXPECT_EQ(Ui::inputBox("x"), "");
}

TEST(Ui, BusyCursorIsAStateAndScopesRestoreIt)
{
    ASSERT_FALSE(Ui::busyCursor());
    {
        BusyCursor outer;
        EXPECT_TRUE(Ui::busyCursor());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor inner;
        }
        EXPECT_TRUE(Ui::busyCursor());  // the inner scope put back what it found
        // The cursor is already busy, so this adds no second level; if calls were counted, the
        // single reset below would leave it busy.
        Ui::setBusyCursor(true);
        Ui::setBusyCursor(false);       // one reset is enough, as on the original
        EXPECT_FALSE(Ui::busyCursor());
    }
    EXPECT_FALSE(Ui::busyCursor());
    // Qt keeps override cursors on a stack, so a null pointer shows that no push was left without
    // its pop.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(OpenWindows, KeepsLoadOrderAndForgetsUnloadedWindows)
{
    auto a = std::make_unique<QWidget>();
    auto b = std::make_unique<QWidget>();
    auto c = std::make_unique<QWidget>();
    OpenWindows::add(a.get());
    OpenWindows::add(b.get());
    OpenWindows::add(c.get());
    OpenWindows::add(a.get());  // no second entry, no move
    EXPECT_EQ(OpenWindows::list(), QList<QWidget *>({a.get(), b.get(), c.get()}));

    b.reset();  // destroyed without telling the list
    EXPECT_EQ(OpenWindows::list(), QList<QWidget *>({a.get(), c.get()}));
    // Removing a window that is still alive, unlike the destroyed one above, must leave the others
    // in order.
    OpenWindows::remove(a.get());
    EXPECT_FALSE(OpenWindows::contains(a.get()));
    EXPECT_EQ(OpenWindows::list(), QList<QWidget *>({c.get()}));
    OpenWindows::remove(c.get());
    EXPECT_TRUE(OpenWindows::list().isEmpty());
}

TEST(KeyState, APressIsSeenOnceAHeldKeyUntilReleased)
{
    using platform::KeyState;
    QWidget w;
    w.show();
    // sendEvent delivers before it returns, so an ask on the next line already sees the key and
    // the event can live on the stack.
    const auto send = [&w](QEvent::Type type, Qt::Key key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    EXPECT_FALSE(KeyState::pressedSinceLastAsk(Qt::Key_PageUp)) << "nothing pressed yet";
    send(QEvent::KeyPress, Qt::Key_PageUp);
    send(QEvent::KeyRelease, Qt::Key_PageUp);
    EXPECT_TRUE(KeyState::pressedSinceLastAsk(Qt::Key_PageUp)) << "pressed and released between two asks";
    EXPECT_FALSE(KeyState::pressedSinceLastAsk(Qt::Key_PageUp)) << "the press was told once";
    EXPECT_FALSE(KeyState::pressedSinceLastAsk(Qt::Key_PageDown)) << "another key";

    send(QEvent::KeyPress, Qt::Key_PageDown);
    EXPECT_TRUE(KeyState::pressedSinceLastAsk(Qt::Key_PageDown));
    EXPECT_TRUE(KeyState::pressedSinceLastAsk(Qt::Key_PageDown)) << "still held";
    // The press was already told while the key was held, so the release leaves nothing to report.
    // Above, the release came before the first ask and the press was still told.
    send(QEvent::KeyRelease, Qt::Key_PageDown);
    EXPECT_FALSE(KeyState::pressedSinceLastAsk(Qt::Key_PageDown));
}
