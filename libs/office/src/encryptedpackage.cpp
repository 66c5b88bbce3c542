// An encrypted package: the compound file that holds the encryption descriptor, the encrypted package and the
// data-space storage that tells spreadsheet programs how it was transformed.
#include "crypto_p.h"

#include <compoundfile.h>
#include <compoundwriter.h>
#include <littleendian.h>

#include <openssl/crypto.h>

namespace Office {
namespace Crypto {

namespace {

// Block keys of the agile encryption, one per derived key or IV.
const QByteArray blockVerifierInput("\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79", 8);
// The first three block keys are mixed into password-derived keys through agileKey, the last two
// into IVs through integrityIv. Reading and writing must pair the same block key with the same
// field, or the field decrypts to noise.
const QByteArray blockVerifierValue("\xd7\xaa\x0f\x6d\x30\x61\x34\x4e", 8);
const QByteArray blockKeyValue("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", 8);
const QByteArray blockHmacKey("\x5f\xb2\xad\x01\x0c\xb9\xe1\xf6", 8);
const QByteArray blockHmacValue("\xa0\x67\x7f\x02\xb2\x2c\x84\x33", 8);

// These sizes apply to the files encryptFile writes; openAgile takes its own from the descriptor,
// so changing them leaves existing files readable.
constexpr quint32 writtenSpinCount = 100000;
constexpr int writtenSaltSize = 16;
constexpr int writtenKeyBits = 256;
constexpr int aesBlock = 16;

// CRYPTO_memcmp takes a time that does not depend on where the bytes differ. The sizes are
// compared first because it reads the same number of bytes from both arrays.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// This constructor copies the bytes, so the result does not depend on the memory the stream points
// to.
QByteArray toQByteArray(const Xls::StreamBytes &stream)
{
    return QByteArray(reinterpret_cast<const char *>(stream.data), int(stream.size));
}

std::vector<uint8_t> toVector(const QByteArray &bytes)
{
    return std::vector<uint8_t>(bytes.cbegin(), bytes.cend());
}

// The HMAC key and the HMAC value are both encrypted under the secret key, so each gets an IV of
// its own: the hash of the key salt followed by its block key, brought to the block size with 0x36
// as filler.
QByteArray integrityIv(const Hash *hash, const QByteArray &keySalt, const QByteArray &blockKey, int blockSize)
{
    return fitted(digest(hash, keySalt + blockKey), blockSize, char(0x36));
}

// The password does not decrypt the package itself. It yields the keys that decrypt the verifier
// and the secret key; the secret key then opens the HMAC fields and the package. Checking in this
// order tells a wrong password from a damaged file.
OpenResult openAgile(const AgileDescriptor &d, const QByteArray &packageStream, const QString &password,
                     QByteArray *package)
{
    const Hash *passwordHash = hashNamed(d.passwordHashName);
    const Hash *keyHash = hashNamed(d.hashName);
    const int passwordKeyBytes = d.passwordKeyBits / 8;
    // The three password-encrypted fields share this IV and differ by their key, since agileKey
    // takes a block key for each.
    const QByteArray iv = fitted(d.passwordSalt, d.passwordBlockSize, char(0x36));
    const QByteArray iterated = iteratedPasswordHash(passwordHash, d.passwordSalt, password, d.spinCount);
    // No password has been tested yet, so a failed derivation is not reported as a wrong password.
    if (iterated.isEmpty())
        return OpenResult::Unsupported;
    const auto decrypt = [&](const QByteArray &blockKey, const QByteArray &data) {
        return aesCbc(false, agileKey(passwordHash, iterated, blockKey, passwordKeyBytes), iv, data);
    };
    const QByteArray verifierInput = decrypt(blockVerifierInput, d.encryptedVerifierHashInput);
    const QByteArray verifierHash = decrypt(blockVerifierValue, d.encryptedVerifierHashValue);
    // Decrypted data comes in whole cipher blocks, so both sides are cut to their real length
    // before comparing: the input to the salt's size, the stored hash to the digest's. With
    // 16-byte blocks a 20-byte SHA-1 hash arrives as 32 bytes, of which the first 20 count.
    const QByteArray expected = digest(passwordHash, verifierInput.left(d.passwordSalt.size()));
    if (verifierInput.isEmpty() || verifierHash.size() < expected.size()
        || !sameBytes(verifierHash.left(expected.size()), expected))
        return OpenResult::WrongPassword;
    // The password is proven from here on, so later failures mean damage. With keyBits of 256 the
    // first 32 bytes are kept, and a shorter result is refused.
    const QByteArray secretKey = decrypt(blockKeyValue, d.encryptedKeyValue).left(d.keyBits / 8);
    if (secretKey.size() != d.keyBits / 8)
        return OpenResult::Damaged;
    // The integrity check: the HMAC of the whole EncryptedPackage stream under the key the descriptor carries.
    const int keyHashSize = hashSize(keyHash);
    // The integrity fields use the key salt and keyHash, not the password's salt and hash; the
    // descriptor names the two hashes separately and they may differ.
    const QByteArray hmacKey = aesCbc(false, secretKey, integrityIv(keyHash, d.keySalt, blockHmacKey, d.blockSize),
                                      d.encryptedHmacKey).left(keyHashSize);
    const QByteArray hmacValue = aesCbc(false, secretKey,
                                        integrityIv(keyHash, d.keySalt, blockHmacValue, d.blockSize),
                                        d.encryptedHmacValue).left(keyHashSize);
    // The HMAC covers the stream in its encrypted form, so an altered package is rejected before
    // any of it is decrypted.
    if (hmacKey.size() != keyHashSize || !sameBytes(hmacValue, hmac(keyHash, hmacKey, packageStream)))
        return OpenResult::Damaged;
    return decryptAgilePackage(keyHash, secretKey, d.keySalt, d.blockSize, packageStream, package)
        ? OpenResult::Ok
        : OpenResult::Damaged;
}

// One key derived from the password serves both the verifier and the package here; there is no
// separate secret key as in openAgile.
OpenResult openStandard(const StandardDescriptor &d, const QByteArray &packageStream, const QString &password,
                        QByteArray *package)
{
    const QByteArray key = standardKey(d.salt, password, d.keyBits / 8);
    const QByteArray verifier = aesEcb(false, key, d.encryptedVerifier);
    const QByteArray verifierHash = aesEcb(false, key, d.encryptedVerifierHash);
    // A SHA-1 hash has 20 bytes, but ECB works on whole 16-byte blocks, so the stored hash
    // decrypts to more and its tail is ignored.
    if (verifier.isEmpty() || verifierHash.size() < 20 || !sameBytes(verifierHash.left(20), digest(sha1(), verifier)))
        return OpenResult::WrongPassword;
    return decryptStandardPackage(key, packageStream, package) ? OpenResult::Ok : OpenResult::Damaged;
}

// A length-prefixed UTF-16 text padded to four bytes.
void putText(std::vector<uint8_t> &out, const char *text)
{
    // The length written counts the bytes of the text alone, without the padding added below.
    const QByteArray bytes = passwordBytes(QString::fromLatin1(text));
    Xls::putU32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.cbegin(), bytes.cend());
    // Padding is counted from the start of the buffer, not of the text, so a buffer must itself
    // end up at a multiple of four wherever it is inserted. "StrongEncryptionDataSpace" has 25
    // characters: 4 + 50 bytes make 54, and from an aligned start two zeros follow.
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// Each version is a 16-bit major number followed by a 16-bit minor one, twelve bytes in all.
void putVersions(std::vector<uint8_t> &out)
{
    for (int i = 0; i < 3; ++i) { // reader, updater, writer: 1.0
        Xls::putU16(out, 1);
        Xls::putU16(out, 0);
    }
}

Xls::CompoundEntry stream(const char16_t *name, std::vector<uint8_t> data)
{
    Xls::CompoundEntry entry;
    entry.name = name;
    // Compound files mark a stream with object type 2 and a storage with type 1.
    entry.type = 2;
    entry.data = std::move(data);
    return entry;
}

Xls::CompoundEntry storage(const char16_t *name, std::vector<Xls::CompoundEntry> children)
{
    Xls::CompoundEntry entry;
    entry.name = name;
    entry.type = 1;
    entry.children = std::move(children);
    return entry;
}

// The "\x06DataSpaces" storage: the package stream goes through the one strong-encryption transform.
Xls::CompoundEntry dataSpaces()
{
    std::vector<uint8_t> version;
    putText(version, "Microsoft.Container.DataSpaces");
    putVersions(version);

    // The entry is built apart because its length precedes it in the map, and that length counts
    // its own four bytes. Here the entry takes 8 + 36 + 56 = 100 bytes, so 104 is written.
    std::vector<uint8_t> entry;
    Xls::putU32(entry, 1); // one reference component
    Xls::putU32(entry, 0); // a stream
    putText(entry, "EncryptedPackage");
    // The names form a chain: this one must match the stream under DataSpaceInfo, whose content
    // names the storage under TransformInfo.
    putText(entry, "StrongEncryptionDataSpace");
    std::vector<uint8_t> map;
    Xls::putU32(map, 8); // header length
    Xls::putU32(map, 1); // one entry
    Xls::putU32(map, uint32_t(entry.size() + 4));
    map.insert(map.end(), entry.cbegin(), entry.cend());

    std::vector<uint8_t> definition;
    Xls::putU32(definition, 8);
    Xls::putU32(definition, 1);
    putText(definition, "StrongEncryptionTransform");

    std::vector<uint8_t> primary;
    std::vector<uint8_t> identity;
    Xls::putU32(identity, 1); // transform type
    putText(identity, "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
    // The length covers itself, the type and the identifier: 4 + 4 + (4 + 76) = 88.
    Xls::putU32(primary, uint32_t(identity.size() + 4)); // the header's length before the transform name
    primary.insert(primary.end(), identity.cbegin(), identity.cend());
    putText(primary, "Microsoft.Container.EncryptionTransform");
    putVersions(primary);
    Xls::putU32(primary, 0); // no encryption name
    Xls::putU32(primary, 0); // block size
    Xls::putU32(primary, 0); // cipher mode
    Xls::putU32(primary, 4); // reserved

    // The literal is split after \x06 because D is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    return storage(u"\x06" u"DataSpaces",
                   {stream(u"Version", std::move(version)), stream(u"DataSpaceMap", std::move(map)),
                    storage(u"DataSpaceInfo", {stream(u"StrongEncryptionDataSpace", std::move(definition))}),
                    storage(u"TransformInfo",
                            {storage(u"StrongEncryptionTransform", {stream(u"\x06" u"Primary", std::move(primary))})})});
}

} // namespace

// Only the names of the root streams are looked at, so true does not promise that the descriptor
// is readable or supported; decryptFile finds that out.
bool isEncryptedPackage(const QByteArray &file)
{
    const Xls::CompoundFile compound(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()));
    if (compound.status() != Xls::CompoundFile::Status::Ok)
        return false;
    bool info = false, package = false;
    for (const std::string &name : compound.rootStreamNames()) {
        info = info || QByteArray::fromStdString(name).compare("EncryptionInfo", Qt::CaseInsensitive) == 0;
        package = package || QByteArray::fromStdString(name).compare("EncryptedPackage", Qt::CaseInsensitive) == 0;
    }
    return info && package;
}

// The output is cleared before the input is read, so package must not point to the same array as
// file. A file without both streams is NotEncrypted, while an unknown descriptor is Unsupported.
OpenResult decryptFile(const QByteArray &file, const QString &password, QByteArray *package)
{
    package->clear();
    const Xls::CompoundFile compound(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()));
    if (compound.status() != Xls::CompoundFile::Status::Ok)
        return OpenResult::NotEncrypted;
    Xls::StreamBytes info, encrypted;
    if (compound.readRootStream("EncryptionInfo", info) != Xls::CompoundFile::Status::Ok
        || compound.readRootStream("EncryptedPackage", encrypted) != Xls::CompoundFile::Status::Ok)
        return OpenResult::NotEncrypted;
    AgileDescriptor agile;
    StandardDescriptor standard;
    const QByteArray packageStream = toQByteArray(encrypted);
    switch (readDescriptor(toQByteArray(info), &agile, &standard)) {
    case DescriptorKind::Agile: return openAgile(agile, packageStream, password, package);
    case DescriptorKind::Standard: return openStandard(standard, packageStream, password, package);
    default: return OpenResult::Unsupported;
    }
}

