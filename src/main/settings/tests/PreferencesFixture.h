#pragma once
// The preferences against a whole main window: a fresh program folder, the
// amplifier link on a pseudo-terminal as COM3, a scripted GSM modem as COM7,
// scripted dialogs, and a clock that runs faster than real time while the
// modem's pseudo-terminal is idle (the modem's start takes seconds).
#include "app/Globals.h"
#include "ModemFixture.h"
#include "PseudoTerminal.h"
#include "app/StartUp.h"
#include "TimeLapse.h"
#include "ctlGSM.h"
#include "window/frmGroup.h"
#include "settings/frmPreferences.h"

#include <OpenWindows.h>
#include <ProfileIni.h>
#include <UiScript.h>
#include <Wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class PreferencesFixture : public ::testing::Test
{
protected:
    static constexpr int kLinkPort = 3;
    static constexpr int kModemPort = 7;

    PreferencesFixture()
    {
        m_oldFolder = qgetenv("CORVANTA_PROGRAM_DIR");
        qputenv("CORVANTA_PROGRAM_DIR", folder.path().toLocal8Bit());
        qputenv("CORVANTA_COM3", link.slavePath().toLocal8Bit());
        qputenv("CORVANTA_COM7", modem.slavePath().toLocal8Bit());
        StartUp::setEndProgramHook([](int) {});
        lapse.setGate([this] { return modem.idle(); });
    }

    ~PreferencesFixture() override
    {
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Monitoring = MonitoringSettings();
        NextPeriodicEMailTime = QDateTime();
        platform::Ui::setBusyCursor(false);
        qunsetenv("CORVANTA_COM3");
        qunsetenv("CORVANTA_COM7");
        qputenv("CORVANTA_PROGRAM_DIR", m_oldFolder);
    }

    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    void writeSettings(const QByteArray &text) const
    {
        QFile f(path(QStringLiteral("settings.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray settingsText() const
    {
        QFile f(path(QStringLiteral("settings.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The value of a key as stored, or "<missing>".
    QString ini(const char *section, const char *key) const
    {
        QByteArray value;
        if (!platform::ProfileIni::findValue(settingsText(), section, key, &value))
            return QStringLiteral("<missing>");
        return QString::fromLatin1(value);
    }

    // The main window loaded on the settings written so far, with the
    // preferences opened from its menu.
    frmPreferences *open()
    {
        main = StartUp::ShowMainWindow();
        if (!main)
            return nullptr;
        main->resize(900, 620);
        main->mnuPreferences_Click();
        return preferences();
    }

    static frmPreferences *preferences()
    {
        for (QWidget *w : platform::OpenWindows::list())
            if (auto *p = qobject_cast<frmPreferences *>(w))
                return p;
        return nullptr;
    }

    // Runs the event loop until the modem is started (its last command of
    // the start dialogue came and the dialogue's exchanges are over).
    bool waitForModemStart()
    {
        return platform::waitUntil([this] { return modem.count("AT+CMEE=1") > 0 && main && !main->ctlGSM1->exchangeInProgress(); },
                                   60000);
    }

    // Messages shown so far, as "title|prompt".
    QStringList messages() const
    {
        QStringList out;
        for (const platform::UiRecord &r : ui.shown())
            if (r.kind == platform::UiRecord::Message)
                out << r.title + QLatin1Char('|') + r.prompt;
        return out;
    }

    QTemporaryDir folder;
    ModemFixture modem;
    testenv::PseudoTerminal link;
    TimeLapse lapse{20};
    platform::UiScript ui;
    QPointer<frmGroup> main;

private:
    QByteArray m_oldFolder;
};
