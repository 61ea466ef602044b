#pragma once
// settings.ini: the program's one configuration file, shared with the GSM
// control. Every key the program knows is one row of a table (section, key,
// encoding, default); the readers and writers below apply the row's encoding,
// so no caller spells a key name or converts a value by hand.
//
// Encodings, as every reader of the file understands them:
// - flag ([E-MAIL] and [SMS]): written "1"/"0"; on only when exactly "1";
// - switch ([Fault], [Socket], [ParallelPort], [General] Debug): written
//   "1"/"0"; any non-zero number is on; missing or not numeric takes the default;
// - whole number: decimal text; a numeric value rounded half to even to 16 bits;
//   missing, not numeric or beyond 16 bits takes the default (when the key has
//   one the reader applies);
// - decimal number: ASCII digits with the user's decimal separator when it is
//   "." or "," (else "."), no grouping, seven significant digits as the values
//   are single precision; read with either separator (and the locale's own
//   digits), so a file written under another locale reads the same;
// - minutes (the TIME_ keys): whole minutes; a reader without a usable value
//   keeps what it had, so these read as "nothing" rather than as a default;
// - time of day: "hh:mm:ss", 24-hour;
// - text: as entered; missing reads as empty.
//
// An empty value reads as a missing one, except that the GSM control takes an
// empty Parity as a value. The main program reads at most 99 characters of a
// value, the GSM control 79.
//
// Every write reports its outcome: a write that fails says why and leaves the
// old file as it was. Writes between beginBatch() and commitBatch() are saved
// together, in one replacement of the file.
#include "public/clsIni.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

enum class SettingEncoding { Flag, Switch, WholeNumber, DecimalNumber, Minutes, TimeOfDay, Text };

// Who reads: the reads differ only in how much of a value they take and in
// the Parity exception.
enum class SettingsReader { MainProgram, GsmControl };

enum class Setting {
    // [SERIAL PORT]
    PortNumber,
    // [E-MAIL]
    EMailSenderAddress, EMailSmtp, EMailReceiverAddress1, EMailReceiverAddress2, EMailReceiverAddress3,
    EMailPeriodically,
    EMailSunday, EMailMonday, EMailTuesday, EMailWednesday, EMailThursday, EMailFriday, EMailSaturday,
    EMailTime,
    EMailSendOnFault,
    EMailSendOnProtection, EMailSendOnHighTemperature, EMailSendOnInternalVoltage,
    EMailSendOnClockFault, EMailSendOnMainsLost, EMailSendOnLoadFault,
    EMailTimeProtection, EMailTimeTemperature, EMailTimeVoltage,
    EMailTimeClockFault, EMailTimeMainsLost, EMailTimeLoadFault,
    // [SMS]
    SmsReceiverNumber1, SmsReceiverNumber2,
    SmsSendOnFault,
    SmsSendOnProtection, SmsSendOnHighTemperature, SmsSendOnInternalVoltage,
    SmsSendOnClockFault, SmsSendOnMainsLost, SmsSendOnLoadFault,
    SmsTimeProtection, SmsTimeTemperature, SmsTimeVoltage,
    SmsTimeClockFault, SmsTimeMainsLost, SmsTimeLoadFault,
    // The GSM modem: [Communication], [General], [Phone], [Numbers], in the
    // order the GSM control reads them.
    GsmPort, GsmBaudRate, GsmParity, GsmDataBit, GsmStopBit, GsmFlowControl,
    GsmAutoAnswerRings, GsmReceiveGain, GsmTransmitGain, GsmPin, GsmSmsCenterNumber,
    // The monitoring settings: [Fault], [Socket], [Load], [ParallelPort], [Log],
    // [General] Debug.
    UseAlert, UseParallel, MinuteAttivation,
    AlertOnReady, AlertOnProtection, AlertOnTemp, AlertOnMains, AlertOnLoad, AlertOnLinkLost,
    UseSocket,
    LimitPercentage, LearningTime,
    Ch1Average, Ch2Average,   // one key per device id: "Ch1Average7"
    ParallelPortAmp,          // "Amp7"
    LogLevel,
    Debug,
    // The key that reads the user store's scrambled layout.
    UserStoreKey,
    Count
};

