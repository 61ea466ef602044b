/*
 * Reads and writes the values of an ini file through one table that gives each setting its
 * section, key, encoding and default. The typed readers share readRaw() and decode its text; the
 * typed writers encode a value and pass it to write(), which checks it against the table. Between
 * beginBatch() and the outermost commitBatch() accepted writes are only queued, and that commit
 * saves them in one replacement of the file. A refusal on the way makes the commit fail with
 * nothing saved. ReadMonitoringSettings() and WriteMonitoringSettings() move a whole group of
 * settings on top of this.
 */
#include "SettingsFile.h"

#include "AnsiText.h"
#include "LocaleNumber.h"
#include "ProfileIni.h"
#include "ProgramFolder.h"
#include "SafeFile.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using E = SettingEncoding;

// These two name the flag that follows a row's default text. The two flags after it mark a key
// that exists once per device and a key whose empty value counts as a value.
constexpr bool Applied = true;    // the reader puts the default in place
// The default text of such a row still serves defaultText() and writeDefault(), but readers going
// through defaultFor() return nothing for a missing key and leave the choice to their caller.
constexpr bool NotApplied = false;

// One row per key, in the order of the Setting enumeration.
constexpr SettingRow rows[] = {
    {Setting::PortNumber, "SERIAL PORT", "PORT NUMBER", E::WholeNumber, nullptr, NotApplied, false, false},

    {Setting::EMailSenderAddress, "E-MAIL", "SENDER_ADDRESS", E::Text, "", Applied, false, false},
    {Setting::EMailSmtp, "E-MAIL", "SMTP", E::Text, "", Applied, false, false},
    {Setting::EMailReceiverAddress1, "E-MAIL", "RECEIVER_ADDRESS1", E::Text, "", Applied, false, false},
    {Setting::EMailReceiverAddress2, "E-MAIL", "RECEIVER_ADDRESS2", E::Text, "", Applied, false, false},
    {Setting::EMailReceiverAddress3, "E-MAIL", "RECEIVER_ADDRESS3", E::Text, "", Applied, false, false},
    {Setting::EMailPeriodically, "E-MAIL", "PERIODICALLY", E::Flag, "0", Applied, false, false},
    {Setting::EMailSunday, "E-MAIL", "SUNDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailMonday, "E-MAIL", "MONDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailTuesday, "E-MAIL", "TUESDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailWednesday, "E-MAIL", "WEDNESDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailThursday, "E-MAIL", "THURSDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailFriday, "E-MAIL", "FRIDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailSaturday, "E-MAIL", "SATURDAY", E::Flag, "0", Applied, false, false},
    {Setting::EMailTime, "E-MAIL", "TIME", E::TimeOfDay, nullptr, NotApplied, false, false},
    {Setting::EMailSendOnFault, "E-MAIL", "SEND_ON_FAULT", E::Flag, "0", Applied, false, false},
    {Setting::EMailSendOnProtection, "E-MAIL", "SEND_ON_PROTECTION", E::Flag, "0", Applied, false, false},
    {Setting::EMailSendOnHighTemperature, "E-MAIL", "SEND_ON_HIGH_TEMPERATURE", E::Flag, "0", Applied, false, false},
    {Setting::EMailSendOnInternalVoltage, "E-MAIL", "SEND_ON_INTERNAL_VOLTAGE", E::Flag, "0", Applied, false, false},
    {Setting::EMailSendOnClockFault, "E-MAIL", "SEND_ON_CLOCK_FAULT", E::Flag, "0", Applied, false, false},
    {Setting::EMailSendOnMainsLost, "E-MAIL", "SEND_ON_MAINS_LOST", E::Flag, "0", Applied, false, false},
    {Setting::EMailSendOnLoadFault, "E-MAIL", "SEND_ON_LOAD_FAULT", E::Flag, "0", Applied, false, false},
    // The defaults of the TIME_ keys are what the preferences dialog shows for a
    // missing key; the fault readers keep their previous delay instead.
    {Setting::EMailTimeProtection, "E-MAIL", "TIME_PROTECTION", E::Minutes, "1", NotApplied, false, false},
    {Setting::EMailTimeTemperature, "E-MAIL", "TIME_TEMPERATURE", E::Minutes, "1", NotApplied, false, false},
    {Setting::EMailTimeVoltage, "E-MAIL", "TIME_VOLTAGE", E::Minutes, "1", NotApplied, false, false},
    {Setting::EMailTimeClockFault, "E-MAIL", "TIME_CLOCK_FAULT", E::Minutes, "1", NotApplied, false, false},
    {Setting::EMailTimeMainsLost, "E-MAIL", "TIME_MAINS_LOST", E::Minutes, "5", NotApplied, false, false},
    {Setting::EMailTimeLoadFault, "E-MAIL", "TIME_LOAD_FAULT", E::Minutes, "1", NotApplied, false, false},

    {Setting::SmsReceiverNumber1, "SMS", "RECEIVER_NUMBER1", E::Text, "", Applied, false, false},
    {Setting::SmsReceiverNumber2, "SMS", "RECEIVER_NUMBER2", E::Text, "", Applied, false, false},
    {Setting::SmsSendOnFault, "SMS", "SEND_ON_FAULT", E::Flag, "0", Applied, false, false},
    {Setting::SmsSendOnProtection, "SMS", "SEND_ON_PROTECTION", E::Flag, "0", Applied, false, false},
    {Setting::SmsSendOnHighTemperature, "SMS", "SEND_ON_HIGH_TEMPERATURE", E::Flag, "0", Applied, false, false},
    {Setting::SmsSendOnInternalVoltage, "SMS", "SEND_ON_INTERNAL_VOLTAGE", E::Flag, "0", Applied, false, false},
    {Setting::SmsSendOnClockFault, "SMS", "SEND_ON_CLOCK_FAULT", E::Flag, "0", Applied, false, false},
    {Setting::SmsSendOnMainsLost, "SMS", "SEND_ON_MAINS_LOST", E::Flag, "0", Applied, false, false},
    {Setting::SmsSendOnLoadFault, "SMS", "SEND_ON_LOAD_FAULT", E::Flag, "0", Applied, false, false},
    {Setting::SmsTimeProtection, "SMS", "TIME_PROTECTION", E::Minutes, "1", NotApplied, false, false},
    {Setting::SmsTimeTemperature, "SMS", "TIME_TEMPERATURE", E::Minutes, "1", NotApplied, false, false},
    {Setting::SmsTimeVoltage, "SMS", "TIME_VOLTAGE", E::Minutes, "1", NotApplied, false, false},
    {Setting::SmsTimeClockFault, "SMS", "TIME_CLOCK_FAULT", E::Minutes, "1", NotApplied, false, false},
    {Setting::SmsTimeMainsLost, "SMS", "TIME_MAINS_LOST", E::Minutes, "5", NotApplied, false, false},
    {Setting::SmsTimeLoadFault, "SMS", "TIME_LOAD_FAULT", E::Minutes, "1", NotApplied, false, false},

    // The GSM control applies no default: these are the values the preferences
    // dialog writes.
    {Setting::GsmPort, "Communication", "Port", E::WholeNumber, nullptr, NotApplied, false, false},
    {Setting::GsmBaudRate, "Communication", "BaudRate", E::WholeNumber, "9600", NotApplied, false, false},
    {Setting::GsmParity, "Communication", "Parity", E::Text, "N", NotApplied, false, true},
    {Setting::GsmDataBit, "Communication", "DataBit", E::WholeNumber, "8", NotApplied, false, false},
    {Setting::GsmStopBit, "Communication", "StopBit", E::WholeNumber, "1", NotApplied, false, false},
    {Setting::GsmFlowControl, "Communication", "FlowControl", E::WholeNumber, "1", NotApplied, false, false},
    {Setting::GsmAutoAnswerRings, "General", "AutoAnswerRings", E::WholeNumber, "0", NotApplied, false, false},
    {Setting::GsmReceiveGain, "Phone", "ReceiveGain", E::WholeNumber, "64", NotApplied, false, false},
    {Setting::GsmTransmitGain, "Phone", "TransmitGain", E::WholeNumber, "192", NotApplied, false, false},
    {Setting::GsmPin, "General", "PIN", E::Text, nullptr, NotApplied, false, false},
    {Setting::GsmSmsCenterNumber, "Numbers", "SmsCenterNumber", E::Text, nullptr, NotApplied, false, false},

    {Setting::UseAlert, "Fault", "UseAlert", E::Switch, "0", Applied, false, false},
    {Setting::UseParallel, "Fault", "UseParallel", E::Switch, "0", Applied, false, false},
    {Setting::MinuteAttivation, "Fault", "MinuteAttivation", E::WholeNumber, "2", Applied, false, false},
    {Setting::AlertOnReady, "Fault", "AlertOnReady", E::Switch, "1", Applied, false, false},
    {Setting::AlertOnProtection, "Fault", "AlertOnProtection", E::Switch, "1", Applied, false, false},
    {Setting::AlertOnTemp, "Fault", "AlertOnTemp", E::Switch, "1", Applied, false, false},
    {Setting::AlertOnMains, "Fault", "AlertOnMains", E::Switch, "1", Applied, false, false},
    {Setting::AlertOnLoad, "Fault", "AlertOnLoad", E::Switch, "1", Applied, false, false},
    {Setting::AlertOnLinkLost, "Fault", "AlertOnLinkLost", E::Switch, "1", Applied, false, false},
    {Setting::UseSocket, "Socket", "UseSocket", E::Switch, "0", Applied, false, false},
    {Setting::LimitPercentage, "Load", "LimitPercentage", E::DecimalNumber, "20", Applied, false, false},
    {Setting::LearningTime, "Load", "LearningTime", E::WholeNumber, "2", Applied, false, false},
    {Setting::Ch1Average, "Load", "Ch1Average", E::DecimalNumber, "-1", Applied, true, false},
    {Setting::Ch2Average, "Load", "Ch2Average", E::DecimalNumber, "-1", Applied, true, false},
    {Setting::ParallelPortAmp, "ParallelPort", "Amp", E::Switch, "1", Applied, true, false},
    {Setting::LogLevel, "Log", "Level", E::WholeNumber, "1", Applied, false, false},
    {Setting::Debug, "General", "Debug", E::Switch, "0", Applied, false, false},

    {Setting::UserStoreKey, "Users", "ScrambleKey", E::WholeNumber, "143", Applied, false, false},
};

