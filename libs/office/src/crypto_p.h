#pragma once
// Workbook encryption and password hashes, over OpenSSL's libcrypto. Nothing here keeps, logs or reports a
// password: callers pass it in and get bytes or a yes/no back.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace Office {
namespace Crypto {

// --- Primitives (cryptoprimitives.cpp) ---

// A hash by the name an encryption descriptor gives it ("SHA1", "SHA-1", "SHA256", "SHA384", "SHA512", any case);
// null when unknown.
struct Hash;
const Hash *hashNamed(const QString &name);
const Hash *sha1();
const Hash *sha512();
int hashSize(const Hash *hash);
QByteArray digest(const Hash *hash, const QByteArray &data);
QByteArray hmac(const Hash *hash, const QByteArray &key, const QByteArray &data);
QByteArray randomBytes(int count);
// AES with a 16, 24 or 32-byte key, no padding: the length of `data` must be a multiple of 16. Empty on failure.
QByteArray aesCbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &data);
QByteArray aesEcb(bool encrypt, const QByteArray &key, const QByteArray &data);
// `bytes` cut or padded (with `fill`) to `size`.
QByteArray fitted(const QByteArray &bytes, int size, char fill);
QByteArray passwordBytes(const QString &password); // UTF-16LE

// The most iterations a descriptor may ask for; more is refused as hostile.
constexpr quint32 maxSpinCount = 10000000;

// --- Key derivation and verifiers (cryptokeys.cpp) ---

// The iterated password hash: H(salt + password), then `spinCount` times H(iterator + previous).
QByteArray iteratedPasswordHash(const Hash *hash, const QByteArray &salt, const QString &password, quint32 spinCount);
// An agile key: H(iterated hash + block key), cut or padded with 0x36 to `keyBytes`.
QByteArray agileKey(const Hash *hash, const QByteArray &iterated, const QByteArray &blockKey, int keyBytes);
// The standard (SHA-1, 50000 iterations) key of `keyBytes` bytes.
QByteArray standardKey(const QByteArray &salt, const QString &password, int keyBytes);

// --- Descriptors: the EncryptionInfo stream (cryptodescriptor.cpp) ---

struct AgileDescriptor
{
    // keyData
    QString hashName;
    int keyBits = 0;
    int blockSize = 16;
    QByteArray keySalt;
    // dataIntegrity
    QByteArray encryptedHmacKey;
    QByteArray encryptedHmacValue;
    // the password key encryptor
    QString passwordHashName;
    int passwordKeyBits = 0;
    int passwordBlockSize = 16;
    quint32 spinCount = 0;
    QByteArray passwordSalt;
    QByteArray encryptedVerifierHashInput;
    QByteArray encryptedVerifierHashValue;
    QByteArray encryptedKeyValue;
};

struct StandardDescriptor
{
    int keyBits = 128;
    QByteArray salt;
    QByteArray encryptedVerifier;
    quint32 verifierHashSize = 20;
    QByteArray encryptedVerifierHash;
};

enum class DescriptorKind { Agile, Standard, Unknown };
DescriptorKind readDescriptor(const QByteArray &stream, AgileDescriptor *agile, StandardDescriptor *standard);
QByteArray writeAgileDescriptor(const AgileDescriptor &descriptor);

// --- The package cipher (cryptopackage.cpp) ---

// The EncryptedPackage stream of a package: its size, then 4096-byte segments, each AES-CBC with an IV from the
// key salt and the segment number.
QByteArray encryptAgilePackage(const Hash *hash, const QByteArray &key, const QByteArray &keySalt, int blockSize,
                               const QByteArray &package);
// False when the stream is damaged (size beyond the stream, not whole blocks).
bool decryptAgilePackage(const Hash *hash, const QByteArray &key, const QByteArray &keySalt, int blockSize,
                         const QByteArray &stream, QByteArray *package);
bool decryptStandardPackage(const QByteArray &key, const QByteArray &stream, QByteArray *package);

// --- Encrypted files (encryptedpackage.cpp) ---

enum class OpenResult { Ok, NotEncrypted, WrongPassword, Unsupported, Damaged };
// A compound file with the streams "EncryptionInfo" and "EncryptedPackage".
bool isEncryptedPackage(const QByteArray &file);
OpenResult decryptFile(const QByteArray &file, const QString &password, QByteArray *package);
// The whole compound file of `package` encrypted with `password`: AES-256-CBC, SHA-512, spin count 100000, fresh
// random salts, key and IVs, the integrity HMAC, and the data-space storage spreadsheet programs look for.
bool encryptFile(const QByteArray &package, const QString &password, QByteArray *file);

// --- Modify passwords (modifyhash.cpp) ---

// The fileSharing attributes of a modify password: SHA-512, a fresh 16-byte salt, spin count 100000, the hash.
QVector<QPair<QString, QString>> modifyPasswordAttributes(const QString &password);
// Whether `password` is the one fileSharing's attributes hold (the hash with its algorithm, salt and spin count,
// or the legacy 16-bit reservationPassword); true when they hold none.
bool checkModifyPassword(const QVector<QPair<QString, QString>> &attributes, const QString &password);
bool holdsModifyPassword(const QVector<QPair<QString, QString>> &attributes);
// The legacy 16-bit password hash (also the xls FILESHARING one).
quint16 legacyPasswordHash(const QString &password);

} // namespace Crypto
} // namespace Office
