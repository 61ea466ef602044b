#pragma once
// The data register of the first parallel port: eight output lines that an
// alarm lamp or siren hangs on. On Linux it is reached through ppdev
// (/dev/parport0): the port is claimed once and each value is one PPWDATA.
//
// The port in force is the system one unless a test installed another
// (FakeParallelPort installs itself, as FakeClock does).
#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {

class ParallelPort
{
public:
    virtual ~ParallelPort() = default;
    // Opens and claims the port; true when it is (or already was) open. On
    // failure *why says what is missing.
    virtual bool open(QString *why = nullptr) = 0;
    virtual bool isOpen() const = 0;
    // Sets the eight data lines; opens the port first when needed.
    virtual bool writeData(quint8 value, QString *why = nullptr) = 0;
    // Releases the port; the lines keep their last value.
    virtual void close() = 0;
};

// The device path of the first parallel port: CORVANTA_PARPORT when set, else
// /dev/parport0; in a test run (CORVANTA_TEST) none unless the variable names
// one, so that no test ever drives real hardware.
QString parallelPortDevice();

// ppdev on a device node.
class PpdevParallelPort final : public ParallelPort
{
public:
    explicit PpdevParallelPort(QString devicePath = parallelPortDevice());
    ~PpdevParallelPort() override;
    PpdevParallelPort(const PpdevParallelPort &) = delete;
    PpdevParallelPort &operator=(const PpdevParallelPort &) = delete;

    bool open(QString *why = nullptr) override;
    bool isOpen() const override { return m_fd >= 0; }
    bool writeData(quint8 value, QString *why = nullptr) override;
    void close() override;
    QString devicePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

// The port in force (the system's first parallel port unless a test installed another).
ParallelPort &parallelPort();
// Installs a port; nullptr restores the system one. The caller keeps ownership.
void setParallelPort(ParallelPort *port);

// A port that records what is written. Installs itself on construction and
// restores the previous port on destruction.
class FakeParallelPort final : public ParallelPort
{
public:
    explicit FakeParallelPort(bool present = true);
    ~FakeParallelPort() override;

    bool open(QString *why = nullptr) override;
    bool isOpen() const override { return m_open; }
    bool writeData(quint8 value, QString *why = nullptr) override;
    void close() override { m_open = false; }

    // Whether a port exists (a missing one refuses to open).
    void setPresent(bool present) { m_present = present; }
    // Every value written, oldest first.
    QList<quint8> writes;
    int opens = 0;
    // The lines' present value (0 before any write).
    quint8 lines() const { return m_lines; }

private:
    bool m_present;
    bool m_open = false;
    quint8 m_lines = 0;
    ParallelPort *m_previous = nullptr;
};

} // namespace platform
