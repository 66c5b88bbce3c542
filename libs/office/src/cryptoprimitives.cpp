// The hashes, AES and random bytes the encryption needs, from OpenSSL.
#include "crypto_p.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace Office {
namespace Crypto {

// Wraps the OpenSSL function that supplies the algorithm. Callers receive pointers to the four
// constants below, so there is nothing for them to free.
struct Hash
{
    const EVP_MD *(*md)();
};

namespace {
const Hash hashSha1{EVP_sha1};
const Hash hashSha256{EVP_sha256};
const Hash hashSha384{EVP_sha384};
const Hash hashSha512{EVP_sha512};

// The key's length alone selects the AES variant. Any other length gives null, which aes turns
// into an empty result.
const EVP_CIPHER *aesCipher(int keyBytes, bool cbc)
{
    switch (keyBytes) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: return nullptr;
    }
}

// Output is as long as the input, which must be whole 16-byte blocks. An empty array means
// failure, but empty input gives one too.
QByteArray aes(const EVP_CIPHER *cipher, bool encrypt, const QByteArray &key, const QByteArray &iv,
               const QByteArray &data)
{
    // OpenSSL reads the IV through a bare pointer, so a short one must be stopped here. ECB has an
    // IV length of 0 and passes with none.
    if (!cipher || data.size() % 16 != 0 || (EVP_CIPHER_iv_length(cipher) > 0 && iv.size() < 16))
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                             EVP_CIPHER_CTX_free);
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData());
    if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        return {};
    // OpenSSL pads by default: encryption would add a block, and decryption would reject data that
    // lacks such padding. The callers pad and truncate themselves.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    QByteArray out(data.size() + 16, Qt::Uninitialized);
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                         reinterpret_cast<const unsigned char *>(data.constData()), data.size()) != 1
        || EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &tail) != 1)
        return {};
    out.truncate(written + tail);
    return out;
}
} // namespace

// Case and hyphens do not matter: "SHA-512" and "sha512" find the same entry. An unknown name
// gives null, which must be checked before the other functions here use it.
const Hash *hashNamed(const QString &name)
{
    const QString key = name.toUpper().remove(QLatin1Char('-'));
    if (key == QLatin1String("SHA1"))
        return &hashSha1;
    if (key == QLatin1String("SHA256"))
        return &hashSha256;
    if (key == QLatin1String("SHA384"))
        return &hashSha384;
    if (key == QLatin1String("SHA512"))
        return &hashSha512;
    return nullptr;
}

const Hash *sha1() { return &hashSha1; }
const Hash *sha512() { return &hashSha512; }

int hashSize(const Hash *hash) { return EVP_MD_size(hash->md()); }

// The buffer starts at the largest digest size OpenSSL has and is cut to the length reported.
// `hash` must not be null; an empty result means failure.
QByteArray digest(const Hash *hash, const QByteArray &data)
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &size,
                   hash->md(), nullptr) != 1)
        return {};
    out.truncate(int(size));
    return out;
}

QByteArray hmac(const Hash *hash, const QByteArray &key, const QByteArray &data)
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (!HMAC(hash->md(), key.constData(), key.size(), reinterpret_cast<const unsigned char *>(data.constData()),
              size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &size))
        return {};
    out.truncate(int(size));
    return out;
}

// Returns an empty array when the generator fails, so the caller must check before using the bytes
// as a key or salt.
QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        return {};
    return out;
}

QByteArray aesCbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    return aes(aesCipher(key.size(), true), encrypt, key, iv, data);
}

QByteArray aesEcb(bool encrypt, const QByteArray &key, const QByteArray &data)
{
    return aes(aesCipher(key.size(), false), encrypt, key, QByteArray(), data);
}

// A 20-byte digest fitted to 16 loses its last 4 bytes; fitted to 32 it gains 12 bytes of `fill`.
QByteArray fitted(const QByteArray &bytes, int size, char fill)
{
    if (bytes.size() >= size)
        return bytes.left(size);
    return bytes + QByteArray(size - bytes.size(), fill);
}

// UTF-16 with the low byte first and no terminator, whatever the machine's byte order: "A" becomes
// 41 00. A character outside the basic plane takes four bytes.
QByteArray passwordBytes(const QString &password)
{
    QByteArray out;
    out.reserve(password.size() * 2);
    for (const QChar c : password) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace Crypto
} // namespace Office
