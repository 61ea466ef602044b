/*
 * Shows a real control in a window and turns what it does into plain strings that tests can
 * compare whole. The constructor fixes the resolution, creates the control, connects the recorder
 * and waits for the window to become active; from then on the connected signals append one text
 * each to a shared event log. Helpers flatten the records, the tree, the list and id arrays in the
 * same way. A plant comes either from buildPlant, which uses the control's own calls, or from
 * loadText, which goes through a file.
 */
#pragma once
// The group control on screen with a scripted dialog service and a fake clock,
// and the helpers its tests share.
#include "GroupAdministrator.h"

#include <Clock.h>
#include <SafeFile.h>
#include <Twips.h>
#include <UiScript.h>

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace group;

// Failures show texts as texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// The test library finds PrintTo by argument-dependent lookup, so these overloads stand in the
// global namespace beside the Qt types and not in grouptest.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "{" << l.join(QStringLiteral(" | ")).toStdString() << "}";
}

namespace grouptest {

inline QByteArray fileBytes(const QString &path)
{
    QByteArray b;
    platform::readWholeFile(path, b);
    return b;
}

// "0 5 6" for the ids 0, 5, 6 (element 0 included).
inline QString idText(const IdArray &ids)
{
    QStringList out;
    for (qint16 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(' '));
}

// Gives key<parent:name for each record in array order, skipping element 0; a group Stage under
// the root reads G2<R:Stage.
inline QStringList structureKeys(const QVector<Albero> &items)
{
    QStringList out;
    for (int i = 1; i < items.size(); ++i)
        out << items.at(i).strReference + QLatin1Char('<') + items.at(i).strParent + QLatin1Char(':') +
                   items.at(i).strName;
    return out;
}

// Walks the tree in display order and puts one dot before the text per ancestor, so ..Wings lies
// two levels below the top. The const_cast is there because the iterator takes a non-const tree;
// nothing is modified.
inline QStringList treeTexts(const GroupTree *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<GroupTree *>(tree)); *it; ++it) {
        int depth = 0;
        for (auto *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QString(depth, QLatin1Char('.')) + (*it)->text(0);
    }
    return out;
}

inline QStringList listTexts(const StatusList *list)
{
    QStringList out;
    for (int i = 0; i < list->itemCount(); ++i)
        out << list->itemAt(i)->text(0);
    return out;
}

