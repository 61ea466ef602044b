#pragma once
// The alarm line on the parallel port: 255 (all data lines high) while an
// alarm drives it, 0 otherwise. Without a port the output is off and says so
// once in the log; a port that appears later is taken up at the next write.
// The line goes back to 0 when the output is reset and when it is destroyed
// (the program's end), so a siren never stays on after the program.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class ParallelAlarmOutput
{
public:
    static constexpr quint8 AlarmOn = 255;
    static constexpr quint8 AlarmOff = 0;

    using Logger = std::function<void(const QString &)>;
    explicit ParallelAlarmOutput(Logger log = {});
    ~ParallelAlarmOutput();
    ParallelAlarmOutput(const ParallelAlarmOutput &) = delete;
    ParallelAlarmOutput &operator=(const ParallelAlarmOutput &) = delete;

    // Whether a port can be used (the driver check of the program's start).
    bool available();

    // Sets the line. A value the line already holds is not written again.
    void write(quint8 value);
    // Back to 0 when anything else was ever written; a port never written stays untouched.
    void reset();

    // The value the line holds as far as this output knows; nothing before
    // the first successful write.
    std::optional<quint8> lines() const { return m_lines; }

    // Stops logging (the log's owner is going away).
    void detachLog() { m_log = {}; }

private:
    Logger m_log;
    std::optional<quint8> m_lines;
    bool m_toldMissing = false;
};
