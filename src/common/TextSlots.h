#pragma once
// Values remembered for texts by where their characters are, not by what
// they say. A text handed around as copies (a channel's identifier, a
// sender's address) shares its characters with every copy: a copy is
// recognised without its characters being read, which on a large plant are
// out of the cache by the next poll tick. A text is held while it is
// remembered, so its characters stay where they are and unchanged (a shared
// text is copied before it is written to), and no other text can come to
// lie there. Texts without shared storage (literals, raw data) are never
// remembered. Two slots per place; the one used longer ago gives way.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

template <typename Value>
class TextSlots
{
public:
    // The value stored for this very text (or a copy of it) since the last
    // forget(), or nullptr.
    const Value *find(const QString &text) const
    {
        Slot *pair = place(text);
        if (!pair)
            return nullptr;
        for (int i = 0; i < 2; ++i) {
            Slot &s = pair[i];
            if (s.generation == m_generation && s.text.constData() == text.constData()
                && s.text.size() == text.size()) {
                if (i == 1)
                    std::swap(pair[0], pair[1]);
                return &pair[0].value;
            }
        }
        return nullptr;
    }

    // Remembers the value for the text (nothing for a text without shared storage).
    void store(const QString &text, Value value)
    {
        Slot *pair = place(text);
        if (!pair)
            return;
        pair[1] = std::move(pair[0]);
        pair[0] = Slot{text, std::move(value), m_generation};
    }

    // Every value stored so far answers nothing from now on.
    void forget() { ++m_generation; }

private:
    struct Slot
    {
        QString text;
        Value value{};
        quint64 generation = 0;
    };
    static constexpr int kBits = 10; // pairs of slots
    static constexpr std::size_t kPairs = std::size_t{1} << kBits;

    Slot *place(const QString &text) const
    {
        if (!text.data_ptr().isMutable())
            return nullptr;
        if (!m_slots)
            m_slots = std::make_unique<std::array<Slot, 2 * kPairs>>();
        // Texts of one length lie at regular distances: the address is mixed
        // (Fibonacci hashing) before its top bits pick the place.
        const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.constData()));
        return &(*m_slots)[2 * static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ULL) >> (64 - kBits))];
    }

    mutable std::unique_ptr<std::array<Slot, 2 * kPairs>> m_slots;
    quint64 m_generation = 1; // slots start at 0: none answers
};