// The six fault kinds of the e-mail and SMS sections, in the order of their keys.
enum class FaultNotice { Protection, HighTemperature, InternalVoltage, ClockFault, MainsLost, LoadFault };
enum class NoticeChannel { EMail, Sms };
Setting sendOnSetting(NoticeChannel channel, FaultNotice kind);
Setting faultTimeSetting(NoticeChannel channel, FaultNotice kind);
// The weekday keys of the periodic e-mail, 0 Sunday to 6 Saturday.
Setting periodicDaySetting(int day);

struct SettingRow
{
    Setting setting;
    const char *section;
    const char *key;              // for a per-device key, the name before the id
    SettingEncoding encoding;
    const char *defaultText;      // nullptr: the key has none
    bool readerDefault;           // the reader puts defaultText in place of a missing or unusable value
    bool perDevice;               // one key per device id 1 to 99
    bool emptyIsValue;            // the GSM control takes an empty value (Parity)
};

const SettingRow &settingRow(Setting setting);
// "PORT NUMBER", "Amp7".
QString settingKeyName(Setting setting, int deviceId = 0);

// The outcome of a write: ok, or the reason it failed.
struct SettingsResult
{
    bool ok = true;
    QString reason;
    explicit operator bool() const { return ok; }
    static SettingsResult failed(const QString &why) { return {false, why}; }
};

class SettingsFile
{
public:
    static constexpr int MainProgramCut = 99;
    static constexpr int GsmControlCut = 79;
    static constexpr int FirstDeviceId = 1;
    static constexpr int LastDeviceId = 99;

    // settings.ini in the program folder.
    static QString defaultPath();

    explicit SettingsFile(const QString &fileName = defaultPath());

    QString fileName() const { return m_ini.FileName(); }
    // The start-up test: a file whose name, whatever its case, is settings.ini.
    bool exists() const;

    // The value as stored, or nothing when missing or empty (an empty Parity is
    // a value for the GSM control). Cut to the reader's length.
    std::optional<QString> readRaw(Setting setting, int deviceId = 0,
                                   SettingsReader reader = SettingsReader::MainProgram) const;

    bool readFlag(Setting setting) const;
    bool readSwitch(Setting setting, int deviceId = 0) const;
    // Nothing only for keys without a default the reader applies.
    std::optional<qint16> readWholeNumber(Setting setting, int deviceId = 0) const;
    // The decimals are singles: a value beyond a single's range reads as no
    // number, so the default.
    std::optional<double> readDecimal(Setting setting, int deviceId = 0) const;
    // Whole minutes of a TIME_ key; nothing when missing or not numeric.
    std::optional<qint32> readMinutes(Setting setting) const;
    // The same as a fault-notice delay in seconds: nothing when missing or not
    // numeric, and nothing with *refused set when negative or beyond 32 bits
    // of seconds; either way the reader keeps its previous delay.
    std::optional<qint32> readDelaySeconds(Setting setting, bool *refused = nullptr) const;
    std::optional<QTime> readTimeOfDay(Setting setting) const;
    QString readText(Setting setting, SettingsReader reader = SettingsReader::MainProgram) const;

    // The encoded text of the key's default ("1" for AlertOnLoad, "20" for
    // LimitPercentage); empty when it has none.
    static QString defaultText(Setting setting);

    SettingsResult writeFlag(Setting setting, bool on);
    SettingsResult writeSwitch(Setting setting, bool on, int deviceId = 0);
    SettingsResult writeWholeNumber(Setting setting, qint32 value, int deviceId = 0);
    // Refused for a value the reader would not take back: not finite, or
    // beyond a single.
    SettingsResult writeDecimal(Setting setting, double value, int deviceId = 0);
    SettingsResult writeMinutes(Setting setting, qint32 minutes);
    SettingsResult writeTimeOfDay(Setting setting, const QTime &time);
    // A text holding a line break is refused: it would split the line.
    SettingsResult writeText(Setting setting, const QString &text);
    // The key's default text, for the values the program fixes (the GSM
    // modem's line settings); a key without one is refused.
    SettingsResult writeDefault(Setting setting, int deviceId = 0);
    // An empty value, which reads as a missing key (a GSM port not chosen).
    SettingsResult writeEmpty(Setting setting, int deviceId = 0);