// The counterpart of openAgile: a random secret key encrypts the package, and keys derived from
// the password encrypt the verifier and that secret key. On failure false is returned and the
// output stays empty. The output must not be the same array as the input, as it is cleared first.
bool encryptFile(const QByteArray &package, const QString &password, QByteArray *file)
{
    file->clear();
    AgileDescriptor d;
    d.hashName = d.passwordHashName = QStringLiteral("SHA512");
    d.keyBits = d.passwordKeyBits = writtenKeyBits;
    d.blockSize = d.passwordBlockSize = aesBlock;
    d.spinCount = writtenSpinCount;
    d.keySalt = randomBytes(writtenSaltSize);
    d.passwordSalt = randomBytes(writtenSaltSize);
    const QByteArray secretKey = randomBytes(writtenKeyBits / 8);
    // It is as long as the password salt because openAgile cuts the decrypted input to the salt's
    // size before hashing it.
    const QByteArray verifierInput = randomBytes(writtenSaltSize);
    // As long as the hash, 64 bytes for SHA-512, which is the length openAgile demands. That is
    // four whole AES blocks, so nothing needs padding.
    const QByteArray hmacKey = randomBytes(hashSize(sha512()));
    if (d.keySalt.isEmpty() || d.passwordSalt.isEmpty() || secretKey.isEmpty() || verifierInput.isEmpty()
        || hmacKey.isEmpty())
        return false;

    const QByteArray iterated = iteratedPasswordHash(sha512(), d.passwordSalt, password, d.spinCount);
    // The salt serves as the IV as it stands, because writtenSaltSize equals the AES block size.
    // Changing one without the other would call for the fitting that openAgile does.
    const auto encrypt = [&](const QByteArray &blockKey, const QByteArray &data) {
        return aesCbc(true, agileKey(sha512(), iterated, blockKey, writtenKeyBits / 8), d.passwordSalt, data);
    };
    d.encryptedVerifierHashInput = encrypt(blockVerifierInput, verifierInput);
    d.encryptedVerifierHashValue = encrypt(blockVerifierValue, digest(sha512(), verifierInput));
    d.encryptedKeyValue = encrypt(blockKeyValue, secretKey);

    // The package has to be encrypted before the HMAC below, which is taken over this finished
    // stream.
    const QByteArray packageStream = encryptAgilePackage(sha512(), secretKey, d.keySalt, aesBlock, package);
    d.encryptedHmacKey = aesCbc(true, secretKey, integrityIv(sha512(), d.keySalt, blockHmacKey, aesBlock), hmacKey);
    d.encryptedHmacValue = aesCbc(true, secretKey, integrityIv(sha512(), d.keySalt, blockHmacValue, aesBlock),
                                  hmac(sha512(), hmacKey, packageStream));
    // The steps above are not checked one by one; an empty array from any of them marks a failure
    // and is caught here, before anything is written.
    if (iterated.isEmpty() || d.encryptedVerifierHashInput.isEmpty() || d.encryptedVerifierHashValue.isEmpty()
        || d.encryptedKeyValue.isEmpty() || packageStream.isEmpty() || d.encryptedHmacKey.isEmpty()
        || d.encryptedHmacValue.isEmpty())
        return false;

    const std::vector<uint8_t> infoBytes = toVector(writeAgileDescriptor(d));
    const std::vector<uint8_t> packageBytes = toVector(packageStream);
    const Xls::CompoundEntry spaces = dataSpaces();
    Xls::CompoundFileWriter writer;
    writer.addEntry(spaces);
    writer.addStream("EncryptionInfo", infoBytes);
    writer.addStream("EncryptedPackage", packageBytes);
    const std::vector<uint8_t> built = writer.build();
    *file = QByteArray(reinterpret_cast<const char *>(built.data()), int(built.size()));
    return !file->isEmpty();
}

} // namespace Crypto
} // namespace Office