class GroupAdministratorTest : public ::testing::Test
{
protected:
    GroupAdministratorTest()
    {
        // The override precedes the control so that its first layout already converts at 96 dpi,
        // which is 15 twips to a pixel. The window must be active because focus() relies on a
        // widget really getting the input focus.
        twips::setDpiOverride(96);
        w = std::make_unique<GroupAdministrator>();
        record();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // The override is set through a free function and does not end with the fixture, so it is
    // undone here.
    ~GroupAdministratorTest() override { twips::setDpiOverride(0); }

    // All signals go into one list, so a test can check their order as well as their arguments.
    // Signals emitted inside the control's constructor are not seen, as the connections are made
    // after it.
    void record()
    {
        GroupAdministrator *g = w.get();
        QObject::connect(g, &GroupAdministrator::GroupChanged, [this](qint16 id, const QString &name) {
            events << QStringLiteral("GroupChanged(%1,%2)").arg(id).arg(name);
        });
        QObject::connect(g, &GroupAdministrator::NewItem, [this](qint16 id) { events << QStringLiteral("NewItem(%1)").arg(id); });
        QObject::connect(g, &GroupAdministrator::StructureChanged, [this] { events << "StructureChanged"; });
        QObject::connect(g, &GroupAdministrator::StructureSelected, [this] { events << "StructureSelected"; });
        QObject::connect(g, &GroupAdministrator::AllSelected, [this] { events << "AllSelected"; });
        QObject::connect(g, &GroupAdministrator::ItemClick, [this] { events << "ItemClick"; });
        QObject::connect(g, &GroupAdministrator::MouseDown, [this](qint16 b) { events << QStringLiteral("MouseDown(%1)").arg(b); });
        QObject::connect(g, &GroupAdministrator::AmpSelected, [this](qint16 id) { events << QStringLiteral("AmpSelected(%1)").arg(id); });
        QObject::connect(g, &GroupAdministrator::GroupSelected, [this](const QString &name) { events << "GroupSelected(" + name + ")"; });
        QObject::connect(g, &GroupAdministrator::OnLineChanged, [this](bool on) { events << QStringLiteral("OnLineChanged(%1)").arg(on); });
        QObject::connect(g, &GroupAdministrator::SearchRequested, [this] { events << "SearchRequested"; });
        QObject::connect(g, &GroupAdministrator::VolumeChange, [this](const IdArray &ids, qint16 v) {
            events << QStringLiteral("VolumeChange(%1;%2)").arg(idText(ids)).arg(v);
        });
        QObject::connect(g, &GroupAdministrator::Mute, [this](const IdArray &ids, bool m) {
            events << QStringLiteral("Mute(%1;%2)").arg(idText(ids)).arg(m);
        });
        QObject::connect(g, &GroupAdministrator::PowerOn, [this](const IdArray &ids, bool on) {
            events << QStringLiteral("PowerOn(%1;%2)").arg(idText(ids)).arg(on);
        });
    }

    // Gives the input focus to one of the two views, as a click would.
    void focus(QWidget *view)
    {
        view->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(view->hasFocus());
    }

    // Selects in the tree without moving the focus. Calls that act on the focused view, such as
    // Delete, need focus() as well.
    void selectNode(const QString &key)
    {
        GroupTree::Node *node = w->tv1->nodeByKey(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        w->tv1->setSelectedNode(node);
    }

    // Stage (G2) with Amp 1 and Amp 2, Hall (G3) with a sub-group Wings (G4)
    // holding Amp 3, Amp 4 under the root.
    void buildPlant()
    {
        w->NewFolder("Stage");
        // The sixth argument is true so that no alignment question comes up and no answer has to
        // be scripted.
        w->NewAmp(1, "Amp 1", false, false, false, true, 2, "R2");
        w->NewAmp(2, "Amp 2", true, false, false, true, 4, "R4");
        w->NewFolder("Hall");
        w->NewAmp(4, "Amp 4", false, false, true, true, 2, "V2");
        // The log is emptied so that a test sees only the events of its own steps.
        events.clear();
    }

    // Writes a file and loads it.
    void loadText(const QByteArray &text, const QString &name = QStringLiteral("plant.grp"))
    {
        ASSERT_TRUE(platform::saveFileAtomically(dir.filePath(name), text));
        // The log is not cleared here, so the load's StructureSelected stays in it.
        ASSERT_TRUE(w->LoadGroup(dir.filePath(name))) << w->LastFileError().toStdString();
    }

    QTemporaryDir dir;
    // Clock and dialog service are declared before the control, so they exist when it is created
    // and outlive it.
    platform::FakeClock clock;
    platform::UiScript ui;
    std::unique_ptr<GroupAdministrator> w;
    QStringList events;
};

// Seven items in pre-order: Stage holds Wings (Left, Right) and Sub, while Delay lies under the
// root. It covers two group levels, a negative id, a gap in the group numbers from 2 to 12, and a
// plant name that differs from the root's name. Tests derive broken files by replacing exact
// pieces of this text, so those pieces must stay as they are.
inline const QByteArray NestedPlant =
    "[PLANT INFORMATIONS]\r\nPlantName=Arena\r\nEnableAutoSearch=1\r\n[ITEMS NUMBER]\r\nItemsNumber=7\r\n"
    "[ITEM1]\r\nName=Arena main\r\nReference=R\r\nParent=\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM2]\r\nName=Stage\r\nReference=G2\r\nParent=R\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM3]\r\nName=Wings\r\nReference=G12\r\nParent=G2\r\nIsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM4]\r\nName=Left\r\nReference=A5\r\nParent=G12\r\nIsGroup=0\r\nBridged12=1\r\nBridged34=0\r\n"
    "[ITEM5]\r\nName=Right\r\nReference=A6\r\nParent=G12\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM6]\r\nName=Sub\r\nReference=A-101\r\nParent=G2\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n"
    "[ITEM7]\r\nName=Delay\r\nReference=A7\r\nParent=R\r\nIsGroup=0\r\nBridged12=0\r\nBridged34=0\r\n";

} // namespace grouptest