    // Collects the writes that follow and saves them in one go. Reads still see
    // the file as it is on disk until commitBatch(), which reads it then and
    // puts the writes into it: what others wrote meanwhile (while a message
    // waited for the operator) stays. A batch begun inside another is part of
    // it: its commit saves nothing and tells whether the outer one can still
    // be saved, so that what one operator action writes (a page of settings
    // inside the whole dialog's OK) is one save.
    void beginBatch();
    SettingsResult commitBatch();
    // Drops every write since the outermost beginBatch().
    void discardBatch();

    // The encodings as texts.
    static QString encodeSwitch(bool on);
    static QString encodeDecimal(double value);
    // A decimal setting as a box shows it: the same digits in the locale's form.
    static QString displayDecimal(double value);
    static QString encodeTimeOfDay(const QTime &time);
    static std::optional<qint16> decodeWholeNumber(const QString &text);
    static std::optional<double> decodeDecimal(const QString &text);
    // A decimal a single holds (finite, within its range); nothing otherwise.
    static std::optional<double> decodeSingle(const QString &text);
    static std::optional<QTime> decodeTimeOfDay(const QString &text);

private:
    SettingsResult write(Setting setting, int deviceId, SettingEncoding encoding, const QString &text);
    SettingsResult refuse(const QString &why);

    clsIni m_ini;
    bool m_batching = false;
    int m_innerBatches = 0;
    struct PendingWrite
    {
        QByteArray section, key, value;
    };
    QList<PendingWrite> m_batchWrites;
    QString m_batchError;
};

// The main program's monitoring settings: alarms, socket, load learning,
// parallel-port output, log level and debug switch. Arrays are indexed by
// alarm kind 0 to 8 and by device id 1 to 99 (entry 0 unused).
struct MonitoringSettings
{
    static constexpr int AlarmKinds = 9;
    enum AlarmKind { Protection, Ready, Temp, LoadHigh1, LoadHigh2, LoadLow1, LoadLow2, Mains, LinkLost };

    bool UseAlert = false;
    bool UseSocket = false;
    bool UseParallel = false;
    float LimitPercentage = 0;
    qint16 MinuteAttivation = 0;
    std::array<bool, AlarmKinds> AlertOn{};
    qint16 LearningTime = 0;
    bool DebugEnabled = false;
    std::array<bool, 100> ParallelPortAmp{};
    std::array<float, 100> Ch1Average{};
    std::array<float, 100> Ch2Average{};
    qint16 LogLevel = 0;
};

// Reads every monitoring setting, in the order the main window's settings
// reader reads them; a missing or unusable value takes its default.
MonitoringSettings ReadMonitoringSettings(const SettingsFile &file);

// Writes the monitoring settings in the settings writer's order: LimitPercentage,
// UseParallel, UseAlert, UseSocket, MinuteAttivation, AlertOnReady, AlertOnMains,
// AlertOnTemp, AlertOnProtection, AlertOnLoad (from load kind 3),
// AlertOnLinkLost, LearningTime, Level, Amp1 to Amp99; not Debug and not the
// learned loads. All keys are saved together or none is. On the first start
// (a file with nothing but [SERIAL PORT]) ReadMonitoringSettings then this
// writes the full sections with their defaults.
SettingsResult WriteMonitoringSettings(SettingsFile &file, const MonitoringSettings &settings);

// The learned load of one channel (1 or 2) of a device, as the exit step saves it.
SettingsResult WriteLoadAverage(SettingsFile &file, int deviceId, int channel, double ohms);

// LearningTime minutes as the seconds of the network control's averaging time,
// a 16-bit value: learning times beyond 546 minutes give the largest it holds.
qint16 LearningTimeSeconds(qint16 learningTime);
