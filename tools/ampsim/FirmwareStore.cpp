/*
 * Collects firmware blocks in a pending image beside a same-sized map of written bytes, and copies
 * the image over only when commit finds no gap and a matching CRC-16.
 */
#include "FirmwareStore.h"

namespace ampsim {

quint16 FirmwareStore::crc16(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (char c : data) {
        crc = static_cast<quint16>(crc ^ (static_cast<quint8>(c) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

bool FirmwareStore::receiveBlock(qint64 address, qint64 declaredSize, const QByteArray &data)
{
    if (declaredSize != data.size() || address < 0 || address + data.size() > MaxImageSize)
        return false;
    // Sending block 0 again discards every block taken before it.
    if (address == 0) {
        m_pending.clear();
        m_received.clear();
        m_blocks = 0;
    }
    const qint64 end = address + data.size();
    // Bytes skipped over read 0xFF and stay marked 0: 4 bytes at address 0, then 4 at 8, leave 4
    // to 7 as a gap that commit refuses.
    if (m_pending.size() < end) {
        m_pending.resize(end, '\xFF');
        m_received.resize(end, '\0');
    }
    m_pending.replace(address, data.size(), data);
    m_received.replace(address, data.size(), QByteArray(data.size(), '\1'));
    ++m_blocks;
    return true;
}

bool FirmwareStore::commit(qint64 totalSize, qint64 checksum)
{
    const bool whole = totalSize > 0 && totalSize == m_pending.size() && !m_received.contains('\0');
    if (!whole || checksum != crc16(m_pending)) {
        ++m_refused;
        return false;
    }
    m_image = m_pending;
    ++m_commits;
    return true;
}

} // namespace ampsim
