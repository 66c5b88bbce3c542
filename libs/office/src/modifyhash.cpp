// The modify password of a workbook (fileSharing): a salted, iterated hash, or the legacy 16-bit one.
#include "crypto_p.h"

namespace Office {
namespace Crypto {

namespace {

constexpr quint32 writtenSpinCount = 100000;
constexpr int writtenSaltSize = 16;

// The first match wins; a missing attribute and an empty one look the same to the callers.
QString valueOf(const QVector<QPair<QString, QString>> &attributes, const char *name)
{
    for (const auto &attribute : attributes) {
        if (attribute.first == QLatin1String(name))
            return attribute.second;
    }
    return {};
}

// H(salt + password), then for each round H(previous + round number): the counter follows the hash here, unlike
// in the encryption's key derivation.
QByteArray protectionHash(const Hash *hash, const QByteArray &salt, const QString &password, quint32 spinCount)
{
    QByteArray current = digest(hash, salt + passwordBytes(password));
    QByteArray round;
    // A failed digest ends the loop, and the empty result tells the callers.
    for (quint32 i = 0; i < spinCount && !current.isEmpty(); ++i) {
        round = current;
        // The counter is appended with its lowest byte first: round 258 adds 02 01 00 00.
        for (int b = 0; b < 4; ++b)
            round.append(char((i >> (8 * b)) & 0xFF));
        current = digest(hash, round);
    }
    return current;
}

} // namespace

// Each character is rotated left within 15 bits by its position, counted from one, and XORed in;
// the length and a constant follow. For "a" (0x61): 0xC2, then 0xC3 with the length, then 0xCE88.
quint16 legacyPasswordHash(const QString &password)
{
    quint16 hash = 0;
    const QByteArray bytes = password.toLatin1();
    for (int i = 0; i < bytes.size(); ++i) {
        quint32 value = quint32(quint8(bytes.at(i))) << (i + 1);
        // Bits pushed past the fifteenth come back at the bottom: "a" as ninth character gives
        // 0xC200, which becomes 0x4201.
        const quint32 rotated = value >> 15;
        value &= 0x7FFF;
        hash ^= quint16(value | rotated);
    }
    hash ^= quint16(bytes.size());
    hash ^= 0xCE4B;
    return hash;
}

// An empty list means that the salt or the hash could not be made. The names are those
// checkModifyPassword looks up.
QVector<QPair<QString, QString>> modifyPasswordAttributes(const QString &password)
{
    const QByteArray salt = randomBytes(writtenSaltSize);
    const QByteArray hash = protectionHash(sha512(), salt, password, writtenSpinCount);
    if (salt.isEmpty() || hash.isEmpty())
        return {};
    return {{QStringLiteral("algorithmName"), QStringLiteral("SHA-512")},
            {QStringLiteral("hashValue"), QString::fromLatin1(hash.toBase64())},
            {QStringLiteral("saltValue"), QString::fromLatin1(salt.toBase64())},
            {QStringLiteral("spinCount"), QString::number(writtenSpinCount)}};
}

bool holdsModifyPassword(const QVector<QPair<QString, QString>> &attributes)
{
    return !valueOf(attributes, "hashValue").isEmpty() || !valueOf(attributes, "reservationPassword").isEmpty();
}

// A hashValue takes precedence; the legacy hash is consulted only without one.
bool checkModifyPassword(const QVector<QPair<QString, QString>> &attributes, const QString &password)
{
    const QString hashValue = valueOf(attributes, "hashValue");
    if (!hashValue.isEmpty()) {
        const Hash *hash = hashNamed(valueOf(attributes, "algorithmName"));
        bool ok = false;
        const quint32 spinCount = valueOf(attributes, "spinCount").toUInt(&ok);
        // A missing or malformed count fails the conversion, and the limit bounds the work a file
        // can demand.
        if (!hash || !ok || spinCount > maxSpinCount)
            return false;
        const QByteArray salt = QByteArray::fromBase64(valueOf(attributes, "saltValue").toLatin1());
        const QByteArray expected = QByteArray::fromBase64(hashValue.toLatin1());
        // An empty expected hash is refused because protectionHash also returns an empty array on
        // failure, and the two would compare equal.
        return !expected.isEmpty() && protectionHash(hash, salt, password, spinCount) == expected;
    }
    const QString legacy = valueOf(attributes, "reservationPassword");
    if (!legacy.isEmpty()) {
        bool ok = false;
        // Stored as hexadecimal text, so "CE88" matches the password "a".
        const uint stored = legacy.toUInt(&ok, 16);
        return ok && stored == legacyPasswordHash(password);
    }
    // With neither hash present there is nothing to check, so every password passes.
    return true;
}

} // namespace Crypto
} // namespace Office
