// Keys from passwords: the iterated hash of the agile and standard encryption.
#include "crypto_p.h"

#include <algorithm>

namespace Office {
namespace Crypto {

namespace {
QByteArray littleEndian32(quint32 value)
{
    QByteArray out(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}
} // namespace

// Hashes salt and password once, then spinCount times the round number followed by the previous
// hash. A spinCount of 0 returns the first hash; a count over the limit or a failed digest returns
// an empty array.
QByteArray iteratedPasswordHash(const Hash *hash, const QByteArray &salt, const QString &password, quint32 spinCount)
{
    if (spinCount > maxSpinCount)
        return {};
    QByteArray current = digest(hash, salt + passwordBytes(password));
    if (current.isEmpty())
        return {};
    // One buffer serves all rounds: 4 bytes of counter, then the hash, 24 bytes for SHA-1. The
    // digest length never changes, so the copies always fit.
    QByteArray round = QByteArray(4, '\0') + current;
    for (quint32 i = 0; i < spinCount; ++i) {
        const QByteArray counter = littleEndian32(i);
        std::copy(counter.cbegin(), counter.cend(), round.begin());
        std::copy(current.cbegin(), current.cend(), round.begin() + 4);
        current = digest(hash, round);
        if (current.isEmpty())
            return {};
    }
    return current;
}

// A different blockKey gives a different key from the same costly iterated hash.
QByteArray agileKey(const Hash *hash, const QByteArray &iterated, const QByteArray &blockKey, int keyBytes)
{
    return fitted(digest(hash, iterated + blockKey), keyBytes, char(0x36));
}

QByteArray standardKey(const QByteArray &salt, const QString &password, int keyBytes)
{
    constexpr quint32 standardSpinCount = 50000;
    const QByteArray iterated = iteratedPasswordHash(sha1(), salt, password, standardSpinCount);
    const QByteArray final = digest(sha1(), iterated + littleEndian32(0));
    // The two digests together give 40 bytes, enough for the longest AES key of 32.
    QByteArray inner(64, char(0x36)), outer(64, char(0x5C));
    for (int i = 0; i < final.size(); ++i) {
        inner[i] = char(inner.at(i) ^ final.at(i));
        outer[i] = char(outer.at(i) ^ final.at(i));
    }
    return (digest(sha1(), inner) + digest(sha1(), outer)).left(keyBytes);
}

} // namespace Crypto
} // namespace Office
