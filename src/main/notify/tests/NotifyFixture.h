#pragma once
// The notifications of the main tick against a whole main window (see
// PreferencesFixture): faults of a chosen age, the SMS switched on per kind,
// and the communication report's text.
#include "monitoring/FaultDurations.h"
#include "monitoring/NotificationSettings.h"
#include "settings/tests/PreferencesFixture.h"
#include "app/frmGeneralText.h"

#include <Clock.h>
#include <Timer.h>

#include <QPlainTextEdit>

inline const QByteArray kModemSettings = "[SERIAL PORT]\r\nPORT NUMBER=3\r\n"
                                         "[Communication]\r\nPort=7\r\nBaudRate=9600\r\nParity=N\r\nDataBit=8\r\n"
                                         "StopBit=1\r\nFlowControl=0\r\n[General]\r\nAutoAnswerRings=0\r\nPIN=\r\n"
                                         "[Phone]\r\nReceiveGain=64\r\nTransmitGain=192\r\n[Numbers]\r\nSmsCenterNumber=\r\n"
                                         "[SMS]\r\nRECEIVER_NUMBER1=+391112223\r\nRECEIVER_NUMBER2=+394445556\r\n";

class NotifyTest : public PreferencesFixture
{
protected:
    ~NotifyTest() override
    {
        for (FaultRecord &r : FaultDurations)
            r = FaultRecord();
        SMSSendOn = {};
        SMSFaultDelay = {};
        EMailSendOn = {};
        EMailFaultDelay = {};
    }

    bool openMain()
    {
        main = StartUp::ShowMainWindow();
        if (!main)
            return false;
        // The checks run here in place of the main tick, whose fault update
        // would clear the marks of amplifiers the network does not have.
        main->Timer1->setEnabled(false);
        return true;
    }

    // A fault of the amplifier that began ago milliseconds before now.
    static FaultMark &faultSince(qint16 id, FaultNotice kind, qint64 agoMs)
    {
        FaultMark &m = FaultDurations[id].of(kind);
        m = FaultMark();
        m.mark(platform::monotonicMs() - agoMs);
        return m;
    }

    static void smsOn(FaultNotice kind, qint32 delaySeconds)
    {
        SMSSendOn[static_cast<int>(kind)] = true;
        SMSFaultDelay[static_cast<int>(kind)] = delaySeconds;
    }

    // The open communication report's text (it may have no owner).
    static QString reportText()
    {
        for (QWidget *w : platform::OpenWindows::list())
            if (auto *report = qobject_cast<frmGeneralText *>(w))
                return report->txt->toPlainText();
        return QString();
    }
};

