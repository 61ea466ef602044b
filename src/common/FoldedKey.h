#pragma once
// Text keys that compare without regard to letter case (as their case-folded
// forms do), hashed and compared without building a folded copy when the
// text is plain ASCII, as channel identifiers are: the poll looks channels and
// request queues up several times per tick of each of up to 99 channels.
#include "TextSlots.h"

#include <QString>

#include <cstddef>
#include <unordered_map>

namespace folded_key {

inline bool isAscii(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

inline char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// FNV-1a over the folded characters: for ASCII text the same as over
// toCaseFolded(), so that every two keys that are equal hash alike.
inline std::size_t hashFolded(QStringView folded, bool ascii)
{
    std::size_t h = 14695981039346656037ULL;
    for (QChar c : folded) {
        h ^= ascii ? foldAscii(c.unicode()) : c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

struct Hash
{
    std::size_t operator()(const QString &key) const
    {
        if (isAscii(key))
            return hashFolded(key, true);
        return hashFolded(key.toCaseFolded(), false);
    }
};

struct Equal
{
    bool operator()(const QString &a, const QString &b) const
    {
        if (isAscii(a) && isAscii(b)) {
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (foldAscii(a.at(i).unicode()) != foldAscii(b.at(i).unicode()))
                    return false;
            }
            return true;
        }
        return a.toCaseFolded() == b.toCaseFolded();
    }
};

// The position of each key of a collection. The poll asks for each channel's
// key several times per tick, nearly always with a copy of the text the key
// was made from: such copies are found by TextSlots, and the last key asked
// for is compared as it is before any hashing.
class Positions
{
public:
    // The position under the key, or -1.
    qsizetype find(const QString &key) const
    {
        if (const qsizetype *seen = m_seen.find(key))
            return *seen;
        qsizetype position;
        if (m_lastValid && key == m_lastKey) {
            position = m_lastPosition;
        } else {
            const auto found = m_map.find(key);
            position = found == m_map.end() ? -1 : found->second;
            m_lastKey = key;
            m_lastPosition = position;
            m_lastValid = true;
        }
        m_seen.store(key, position);
        return position;
    }
    // Adds the key unless an equal one is there.
    void emplace(const QString &key, qsizetype position)
    {
        forgetSeen();
        m_map.emplace(key, position);
    }
    void clear()
    {
        forgetSeen();
        m_lastKey.clear();
        m_map.clear();
    }

private:
    void forgetSeen()
    {
        m_lastValid = false;
        m_seen.forget();
    }

    std::unordered_map<QString, qsizetype, Hash, Equal> m_map;
    mutable QString m_lastKey;
    mutable qsizetype m_lastPosition = -1;
    mutable bool m_lastValid = false;
    mutable TextSlots<qsizetype> m_seen;
};

} // namespace folded_key