// The array takes its size from its rows, so a setting added to the enumeration without a row
// stops the build here instead of making settingRow() read past the end.
static_assert(std::size(rows) == static_cast<size_t>(Setting::Count), "one row per setting");

// Compares each row's setting with its index at compile time; two swapped rows would otherwise
// give both settings the other's section, key and default.
constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < std::size(rows); ++i)
        if (static_cast<size_t>(rows[i].setting) != i)
            return false;
    return true;
}
static_assert(rowsInOrder(), "rows follow the enumeration");

// For a setting that is not kept per device the id is ignored, which is why callers may pass 0 for
// it.
bool validDevice(const SettingRow &row, int deviceId)
{
    if (!row.perDevice)
        return true;
    return deviceId >= SettingsFile::FirstDeviceId && deviceId <= SettingsFile::LastDeviceId;
}

// Needs both the flag and a text: LogLevel gives "1", while GsmBaudRate gives nothing although its
// row holds "9600". An empty text is still a default, a null pointer is not.
std::optional<QString> defaultFor(const SettingRow &row)
{
    if (!row.readerDefault || !row.defaultText)
        return std::nullopt;
    return QString::fromLatin1(row.defaultText);
}

} // namespace

// Indexes the table directly, relying on the two compile-time checks above. The argument must be a
// real setting; Setting::Count lies one past the last row.
const SettingRow &settingRow(Setting setting)
{
    return rows[static_cast<size_t>(setting)];
}

