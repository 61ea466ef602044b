// The fault SMS of the main tick against a whole main window and the scripted
// modem: a fault is told once its SMS delay has passed, one message covers the
// faults that fall due together, and a message counts as told only once the
// modem took it for every receiver; a receiver is never told twice, and one
// that failed waits a growing pause.
#include "NotifyFixture.h"

TEST_F(NotifyTest, FaultsDueTogetherGoOutInOneSmsPerReceiverOnceTheirDelayHasPassed)
{
    writeSettings(kModemSettings);
    ASSERT_TRUE(openMain());
    smsOn(FaultNotice::Protection, 60);
    smsOn(FaultNotice::MainsLost, 30);
    FaultMark &young = faultSince(5, FaultNotice::Protection, 50000);
    main->CheckSMS();
    EXPECT_TRUE(modem.commands().isEmpty()) << "nothing is due: the modem is not even opened";
    EXPECT_FALSE(young.SmsSent);

    faultSince(5, FaultNotice::Protection, 61000);
    faultSince(9, FaultNotice::MainsLost, 31000);
    faultSince(9, FaultNotice::HighTemperature, 99000); // its SMS is off
    main->CheckSMS();
    ASSERT_EQ(modem.sent().size(), 2);
    EXPECT_EQ(modem.sent().at(0).number, "+391112223");
    EXPECT_EQ(modem.sent().at(1).number, "+394445556");
    EXPECT_TRUE(modem.sent().at(0).text.startsWith("Plant '"));
    EXPECT_TRUE(FaultDurations[5].Protection.SmsSent);
    EXPECT_TRUE(FaultDurations[9].Mains.SmsSent);
    EXPECT_FALSE(FaultDurations[9].Temperature.SmsSent);
    EXPECT_FALSE(main->ctlGSM1->comState()) << "the port is closed after sending";
    EXPECT_EQ(reportText().count("SMS sent to number: "), 2);

    // Told once: the next check sends nothing until the fault ends and comes back.
    main->CheckSMS();
    EXPECT_EQ(modem.sent().size(), 2);
}

TEST_F(NotifyTest, AnSmsTheModemRefusesIsNotToldAsSentAndGoesOutAfterAPause)
{
    writeSettings(kModemSettings);
    ASSERT_TRUE(openMain());
    smsOn(FaultNotice::LoadFault, 0);
    faultSince(3, FaultNotice::LoadFault, 1000);
    modem.setSmsFails(true);
    main->CheckSMS();
    EXPECT_TRUE(modem.sent().isEmpty());
    EXPECT_FALSE(FaultDurations[3].Load.SmsSent);
    EXPECT_FALSE(reportText().contains("SMS sent to number: "));
    EXPECT_FALSE(main->ctlGSM1->comState());

    modem.setSmsFails(false);
    main->CheckSMS();
    EXPECT_TRUE(modem.sent().isEmpty()) << "not at the very next check";
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckSMS();
    EXPECT_EQ(modem.sent().size(), 2);
    EXPECT_TRUE(FaultDurations[3].Load.SmsSent);
    EXPECT_EQ(reportText().count("SMS sent to number: "), 2);
}

TEST_F(NotifyTest, AModemThatDoesNotStartIsReportedClosedAndTriedAgain)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[SMS]\r\nRECEIVER_NUMBER1=+391112223\r\n"
                  "RECEIVER_NUMBER2=+394445556\r\n");
    ASSERT_TRUE(openMain());
    smsOn(FaultNotice::ClockFault, 10);
    faultSince(4, FaultNotice::ClockFault, 11000);
    main->CheckSMS();
    EXPECT_TRUE(reportText().contains("Can not initialize GSM Modem."));
    EXPECT_FALSE(FaultDurations[4].Clock.SmsSent);
    EXPECT_FALSE(main->ctlGSM1->comState());

    // Not at every check: the receiver waits a pause first.
    writeSettings(kModemSettings);
    main->CheckSMS();
    EXPECT_TRUE(modem.commands().isEmpty());
    EXPECT_FALSE(FaultDurations[4].Clock.SmsSent);

    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckSMS();
    EXPECT_EQ(modem.sent().size(), 2);
    EXPECT_TRUE(FaultDurations[4].Clock.SmsSent);
}

