#pragma once
// Small helpers shared by the test suites.
#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace testenv {

// Bytes from a list of values, for golden frames and blocks.
QByteArray bytes(std::initializer_list<int> values);

// Hex dump "02 30 31" of a byte string, for readable assertion messages.
QString hex(const QByteArray &data);

// Parses "02 30 31 53" (blanks optional) back to bytes.
QByteArray fromHex(const char *text);

// A UDP port on 127.0.0.1 that nothing listens on right now.
quint16 freeUdpPort();

} // namespace testenv
