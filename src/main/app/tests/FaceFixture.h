#pragma once
// What the tests of the start-up, the login and the main window share: a fresh
// program folder, scripted dialogs, a clock the test moves, and the program's
// end caught instead of carried out.
#include "app/Globals.h"
#include "public/Public.h"
#include "app/StartUp.h"

#include <Clock.h>
#include <OpenWindows.h>
#include <Ui.h>
#include <UiScript.h>
#include <Wait.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

class FaceTest : public ::testing::Test
{
protected:
    FaceTest()
    {
        m_oldFolder = qgetenv("CORVANTA_PROGRAM_DIR");
        qputenv("CORVANTA_PROGRAM_DIR", folder.path().toLocal8Bit());
        StartUp::setEndProgramHook([this](int code) { ended.append(code); });
    }

    ~FaceTest() override
    {
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LayoutIni.setFileName(QString());
        UserIsAdministrator = false;
        platform::Ui::setBusyCursor(false);
        qputenv("CORVANTA_PROGRAM_DIR", m_oldFolder);
    }

    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The top-level windows as they are now, each held so that one deleted
    // meanwhile (closing a window may take its dialogs with it) is passed
    // over instead of touched.
    static QList<QPointer<QWidget>> topLevels()
    {
        QList<QPointer<QWidget>> tops;
        for (QWidget *top : QApplication::topLevelWidgets())
            tops << top;
        return tops;
    }

    // The open window of that name, or nullptr.
    static QWidget *window(const QString &name)
    {
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w->objectName() == name)
                return w;
        }
        return nullptr;
    }

    // Messages shown so far, as "title|prompt".
    QStringList messages() const
    {
        QStringList out;
        for (const platform::UiRecord &r : ui.shown()) {
            if (r.kind == platform::UiRecord::Message)
                out << r.title + QLatin1Char('|') + r.prompt;
        }
        return out;
    }

    QTemporaryDir folder;
    platform::FakeClock clock;
    platform::UiScript ui;
    QList<int> ended;

private:
    QByteArray m_oldFolder;
};
