#pragma once
// The flash of an emulated amplifier (or of one of its boards) as a firmware
// transfer fills it: blocks are placed at their byte addresses, and the commit
// takes the image only when every byte up to the announced size has come and
// the image's CRC-16 is the announced one.
#include <QByteArray>
#include <QtGlobal>

namespace ampsim {

class FirmwareStore
{
public:
    // Largest image accepted; a block beyond it is refused.
    static constexpr qint64 MaxImageSize = 4 * 1024 * 1024;

    // CRC-16/CCITT-FALSE: polynomial 0x1021, start 0xFFFF, no reflection,
    // no final xor ("123456789" gives 0x29B1).
    static quint16 crc16(const QByteArray &data);

    // Places a block; a block at address 0 starts a new transfer. False (and
    // nothing changes) when the announced size is not the block's length or
    // the block lies outside the flash.
    bool receiveBlock(qint64 address, qint64 declaredSize, const QByteArray &data);

    // Takes the received image when its length is totalSize with no gap and
    // its CRC-16 is checksum. The received blocks stay for another try after
    // a refusal.
    bool commit(qint64 totalSize, qint64 checksum);

    // Blocks taken since the transfer started.
    int blocksReceived() const { return m_blocks; }
    int commits() const { return m_commits; }
    int refusedCommits() const { return m_refused; }
    // The image of the last accepted commit.
    QByteArray image() const { return m_image; }
    // What has been received since the transfer started.
    QByteArray pending() const { return m_pending; }

private:
    QByteArray m_pending;
    QByteArray m_received;  // 1 for every byte of m_pending that a block wrote
    QByteArray m_image;
    int m_blocks = 0;
    int m_commits = 0;
    int m_refused = 0;
};

} // namespace ampsim
