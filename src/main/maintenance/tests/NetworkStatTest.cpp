// The network statistics window over a network control whose protocol object
// talks to emulated amplifiers on an in-memory line, on a fake clock.
#include "ControlFixture.h"
#include "FileSizeLimit.h"
#include "Screenshot.h"
#include "maintenance/frmNetworkStat.h"

#include <cerrno>
#include <LocaleNumber.h>
#include <Timer.h>
#include <UiScript.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The text as the eye sees it: without the marks that only order it.
QString visible(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.category() != QChar::Other_Format)
            out += c;
    }
    return out;
}

class NetworkStatTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        QLocale::setDefault(QLocale::c());
        seven = &addAmplifier(7, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
        nine = &addAmplifier(9, ampsim::Family::VW, Real_Device_Model::REAL_MODEL_V_Amplifier);
        // Only the requests of the test go out.
        control->StopTimer();
        settle();
        window = new frmNetworkStat(control.get());
        window->show();
    }
    void TearDown() override
    {
        delete window.data();
        QLocale::setDefault(QLocale::c());
        ControlTest::TearDown();
    }

    // Information requests to an amplifier; `silent` of them time out.
    void ask(qint16 id, int count, int silent = 0)
    {
        ampsim::Amplifier *a = id == 7 ? seven : nine;
        a->dropNext(silent, 'I');
        for (int i = 0; i < count; ++i)
            proto().GetInformations(id);
    }
    void start(const QString &idText)
    {
        window->cmbIdToMonitor->setEditText(idText);
        window->cmdStart->click();
    }
    // One refresh of the window.
    void tick() { clock->advance(frmNetworkStat::RefreshMs); }
    // Moves the clock to the start of the next whole second.
    void toWholeSecond() { clock->advance(1000 - clock->monotonicMs() % 1000); }

    QString figures() const
    {
        return window->lblPacketSent->text() + QLatin1Char('|') + window->lblTimeout->text() + QLatin1Char('|')
               + window->lblPercentage->text() + QLatin1Char('|') + window->lblFreq->text();
    }

    ampsim::Amplifier *seven = nullptr;
    ampsim::Amplifier *nine = nullptr;
    QPointer<frmNetworkStat> window;
};

} // namespace

TEST_F(NetworkStatTest, LoadsIdleWithAllAndTheIdsOneToNinetyNine)
{
    EXPECT_EQ(window->windowTitle(), "Network statistics");
    ASSERT_EQ(window->cmbIdToMonitor->count(), 100);
    EXPECT_EQ(window->cmbIdToMonitor->itemText(0), "All");
    EXPECT_EQ(window->cmbIdToMonitor->itemText(99), "99");
    EXPECT_EQ(window->cmbIdToMonitor->currentText(), "All");
    EXPECT_EQ(figures(), "-|-|-|-");
    EXPECT_EQ(window->lblStartedAt->text(), "-");
    EXPECT_TRUE(window->cmdStart->isEnabled());
    EXPECT_FALSE(window->cmdStop->isEnabled());
    EXPECT_FALSE(window->cmdSave->isEnabled());
    EXPECT_FALSE(window->tmrRefresh->enabled());
    EXPECT_EQ(window->tmrRefresh->interval(), 100);
}

TEST_F(NetworkStatTest, FortyPacketsWithOneTimeOutShowTwoAndAHalfPercent)
{
    for (const char *localeName : {"C", "de_DE"}) {
        SCOPED_TRACE(localeName);
        QLocale::setDefault(QLocale(QLatin1String(localeName)));
        toWholeSecond();
        start(QStringLiteral("7"));
        ask(7, 40, 1);   // one of them waits its 2000 ms and times out
        ask(9, 5);       // not the monitored id
        tick();
        const QString point = QLocale().decimalPoint();
        EXPECT_EQ(figures(), "40|1|2" + point + "50%|20" + point + "0 packet/second");
        window->cmdStop->click();
    }
}