TEST_F(NotifyTest, AReceiverThatGotTheSmsNeverGetsItAgainWhileAnotherIsTriedAfterGrowingPauses)
{
    // The second number is refused by the number check (it holds blanks).
    QByteArray settings = kModemSettings;
    settings.replace("RECEIVER_NUMBER2=+394445556", "RECEIVER_NUMBER2=+39 444 5556");
    writeSettings(settings);
    ASSERT_TRUE(openMain());
    smsOn(FaultNotice::Protection, 0);
    faultSince(6, FaultNotice::Protection, 1000);
    const auto starts = [this] { return modem.count("AT+CMEE=1"); };

    main->CheckSMS();
    ASSERT_EQ(modem.sent().size(), 1);
    EXPECT_EQ(modem.sent().at(0).number, "+391112223");
    EXPECT_FALSE(FaultDurations[6].Protection.SmsSent) << "not every receiver has it";
    EXPECT_EQ(starts(), 1);

    // Ticks within the pause send nothing and do not even open the modem.
    for (int tick = 0; tick < 3; ++tick)
        main->CheckSMS();
    EXPECT_EQ(starts(), 1);

    // After the first pause the second number is tried again, alone; then the
    // pause doubles.
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckSMS();
    EXPECT_EQ(starts(), 2);
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckSMS();
    EXPECT_EQ(starts(), 2);
    lapse.clock().advance(NoticeRetry::FirstPauseMs);
    main->CheckSMS();
    EXPECT_EQ(starts(), 3);
    EXPECT_EQ(modem.sent().size(), 1) << "the first number got it once";

    // A fault that falls due meanwhile goes to the first number, which lacks
    // it; the second is still pausing.
    smsOn(FaultNotice::MainsLost, 0);
    faultSince(8, FaultNotice::MainsLost, 1000);
    main->CheckSMS();
    ASSERT_EQ(modem.sent().size(), 2);
    EXPECT_EQ(modem.sent().at(1).number, "+391112223");
    EXPECT_EQ(starts(), 4);

    // The number mended: it gets the SMS at once, and the faults are told.
    writeSettings(kModemSettings);
    main->CheckSMS();
    ASSERT_EQ(modem.sent().size(), 3);
    EXPECT_EQ(modem.sent().at(2).number, "+394445556");
    EXPECT_TRUE(FaultDurations[6].Protection.SmsSent);
    EXPECT_TRUE(FaultDurations[8].Mains.SmsSent);
    main->CheckSMS();
    EXPECT_EQ(modem.sent().size(), 3);

    // A new occurrence is told to everyone again.
    FaultDurations[6].Protection.clear();
    faultSince(6, FaultNotice::Protection, 1000);
    main->CheckSMS();
    EXPECT_EQ(modem.sent().size(), 5);
}

TEST_F(NotifyTest, AFaultSmsDueWhileAnotherExchangeHoldsTheModemIsLeftForTheNextCheck)
{
    writeSettings(kModemSettings);
    ASSERT_TRUE(openMain());
    main->ctlGSM1->setIniFile(path(QStringLiteral("settings.ini")));
    ASSERT_EQ(main->ctlGSM1->openPort(), 0);
    smsOn(FaultNotice::InternalVoltage, 5);
    faultSince(2, FaultNotice::InternalVoltage, 6000);

    // The check comes while a level query waits for the modem's reply.
    bool held = false;
    platform::Timer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &platform::Timer::timeout, [&] {
        held = main->ctlGSM1->exchangeInProgress();
        main->CheckSMS();
    });
    tick.start(1);
    main->ctlGSM1->signalLevel();
    ASSERT_TRUE(held);
    EXPECT_TRUE(modem.sent().isEmpty());
    EXPECT_FALSE(FaultDurations[2].Voltage.SmsSent);
    EXPECT_TRUE(main->ctlGSM1->comState()) << "the query's port is left alone";
    EXPECT_FALSE(reportText().contains("Can not initialize GSM Modem."));

    main->CheckSMS();
    EXPECT_EQ(modem.sent().size(), 2);
    EXPECT_TRUE(FaultDurations[2].Voltage.SmsSent);
}
