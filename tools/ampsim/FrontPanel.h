#pragma once
// What an amplifier's front panel keeps: the nickname on its display, its
// lock level and lock code, and the preset slots in the amplifier (50) and on
// its smart card (150), each free (empty name) or holding a named preset.
#include <QByteArray>
#include <QList>

namespace ampsim {

class FrontPanel
{
public:
    FrontPanel();

    QByteArray nickname() const { return m_nickname; }
    void setNickname(const QByteArray &name) { m_nickname = name; }
    bool nicknameShown() const { return m_shown; }
    void setNicknameShown(bool shown) { m_shown = shown; }

    int lockLevel() const { return m_lockLevel; }
    void setLockLevel(int level) { m_lockLevel = level; }
    QByteArray lockCode() const { return m_lockCode; }
    void setLockCode(const QByteArray &code) { m_lockCode = code; }

    static constexpr int AmplifierSlots = 50;
    static constexpr int SmartCardSlots = 150;
    // An empty name is a free slot. Out-of-range slots read as free and are
    // not written.
    QByteArray preset(bool smartCard, int slot) const;
    void setPreset(bool smartCard, int slot, const QByteArray &name);
    // The slot last loaded (-1: none) and whether it came from the card.
    int loadedPreset() const { return m_loaded; }
    bool loadedFromCard() const { return m_loadedFromCard; }
    void setLoaded(bool smartCard, int slot)
    {
        m_loadedFromCard = smartCard;
        m_loaded = slot;
    }

private:
    QByteArray m_nickname;
    bool m_shown = true;
    int m_lockLevel = 2;
    QByteArray m_lockCode = "000000";
    QList<QByteArray> m_amplifier;
    QList<QByteArray> m_card;
    int m_loaded = -1;
    bool m_loadedFromCard = false;
};

} // namespace ampsim
