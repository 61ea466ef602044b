#pragma once
// The main window on screen for the tests of its dialogs and the group
// control's events: the face fixture (fresh program folder, scripted message
// boxes, fake clock), the window active so the plant tree can take the focus,
// and helpers that act inside a modal dialog while it is open.
#include "app/tests/FaceFixture.h"

#include "Amplifiers.h"
#include "GroupAdministrator.h"
#include "Screenshot.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "{" << l.join(QStringLiteral(" | ")).toStdString() << "}";
}

class ItemsTest : public FaceTest
{
protected:
    frmGroup *open()
    {
        w = StartUp::ShowMainWindow();
        if (!w)
            return nullptr;
        w->resize(900, 620);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    GroupAdministrator *g() const { return w->GroupAdministrator1; }
    ocxTeranox *net() const { return w->ocxTeranox1; }

    // Selects the tree node of the key with the tree holding the focus, as a
    // click on it would.
    void select(const QString &key)
    {
        g()->tv1->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        GroupTree::Node *node = g()->tv1->nodeByKey(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        g()->tv1->setSelectedNode(node);
        // What the tree's click handler records.
        g()->blnGroupSelected = !GroupTree::isAmpNode(node);
        ASSERT_EQ(g()->GetSelectedKey(), key);
    }

    // Runs act on the modal dialog of that name once it is shown; it must
    // close the dialog. Returns whether the dialog was seen.
    template <typename T>
    std::shared_ptr<bool> whenShown(const QString &name, std::function<void(T *)> act)
    {
        auto seen = std::make_shared<bool>(false);
        QTimer::singleShot(0, [name, act, seen] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != name)
                return;
            *seen = true;
            act(dialog);
        });
        return seen;
    }

    // "key<parent:name" of every item after the root.
    QStringList plant() const
    {
        QStringList out;
        const QVector<Albero> items = g()->SystemStructure();
        for (int i = 2; i < items.size(); ++i)
            out << items.at(i).strReference + QLatin1Char('<') + items.at(i).strParent + QLatin1Char(':')
                       + items.at(i).strName;
        return out;
    }

    bool netHolds(qint16 id) const { return net()->intFindDevice(id) >= 0; }

    frmGroup *w = nullptr;
};
