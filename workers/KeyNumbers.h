#pragma once
// Numbers the distinct keys given to it 0, 1, 2... in the order they first come: grouping, matching and pivoting
// turn each key into its number once, and then work on numbers. The keys lie in one array and the table of their
// places holds numbers only, so a key costs no allocation of its own, and nothing is freed key by key at the end.
#include <QtGlobal>

#include <cstddef>
#include <vector>

// A hash of 64 bits folded into 32, every input bit reaching every output bit: the numbers of doubles differ in
// their high bits only, and a table takes its places from the low ones.
inline uint spreadHash(quint64 bits)
{
    bits ^= bits >> 33;
    bits *= Q_UINT64_C(0xff51afd7ed558ccd);
    bits ^= bits >> 33;
    bits *= Q_UINT64_C(0xc4ceb9fe1a85ec53);
    bits ^= bits >> 33;
    return uint(bits);
}

template <typename Key>
class KeyNumbers
{
public:
    // The table grows with its keys: memory touched for the first time costs more than growing it step by step.
    KeyNumbers() { rehash(16); }

    // The key's number (`hash` is the key's hash: equal keys, equal hashes); a new key takes the next one.
    int number(const Key &key, uint hash)
    {
        size_t slot = hash & m_mask;
        for (;; slot = (slot + 1) & m_mask) {
            const int found = m_slots[slot];
            if (found < 0)
                break;
            if (m_hashes[size_t(found)] == hash && m_keys[size_t(found)] == key)
                return found;
        }
        const int added = int(m_keys.size());
        m_keys.push_back(key);
        m_hashes.push_back(hash);
        m_slots[slot] = added;
        if (m_keys.size() * 2 > m_slots.size())
            rehash(m_slots.size() * 2);
        return added;
    }
    int count() const { return int(m_keys.size()); }
    const Key &key(int number) const { return m_keys[size_t(number)]; }

private:
    void rehash(size_t wanted)
    {
        size_t size = 16;
        while (size < wanted)
            size *= 2;
        m_slots.assign(size, -1);
        m_mask = size - 1;
        for (size_t i = 0; i < m_hashes.size(); ++i) {
            size_t slot = m_hashes[i] & m_mask;
            while (m_slots[slot] >= 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = int(i);
        }
    }

    std::vector<Key> m_keys;
    std::vector<uint> m_hashes;
    std::vector<int> m_slots;
    size_t m_mask = 0;
};