// The id follows the key without a separator: Ch1Average for device 12 is "Ch1Average12". Other
// settings return their plain key whatever the id.
QString settingKeyName(Setting setting, int deviceId)
{
    const SettingRow &row = settingRow(setting);
    QString key = QString::fromLatin1(row.key);
    if (row.perDevice)
        key += QString::number(deviceId);
    return key;
}

// Adds the notice kind to the channel's first setting. This works only while FaultNotice keeps the
// order of the six SEND_ON_ rows from protection to load fault: a kind of value 4 by e-mail lands
// on EMailSendOnMainsLost. SEND_ON_FAULT stands before that run and cannot be reached from here.
Setting sendOnSetting(NoticeChannel channel, FaultNotice kind)
{
    const Setting first = channel == NoticeChannel::EMail ? Setting::EMailSendOnProtection : Setting::SmsSendOnProtection;
    return static_cast<Setting>(static_cast<int>(first) + static_cast<int>(kind));
}

// The same arithmetic over the six TIME_ rows, so both runs must list the fault kinds in one
// order; inserting a setting into either run shifts the kinds behind it.
Setting faultTimeSetting(NoticeChannel channel, FaultNotice kind)
{
    const Setting first = channel == NoticeChannel::EMail ? Setting::EMailTimeProtection : Setting::SmsTimeProtection;
    return static_cast<Setting>(static_cast<int>(first) + static_cast<int>(kind));
}