// After days of polling the counters stand near 2^31: a measurement across
// that point shows what was sent and timed out since Start, never a negative
// figure, and the time-outs counted before it are kept.
TEST_F(NetworkStatTest, FiguresStayRightAcrossTwoToTheThirtyOne)
{
    constexpr qint64 kNearWrap = (qint64(1) << 31) - 3;
    clsProtocolProbe probe(proto());
    probe.setCounts(7, kNearWrap, 1000);
    probe.setCounts(100, kNearWrap, 2000);
    for (const char *id : {"7", "All"}) {
        SCOPED_TRACE(id);
        start(QLatin1String(id));
        ask(7, 8, 2);
        tick();
        EXPECT_TRUE(figures().startsWith("8|2|25.00%|")) << figures().toStdString();
        window->cmdStop->click();
    }
    EXPECT_EQ(control->PacketSent(100), kNearWrap + 16);
    EXPECT_EQ(control->TimeoutReceived(100), 2004);
    EXPECT_EQ(control->TimeoutReceived(7), 1004);
}

TEST_F(NetworkStatTest, TheIdBoxChoosesOneAmplifierOrAll)
{
    struct Row { const char *text; qint16 id; const char *sent; };
    const Row rows[] = {
        {"All", 100, "7"}, {"7", 7, "4"}, {"9", 9, "3"}, {"0", 100, "7"}, {"100", 100, "7"}, {"seven", 100, "7"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        start(QLatin1String(r.text));
        EXPECT_EQ(window->monitoredId(), r.id);
        EXPECT_FALSE(window->cmbIdToMonitor->isEnabled());
        EXPECT_FALSE(window->cmdStart->isEnabled());
        EXPECT_TRUE(window->cmdStop->isEnabled());
        ask(7, 4);
        ask(9, 3);
        tick();
        EXPECT_EQ(window->lblPacketSent->text(), QLatin1String(r.sent));
        EXPECT_EQ(window->cmbIdToMonitor->currentText(), QLatin1String(r.text)) << "the typed text stays";
        window->cmdStop->click();
    }
}

TEST_F(NetworkStatTest, BeforeAnyPacketThePercentageIsZeroAndTheRateKeepsItsText)
{
    start(QStringLiteral("All"));
    tick();
    EXPECT_EQ(figures(), "0|0|0%|-");
    window->cmdStop->click();
    // A measurement shorter than a second divides by one second.
    toWholeSecond();
    start(QStringLiteral("All"));
    ask(7, 5);
    tick();
    EXPECT_EQ(figures(), "5|0|0.00%|5.0 packet/second");
}

TEST_F(NetworkStatTest, StopKeepsTheFiguresAndSaveWritesTheReport)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The protocol clears the totals' time-outs while they count at most one
    // request: one request before the measurement keeps its time-out counted.
    ask(9, 1);
    toWholeSecond();
    start(QStringLiteral("All"));
    EXPECT_EQ(window->lblStartedAt->text(), frmNetworkStat::statDateTime(platform::currentDateTime()));
    const QString startedAt = window->lblStartedAt->text();
    EXPECT_TRUE(startedAt.contains(QLatin1Char('.'))) << startedAt.toStdString() << ": the regional date separator";
    ask(7, 3, 1);
    tick();
    window->cmdStop->click();
    EXPECT_TRUE(window->cmdStart->isEnabled());
    EXPECT_FALSE(window->cmdStop->isEnabled());
    EXPECT_TRUE(window->cmdSave->isEnabled());
    EXPECT_TRUE(window->cmbIdToMonitor->isEnabled());
    EXPECT_FALSE(window->tmrRefresh->enabled());
    const QString shown = figures();
    ask(7, 2);
    clock->advance(1000);
    EXPECT_EQ(figures(), shown) << "no refresh after Stop";
    testenv::saveScreenshot(window, QStringLiteral("network_statistics"));

    QTemporaryDir dir;
    platform::UiScript ui;
    const QString path = dir.filePath(QStringLiteral("net.sta"));
    ui.answerFileName(path);
    window->cmdSave->click();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().kind, platform::UiRecord::SaveFile);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rule(50, QLatin1Char('-'));
    const QString expected = rule + "\r\nNetwork statistics \r\n" + rule + "\r\nStarted at: " + startedAt
                             + "\r\nId to monitor: All\r\nPacket sent: 3\r\nTimeout received: 1\r\n"
                               "Timeout Percentage: 33,33%\r\n\r\nSaved on"
                             + frmNetworkStat::statDateTime(platform::currentDateTime()) + "\r\n" + rule + "\r\n";
    EXPECT_EQ(QString::fromLatin1(f.readAll()).toStdString(), expected.toStdString());

    // A report that cannot be written is reported; a cancelled dialog writes nothing.
    ui.clear();
    ui.answerFileName(dir.filePath(QStringLiteral("no/such/folder/net.sta")));
    ui.answerFileName(QString());
    window->cmdSave->click();
    window->cmdSave->click();
    ASSERT_EQ(ui.shown().size(), 3);
    EXPECT_EQ(ui.shown().at(1).title, "Error!");
    EXPECT_TRUE(ui.shown().at(1).prompt.startsWith("An error occurred while accessing the specified file."));

    // On a full disk the saved report stays as it was and the operator hears why.
    ui.clear();
    ui.answerFileName(path);
    {
        testenv::FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        window->cmdSave->click();
    }
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown().at(1).prompt,
              QStringLiteral("An error occurred while accessing the specified file.\r\nError: Could not write %1: %2")
                  .arg(path, qt_error_string(EFBIG)));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(again.readAll()).toStdString(), expected.toStdString());
}

