// The EncryptedPackage stream: the package's size (8 bytes), then its bytes encrypted in 4096-byte segments.
#include "crypto_p.h"

namespace Office {
namespace Crypto {

namespace {

constexpr int segmentSize = 4096;

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

quint64 declaredSize(const QByteArray &stream)
{
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | quint8(stream.at(i));
    return value;
}

// The segment number goes into the hash, so each segment has its own IV and can be decrypted
// without the one before it.
QByteArray segmentIv(const Hash *hash, const QByteArray &keySalt, quint32 segment, int blockSize)
{
    return fitted(digest(hash, keySalt + littleEndian(segment, 4)), blockSize, char(0x36));
}

} // namespace

// The size prefix stays unencrypted. An empty package yields just those 8 bytes, and a failed
// encryption yields an empty array.
QByteArray encryptAgilePackage(const Hash *hash, const QByteArray &key, const QByteArray &keySalt, int blockSize,
                               const QByteArray &package)
{
    QByteArray out = littleEndian(quint64(package.size()), 8);
    out.reserve(8 + package.size() + blockSize);
    for (int at = 0, segment = 0; at < package.size(); at += segmentSize, ++segment) {
        QByteArray plain = package.mid(at, segmentSize);
        // For AES blocks only the last segment can need zeros. A package of 4100 bytes leaves 4
        // for the second segment, padded to 16, so the stream is 8 + 4096 + 16 = 4120 bytes.
        if (plain.size() % blockSize != 0)
            plain.append(QByteArray(blockSize - plain.size() % blockSize, '\0'));
        const QByteArray cipher = aesCbc(true, key, segmentIv(hash, keySalt, quint32(segment), blockSize), plain);
        if (cipher.isEmpty())
            return {};
        out.append(cipher);
    }
    return out;
}

// On false, `package` may already hold segments decrypted before the failure, so callers must go
// by the result.
bool decryptAgilePackage(const Hash *hash, const QByteArray &key, const QByteArray &keySalt, int blockSize,
                         const QByteArray &stream, QByteArray *package)
{
    package->clear();
    if (stream.size() < 8 || blockSize <= 0)
        return false;
    const int end = 8 + (stream.size() - 8) / blockSize * blockSize; // a ragged tail is padding
    const quint64 size = declaredSize(stream);
    // With the size bounded by the encrypted bytes present, the loop cannot run past `end` and the
    // casts to int lose nothing.
    if (size > quint64(end - 8))
        return false;
    package->reserve(int(size));
    for (int at = 8, segment = 0; quint64(package->size()) < size; at += segmentSize, ++segment) {
        const QByteArray plain = aesCbc(false, key, segmentIv(hash, keySalt, quint32(segment), blockSize),
                                        stream.mid(at, qMin(segmentSize, end - at)));
        if (plain.isEmpty())
            return false;
        package->append(plain);
    }
    package->truncate(int(size));
    return true;
}

// The standard format is decrypted in one ECB pass, with neither segments nor IVs.
bool decryptStandardPackage(const QByteArray &key, const QByteArray &stream, QByteArray *package)
{
    package->clear();
    if (stream.size() < 8)
        return false;
    const quint64 size = declaredSize(stream);
    const int whole = (stream.size() - 8) / 16 * 16;
    if (size > quint64(whole))
        return false;
    *package = aesEcb(false, key, stream.mid(8, whole));
    // aesEcb returns an empty array on failure, which this test catches for any size above 0.
    if (quint64(package->size()) < size)
        return false;
    package->truncate(int(size));
    return true;
}

} // namespace Crypto
} // namespace Office