Setting periodicDaySetting(int day)
{
    // Days count from Sunday as 0 to Saturday as 6, so 3 gives EMailWednesday. QDate::dayOfWeek()
    // counts Monday as 1 to Sunday as 7 and has to be converted first.
    Q_ASSERT(day >= 0 && day <= 6);
    return static_cast<Setting>(static_cast<int>(Setting::EMailSunday) + day);
}

// --- encodings ---------------------------------------------------------------

QString SettingsFile::encodeSwitch(bool on)
{
    // Flags and switches are both written with these texts; "1" is also the one text that
    // readFlag() takes as on.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

namespace {
// Seven significant digits (the values are single precision), so that 12.3f
// is 12.3; written in the shortest fixed form, so that no exponent appears.
double singlePrecisionDigits(double value)
{
    // 12.3f widened to double is about 12.30000019; seven digits give the text "12.3", and reading
    // that back gives the double nearest to 12.3. A large value may pass through an exponent here,
    // such as 1e+07, which does no harm because the result is a number again.
    return QString::number(value, 'g', 7).toDouble();
}
} // namespace

QString SettingsFile::encodeDecimal(double value)
{
    // A single-byte file holds no other digits, and another locale's reader
    // takes both separators.
    return platform::fileNumber(singlePrecisionDigits(value), 'f', QLocale::FloatingPointShortest);
}

// Rounds exactly as encodeDecimal() does, so a window shows the same digits as the file holds. Its
// text is meant for the operator and must not be written to the file.
QString SettingsFile::displayDecimal(double value)
{
    return platform::localeNumber(singlePrecisionDigits(value), 'f', QLocale::FloatingPointShortest);
}

// Writes two digits per part, such as "07:30:00"; milliseconds are dropped.
QString SettingsFile::encodeTimeOfDay(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// Parses at 32 bits first and then checks the 16-bit range, so that 40000 is refused instead of
// wrapping round to a negative number. Both limits, -32768 and 32767, are accepted.
std::optional<qint16> SettingsFile::decodeWholeNumber(const QString &text)
{
    qint32 value = 0;
    if (!platform::numericToInt32(text, &value))
        return std::nullopt;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(value);
}

// Sets no limit on the size of the number; decodeSingle() adds that for values that end up in a
// float.
std::optional<double> SettingsFile::decodeDecimal(const QString &text)
{
    double value = 0;
    if (!platform::numericValue(text, &value))
        return std::nullopt;
    return value;
}

namespace {
// Rejects infinity, NaN and magnitudes beyond the largest float. ReadMonitoringSettings() narrows
// its decimals to float, and narrowing a larger double has no defined result.
bool fitsSingle(double value)
{
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}
} // namespace

std::optional<double> SettingsFile::decodeSingle(const QString &text)
{
    const std::optional<double> value = decodeDecimal(text);
    if (!value || !fitsSingle(*value))
        return std::nullopt;
    return value;
}

std::optional<QTime> SettingsFile::decodeTimeOfDay(const QString &text)
{
    const QString t = text.trimmed();
    // The format with seconds is tried first. "7:30" fails it and matches the second, giving half
    // past seven with zero seconds; text that fits neither gives no time.
    for (const char *format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// --- the file ----------------------------------------------------------------

QString SettingsFile::defaultPath()
{
    return platform::programFilePath(QStringLiteral("settings.ini"));
}

SettingsFile::SettingsFile(const QString &fileName)
    : m_ini(fileName)
{
}

// True only for a regular file whose name is settings.ini in any letter case, so an object opened
// on a file of another name reports false even when that file is there.
bool SettingsFile::exists() const
{
    const QFileInfo fi(platform::ProfileIni(fileName()).resolvedPath());
    return fi.isFile() && fi.fileName().toLower() == QLatin1String("settings.ini");
}

// Returns the table's text whether or not the readers apply it. A null string means the row has no
// default, while a default of "" comes back as an empty string.
QString SettingsFile::defaultText(Setting setting)
{
    const SettingRow &row = settingRow(setting);
    return row.defaultText ? QString::fromLatin1(row.defaultText) : QString();
}

// The one way the typed readers get at the file. It applies no default and does not look at queued
// writes, so during a batch a reader still sees the value from before the batch.
std::optional<QString> SettingsFile::readRaw(Setting setting, int deviceId, SettingsReader reader) const
{
    const SettingRow &row = settingRow(setting);
    // An id out of range reads like a missing key, so readers that apply a default return it for
    // such a device as well.
    if (!validDevice(row, deviceId))
        return std::nullopt;
    const QString key = settingKeyName(setting, deviceId);
    if (reader == SettingsReader::MainProgram) {
        QString value;
        if (!m_ini.GetKey(QString::fromLatin1(row.section), key, value))
            return std::nullopt;
        return value;
    }
    // The GSM control tells an empty value from a missing key.
    QByteArray contents;
    QByteArray value;
    // This reader loads the whole file anew for each value and searches its bytes, without going
    // through m_ini.
    const QString path = platform::ProfileIni(fileName()).resolvedPath();
    if (path.isEmpty() || !platform::readWholeFile(path, contents)
        || !platform::ProfileIni::findValue(contents, row.section, platform::toAnsi(key), &value))
        return std::nullopt;
    // Among the rows only GsmParity lets an empty value through; for the others empty counts as
    // missing.
    if (value.isEmpty() && !row.emptyIsValue)
        return std::nullopt;
    // The cut is made on the bytes of the file, before they are converted to text, so the limit
    // counts bytes and not characters.
    return platform::fromAnsi(value.left(GsmControlCut));
}

// Only the exact text "1" is on. A missing key compares unequal and gives false, which agrees with
// the "0" that the flag rows have as default.
bool SettingsFile::readFlag(Setting setting) const
{
    Q_ASSERT(settingRow(setting).encoding == SettingEncoding::Flag);
    return readRaw(setting) == QStringLiteral("1");
}

// Decodes the text as a number and takes anything but zero as on, so "2" and "-1" are on too,
// unlike in readFlag().
bool SettingsFile::readSwitch(Setting setting, int deviceId) const
{
    const SettingRow &row = settingRow(setting);
    Q_ASSERT(row.encoding == SettingEncoding::Switch);
    std::optional<double> value;
    if (const auto raw = readRaw(setting, deviceId))
        value = decodeDecimal(*raw);
    // Reached for a missing key and for text that is no number. The default is taken straight from
    // the row without asking defaultFor(), so a switch row needs a default text; without one the
    // switch would read as off.
    if (!value)
        value = decodeDecimal(QString::fromLatin1(row.defaultText));
    return value.value_or(0) != 0;
}

// Text that does not decode is treated like a missing key: a LearningTime of 40000 exceeds 16 bits
// and reads as its default, 2. PortNumber has no default and then returns nothing, which the
// caller must handle.
std::optional<qint16> SettingsFile::readWholeNumber(Setting setting, int deviceId) const
{
    const SettingRow &row = settingRow(setting);
    Q_ASSERT(row.encoding == SettingEncoding::WholeNumber);
    if (const auto raw = readRaw(setting, deviceId))
        if (const auto value = decodeWholeNumber(*raw))
            return value;
    if (const auto fallback = defaultFor(row))
        return decodeWholeNumber(*fallback);
    return std::nullopt;
}

// Follows the same path as readWholeNumber(), with the float range as limit: an unreadable
// LimitPercentage gives 20, and a load average missing for a device gives -1.
std::optional<double> SettingsFile::readDecimal(Setting setting, int deviceId) const
{
    const SettingRow &row = settingRow(setting);
    Q_ASSERT(row.encoding == SettingEncoding::DecimalNumber);
    if (const auto raw = readRaw(setting, deviceId))
        if (const auto value = decodeSingle(*raw))
            return value;
    if (const auto fallback = defaultFor(row))
        return decodeSingle(*fallback);
    return std::nullopt;
}

// Keeps the full 32-bit range and never substitutes the row's default, so callers can tell that no
// usable delay is stored and keep the one they have.
std::optional<qint32> SettingsFile::readMinutes(Setting setting) const
{
    Q_ASSERT(settingRow(setting).encoding == SettingEncoding::Minutes);
    qint32 minutes = 0;
    const auto raw = readRaw(setting);
    if (!raw || !platform::numericToInt32(*raw, &minutes))
        return std::nullopt;
    return minutes;
}

// Returns nothing in two cases that the caller can tell apart through refused: it stays false when
// the key is missing or not a number, and becomes true when the minutes cannot be used as a delay.
std::optional<qint32> SettingsFile::readDelaySeconds(Setting setting, bool *refused) const
{
    if (refused)
        *refused = false;
    const auto minutes = readMinutes(setting);
    if (!minutes)
        return std::nullopt;
    // Multiplied at 64 bits, since the product can exceed 32. 35791394 minutes give 2147483640
    // seconds and still fit; one minute more gives 2147483700 and is refused, as is a negative
    // delay. Zero is accepted.
    const qint64 seconds = static_cast<qint64>(*minutes) * 60;
    if (seconds < 0 || seconds > std::numeric_limits<qint32>::max()) {
        if (refused)
            *refused = true;
        return std::nullopt;
    }
    return static_cast<qint32>(seconds);
}

// A missing key and an unreadable time look the same to the caller; there is no default to fall
// back on.
std::optional<QTime> SettingsFile::readTimeOfDay(Setting setting) const
{
    Q_ASSERT(settingRow(setting).encoding == SettingEncoding::TimeOfDay);
    const auto raw = readRaw(setting);
    return raw ? decodeTimeOfDay(*raw) : std::nullopt;
}

// Missing and empty both come back as an empty string. A row's default is not filled in: without a
// stored GsmParity the result is empty, not "N".
QString SettingsFile::readText(Setting setting, SettingsReader reader) const
{
    Q_ASSERT(settingRow(setting).encoding == SettingEncoding::Text);
    return readRaw(setting, 0, reader).value_or(QString());
}

// The typed writers end here. The checks run before the batch is considered, so that a bad value
// is refused at once and spoils the batch through refuse().
SettingsResult SettingsFile::write(Setting setting, int deviceId, SettingEncoding encoding, const QString &text)
{
    const SettingRow &row = settingRow(setting);
    Q_ASSERT(row.encoding == encoding);
    // The assertion stops a debug build; in a release build, where it compiles to nothing, this
    // test still keeps a value of the wrong kind out of the file.
    if (row.encoding != encoding)
        return refuse(QStringLiteral("%1 is not written that way").arg(settingKeyName(setting, deviceId)));
    if (!validDevice(row, deviceId))
        return refuse(QStringLiteral("No device %1 for %2").arg(deviceId).arg(QLatin1String(row.key)));
    const QString section = QString::fromLatin1(row.section);
    const QString key = settingKeyName(setting, deviceId);
    if (const QString why = platform::ProfileIni::unwritableEntry(section, key, text); !why.isEmpty())
        return refuse(why);
    if (m_batching) {
        // Once a refusal is recorded the batch can no longer be saved, so later entries are not
        // collected. Success is returned even then; the outcome of the batch is known only from
        // commitBatch().
        if (m_batchError.isEmpty())
            m_batchWrites.append({platform::toAnsi(section), platform::toAnsi(key), platform::toAnsi(text)});
        return {};
    }
    if (!m_ini.SetKey(section, key, text))
        return SettingsResult::failed(m_ini.errorString());
    return {};
}

// Keeps the first reason only, so the commit reports what went wrong first. Outside a batch
// nothing is remembered and the caller just gets the failure.
SettingsResult SettingsFile::refuse(const QString &why)
{
    // A refused write spoils the whole batch: saving the rest would leave the
    // file half-written without anyone noticing.
    if (m_batching && m_batchError.isEmpty())
        m_batchError = why;
    return SettingsResult::failed(why);
}

SettingsResult SettingsFile::writeFlag(Setting setting, bool on)
{
    return write(setting, 0, SettingEncoding::Flag, encodeSwitch(on));
}

SettingsResult SettingsFile::writeSwitch(Setting setting, bool on, int deviceId)
{
    return write(setting, deviceId, SettingEncoding::Switch, encodeSwitch(on));
}

SettingsResult SettingsFile::writeWholeNumber(Setting setting, qint32 value, int deviceId)
{
    return write(setting, deviceId, SettingEncoding::WholeNumber, QString::number(value));
}

// The range is checked here because encodeDecimal() would turn NaN or infinity into text that
// decodeSingle() could not accept later.
SettingsResult SettingsFile::writeDecimal(Setting setting, double value, int deviceId)
{
    if (!fitsSingle(value))
        return refuse(QStringLiteral("%1 is not a number").arg(settingKeyName(setting, deviceId)));
    return write(setting, deviceId, SettingEncoding::DecimalNumber, encodeDecimal(value));
}

SettingsResult SettingsFile::writeMinutes(Setting setting, qint32 minutes)
{
    return write(setting, 0, SettingEncoding::Minutes, QString::number(minutes));
}

// An invalid QTime formats as an empty string, which would silently replace the stored time by an
// empty value.
SettingsResult SettingsFile::writeTimeOfDay(Setting setting, const QTime &time)
{
    if (!time.isValid())
        return refuse(QStringLiteral("%1 is not a time of day").arg(settingKeyName(setting)));
    return write(setting, 0, SettingEncoding::TimeOfDay, encodeTimeOfDay(time));
}

// An entry of an ini file takes one line; text after a line break would be read as a line of its
// own, perhaps as another key or section.
SettingsResult SettingsFile::writeText(Setting setting, const QString &text)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return refuse(QStringLiteral("%1 cannot hold a line break").arg(settingKeyName(setting)));
    return write(setting, 0, SettingEncoding::Text, text);
}

// Works for rows whose default the readers do not apply too: GsmBaudRate is written as "9600". A
// default of "" writes an empty value, and only a null default, as for GsmPin, is refused.
SettingsResult SettingsFile::writeDefault(Setting setting, int deviceId)
{
    const SettingRow &row = settingRow(setting);
    if (!row.defaultText)
        return refuse(QStringLiteral("%1 has no default").arg(settingKeyName(setting, deviceId)));
    return write(setting, deviceId, row.encoding, QString::fromLatin1(row.defaultText));
}

// Passes the row's own encoding, so the check in write() holds for a setting of any kind. The key
// stays in the file with nothing after it.
SettingsResult SettingsFile::writeEmpty(Setting setting, int deviceId)
{
    return write(setting, deviceId, settingRow(setting).encoding, QString());
}

// Batches nest by counting. After two calls the first commitBatch() only steps the count back and
// the second one saves, so a function that batches its own writes can run inside a caller's batch.
void SettingsFile::beginBatch()
{
    if (m_batching) {
        ++m_innerBatches;
        return;
    }
    m_batching = true;
    m_batchWrites.clear();
    m_batchError.clear();
}

SettingsResult SettingsFile::commitBatch()
{
    Q_ASSERT(m_batching);
    if (m_innerBatches > 0) {
        --m_innerBatches;
        // The error is reported but left in place, so that the outer commit fails as well and the
        // caller's own entries are not saved without the inner ones.
        if (!m_batchError.isEmpty())
            return SettingsResult::failed(m_batchError);
        return {};
    }
    // The batch ends and its queue is emptied before anything can fail, so the object is ready for
    // a new beginBatch() whatever is returned below. The entries are lost on failure and must be
    // written again.
    m_batching = false;
    const QList<PendingWrite> writes = std::exchange(m_batchWrites, {});
    if (!m_batchError.isEmpty())
        return SettingsResult::failed(std::exchange(m_batchError, QString()));
    // A batch without entries returns before the file is touched and so does not create one.
    if (writes.isEmpty())
        return {};
    const QString path = platform::ProfileIni(fileName()).resolvedPath();
    if (path.isEmpty())
        return SettingsResult::failed(QStringLiteral("No file name"));
    QByteArray before;
    const bool existed = QFileInfo::exists(path);
    // A file that exists but cannot be read must stop the commit: going on with empty contents
    // would replace it by one holding only the entries of this batch. A file that does not exist
    // starts from empty contents instead.
    if (QString why; existed && !platform::readWholeFile(path, before, &why))
        return SettingsResult::failed(QStringLiteral("Cannot read %1: %2").arg(path, why));
    platform::ProfileIniDocument document(before);
    // The entries are applied to the contents just read, in the order they were written, so keys
    // outside the batch keep what the file holds now.
    for (const PendingWrite &w : writes)
        document.setValue(w.section, w.key, w.value);
    const QByteArray contents = document.contents();
    // Saving identical bytes is skipped, which leaves the file and its time stamp alone. Without
    // the test for existence, contents that came out empty would pass as saved although there is
    // no file.
    if (existed && contents == before)
        return {};
    QString why;
    if (!platform::saveFileAtomically(path, contents, &why))
        return SettingsResult::failed(QStringLiteral("Cannot write %1: %2").arg(path, why));
    return {};
}

// Ends the nested levels together with the outermost one, so a caller further out must not commit
// afterwards without a new beginBatch().
void SettingsFile::discardBatch()
{
    m_batching = false;
    m_innerBatches = 0;
    m_batchWrites.clear();
    m_batchError.clear();
}

// --- the monitoring settings ---------------------------------------------------

MonitoringSettings ReadMonitoringSettings(const SettingsFile &file)
{
    MonitoringSettings s;
    // The settings read through these two helpers have defaults that the reader applies, so the 0
    // is only a last resort.
    const auto whole = [&](Setting setting) { return file.readWholeNumber(setting).value_or(0); };
    const auto decimal = [&](Setting setting, int id) { return static_cast<float>(file.readDecimal(setting, id).value_or(0)); };
    s.UseAlert = file.readSwitch(Setting::UseAlert);
    s.UseSocket = file.readSwitch(Setting::UseSocket);
    s.UseParallel = file.readSwitch(Setting::UseParallel);
    s.LimitPercentage = decimal(Setting::LimitPercentage, 0);
    s.MinuteAttivation = whole(Setting::MinuteAttivation);
    using K = MonitoringSettings;
    s.AlertOn[K::Ready] = file.readSwitch(Setting::AlertOnReady);
    s.AlertOn[K::Protection] = file.readSwitch(Setting::AlertOnProtection);
    s.AlertOn[K::Temp] = file.readSwitch(Setting::AlertOnTemp);
    s.AlertOn[K::Mains] = file.readSwitch(Setting::AlertOnMains);
    const bool load = file.readSwitch(Setting::AlertOnLoad);
    // One key in the file governs four alarm kinds, high and low load on both channels; they are
    // always loaded alike.
    for (int kind : {K::LoadHigh1, K::LoadHigh2, K::LoadLow1, K::LoadLow2})
        s.AlertOn[kind] = load;
    s.AlertOn[K::LinkLost] = file.readSwitch(Setting::AlertOnLinkLost);
    s.LearningTime = whole(Setting::LearningTime);
    s.DebugEnabled = file.readSwitch(Setting::Debug);
    // The arrays are indexed by the device id itself, not by its distance from the first id, so
    // they must reach LastDeviceId.
    for (int id = SettingsFile::FirstDeviceId; id <= SettingsFile::LastDeviceId; ++id) {
        s.ParallelPortAmp[id] = file.readSwitch(Setting::ParallelPortAmp, id);
        s.Ch1Average[id] = decimal(Setting::Ch1Average, id);
        s.Ch2Average[id] = decimal(Setting::Ch2Average, id);
    }
    s.LogLevel = whole(Setting::LogLevel);
    return s;
}

// The results of the single writes are not looked at, because a refusal is kept by the batch and
// comes back from commitBatch(). Inside a caller's batch, nothing is saved until that batch
// commits. The debug switch and the load averages are not written here; an average is stored by
// WriteLoadAverage().
SettingsResult WriteMonitoringSettings(SettingsFile &file, const MonitoringSettings &s)
{
    using K = MonitoringSettings;
    file.beginBatch();
    file.writeDecimal(Setting::LimitPercentage, s.LimitPercentage);
    file.writeSwitch(Setting::UseParallel, s.UseParallel);
    file.writeSwitch(Setting::UseAlert, s.UseAlert);
    file.writeSwitch(Setting::UseSocket, s.UseSocket);
    file.writeWholeNumber(Setting::MinuteAttivation, s.MinuteAttivation);
    file.writeSwitch(Setting::AlertOnReady, s.AlertOn[K::Ready]);
    file.writeSwitch(Setting::AlertOnMains, s.AlertOn[K::Mains]);
    file.writeSwitch(Setting::AlertOnTemp, s.AlertOn[K::Temp]);
    file.writeSwitch(Setting::AlertOnProtection, s.AlertOn[K::Protection]);
    // Stands for all four load kinds. A different value in LoadHigh2, LoadLow1 or LoadLow2 is not
    // saved and is gone after the next read.
    file.writeSwitch(Setting::AlertOnLoad, s.AlertOn[K::LoadHigh1]);
    file.writeSwitch(Setting::AlertOnLinkLost, s.AlertOn[K::LinkLost]);
    file.writeWholeNumber(Setting::LearningTime, s.LearningTime);
    file.writeWholeNumber(Setting::LogLevel, s.LogLevel);
    for (int id = SettingsFile::FirstDeviceId; id <= SettingsFile::LastDeviceId; ++id)
        file.writeSwitch(Setting::ParallelPortAmp, s.ParallelPortAmp[id], id);
    return file.commitBatch();
}

// Stores one measured average under the device's own key, for instance "Ch2Average5" for channel 2
// of device 5. In a release build any channel other than 1 is written as channel 2.
SettingsResult WriteLoadAverage(SettingsFile &file, int deviceId, int channel, double ohms)
{
    Q_ASSERT(channel == 1 || channel == 2);
    return file.writeDecimal(channel == 1 ? Setting::Ch1Average : Setting::Ch2Average, ohms, deviceId);
}

qint16 LearningTimeSeconds(qint16 learningTime)
{
    // Clamped before narrowing: 546 minutes give 32760 seconds and fit, while 547 give 32820 and
    // become 32767. A bare cast would turn those 32820 into -32716.
    const qint32 seconds = static_cast<qint32>(learningTime) * 60;
    return static_cast<qint16>(std::clamp<qint32>(seconds, std::numeric_limits<qint16>::min(),
                                                  std::numeric_limits<qint16>::max()));
}