// Under a locale of other digits the window shows its figures in them; the
// saved report, a file of single-byte text, holds ASCII digits.
TEST_F(NetworkStatTest, ArabicDigitsOnTheScreenAsciiInTheReport)
{
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    ASSERT_EQ(QLocale().zeroDigit(), QString(QChar(0x0660)));
    // As above: the request before the measurement keeps its time-out counted.
    ask(9, 1);
    toWholeSecond();
    start(QStringLiteral("All"));
    const QDateTime startedAt = platform::currentDateTime();
    ask(7, 3, 1);
    tick();
    window->cmdStop->click();
    EXPECT_EQ(window->lblPacketSent->text(), QStringLiteral("٣"));
    EXPECT_EQ(window->lblTimeout->text(), QStringLiteral("١"));
    EXPECT_TRUE(window->lblPercentage->text().startsWith(QStringLiteral("٣٣")))
        << window->lblPercentage->text().toStdString();

    QTemporaryDir dir;
    platform::UiScript ui;
    const QString path = dir.filePath(QStringLiteral("net.sta"));
    ui.answerFileName(path);
    window->cmdSave->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray report = f.readAll();
    for (char c : report)
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c <= '~')) << "byte " << int(static_cast<unsigned char>(c));
    EXPECT_TRUE(report.contains("Packet sent: 3\r\nTimeout received: 1\r\nTimeout Percentage: 33.33%\r\n"))
        << report.toStdString();
    // The dates keep their separators, in ASCII digits; on the screen the
    // start shows the same separators, in the locale's digits and in the
    // order written (no direction mark in place of a separator).
    const auto ascii = [](const QDateTime &at) {
        return QLocale::c().toString(at, QStringLiteral("dd/MM/yy HH:mm:ss")).toLatin1();
    };
    EXPECT_TRUE(report.contains("Started at: " + ascii(startedAt) + "\r\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("Saved on" + ascii(platform::currentDateTime()) + "\r\n")) << report.toStdString();
    EXPECT_EQ(visible(window->lblStartedAt->text()), platform::localeDigits(QString::fromLatin1(ascii(startedAt))));
}

TEST(NetworkStatDates, DayMonthYearWithTheRegionalSeparators)
{
    const QDateTime at(QDate(2024, 3, 8), QTime(14, 5, 7));
    struct Row { const char *locale; const char *text; };
    for (const Row &r : {Row{"de_DE", "08.03.24 14:05:07"}, Row{"en_US", "08/03/24 14:05:07"},
                         Row{"nl_NL", "08-03-24 14:05:07"}, Row{"it_IT", "08/03/24 14:05:07"},
                         Row{"C", "08/03/24 14:05:07"}}) {
        QLocale::setDefault(QLocale(QLatin1String(r.locale)));
        EXPECT_EQ(frmNetworkStat::statDateTime(at), QLatin1String(r.text)) << r.locale;
    }
    // Locales of other digits: their short date puts a direction mark before
    // its "/", which is no separator the eye sees. The "/" is taken, and the
    // text keeps its written order (date first) through the marks around it.
    for (const char *locale : {"ar_EG", "fa_IR"}) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        const QString shown = frmNetworkStat::statDateTime(at);
        EXPECT_EQ(visible(shown), platform::localeDigits(u"08/03/24 14:05:07")) << locale;
        EXPECT_EQ(platform::toCNotation(shown), QStringLiteral("08/03/24 14:05:07")) << locale;
    }
    QLocale::setDefault(QLocale::c());
}
