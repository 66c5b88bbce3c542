// The EncryptionInfo stream: the agile XML descriptor (read and written) and the binary standard one (read).
#include "crypto_p.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Office {
namespace Crypto {

namespace {

// Caps the stream at 1,048,576 bytes. readDescriptor refuses anything larger before parsing, which
// also keeps the int offsets in readStandard far from overflow.
constexpr int maxDescriptorSize = 1 << 20;

// Reads a little-endian number from its highest byte down, so the bytes 0E 66 00 00 give 0x660E.
// The cast to quint8 stops a byte of 0x80 or more from being sign-extended over the bits already
// gathered. There is no bounds check: the caller must make sure that at + 4 does not pass the end.
quint32 u32At(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

bool aesKeyBits(int bits) { return bits == 128 || bits == 192 || bits == 256; }

// Reads the attributes shared by keyData and the password's encryptedKey; false for what we cannot decrypt.
bool readCipherAttributes(const QXmlStreamAttributes &attributes, QString *hashName, int *keyBits, int *blockSize,
                          QByteArray *salt)
{
    *hashName = attributes.value(QLatin1String("hashAlgorithm")).toString();
    *keyBits = attributes.value(QLatin1String("keyBits")).toInt();
    *blockSize = attributes.value(QLatin1String("blockSize")).toInt();
    *salt = QByteArray::fromBase64(attributes.value(QLatin1String("saltValue")).toLatin1());
    // toInt gives 0 for a missing or malformed number, so an absent keyBits, blockSize or saltSize
    // fails the tests below without a check of its own.
    const int saltSize = attributes.value(QLatin1String("saltSize")).toInt();
    // The outputs are already filled when these tests run, so their values count only if the
    // result is true. A block size of 16 is the AES block, and the package code later divides by
    // it and cuts its IVs to it.
    return attributes.value(QLatin1String("cipherAlgorithm")) == QLatin1String("AES")
        && attributes.value(QLatin1String("cipherChaining")) == QLatin1String("ChainingModeCBC")
        && hashNamed(*hashName) && aesKeyBits(*keyBits) && *blockSize == 16 && !salt->isEmpty()
        && saltSize == salt->size() && salt->size() <= 65536;
}

// Walks the XML once and collects three independent parts, each with its own flag. The parts may
// come in any order, and a repeated element overwrites what the earlier one stored. What is in
// `out` is complete only when the result is Agile.
DescriptorKind readAgile(const QByteArray &xml, AgileDescriptor *out)
{
    QXmlStreamReader reader(xml);
    bool keyData = false, integrity = false, password = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) // entity definitions have no place here
            return DescriptorKind::Unknown;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // This is the local name without its prefix, so p:encryptedKey arrives as encryptedKey.
        // Other kinds of key encryptor can use the same local name, which is why that branch also
        // tests the namespace.
        const QStringRef name = reader.name();
        if (name == QLatin1String("keyData")) {
            keyData = readCipherAttributes(attributes, &out->hashName, &out->keyBits, &out->blockSize, &out->keySalt);
            if (!keyData)
                return DescriptorKind::Unknown;
        } else if (name == QLatin1String("dataIntegrity")) {
            // A missing attribute decodes to an empty array, which leaves `integrity` false and
            // makes the whole descriptor Unknown at the end.
            out->encryptedHmacKey = QByteArray::fromBase64(attributes.value(QLatin1String("encryptedHmacKey")).toLatin1());
            out->encryptedHmacValue = QByteArray::fromBase64(attributes.value(QLatin1String("encryptedHmacValue")).toLatin1());
            integrity = !out->encryptedHmacKey.isEmpty() && !out->encryptedHmacValue.isEmpty();
        } else if (name == QLatin1String("encryptedKey")
                   && reader.namespaceUri().endsWith(QLatin1String("keyEncryptor/password"))) {
            if (!readCipherAttributes(attributes, &out->passwordHashName, &out->passwordKeyBits,
                                      &out->passwordBlockSize, &out->passwordSalt))
                return DescriptorKind::Unknown;
            // toUInt returns 0 on failure, so only `ok` tells a missing or unreadable count from a
            // real 0, which is accepted. The upper limit is the one iteratedPasswordHash enforces,
            // and it bounds the work a descriptor can ask for.
            bool ok = false;
            out->spinCount = attributes.value(QLatin1String("spinCount")).toUInt(&ok);
            if (!ok || out->spinCount > maxSpinCount)
                return DescriptorKind::Unknown;
            const auto bytes = [&attributes](const char *attribute) {
                return QByteArray::fromBase64(attributes.value(QLatin1String(attribute)).toLatin1());
            };
            out->encryptedVerifierHashInput = bytes("encryptedVerifierHashInput");
            out->encryptedVerifierHashValue = bytes("encryptedVerifierHashValue");
            out->encryptedKeyValue = bytes("encryptedKeyValue");
            password = !out->encryptedVerifierHashInput.isEmpty() && !out->encryptedVerifierHashValue.isEmpty()
                && !out->encryptedKeyValue.isEmpty();
        }
    }
    return keyData && integrity && password ? DescriptorKind::Agile : DescriptorKind::Unknown;
}

// Takes the whole stream, while readAgile gets it without its first 8 bytes, so the offsets here
// count from the stream's start. `out` is filled before the last test and is meaningful only when
// the result is Standard.
DescriptorKind readStandard(const QByteArray &stream, StandardDescriptor *out)
{
    // Version, flags, header size, the header, then the verifier.
    if (stream.size() < 12)
        return DescriptorKind::Unknown;
    const quint32 headerSize = u32At(stream, 8);
    constexpr quint32 fixedHeader = 32;
    // The size test above keeps the unsigned subtraction from wrapping. The lower bound guarantees
    // that the fixed fields read below lie inside the header, and the upper bound makes the later
    // cast of headerSize to int harmless.
    if (headerSize < fixedHeader || headerSize > quint32(stream.size()) - 12)
        return DescriptorKind::Unknown;
    const int header = 12;
    // With the header at 12, the algorithm is at 20, the hash at 24 and the key bits at 28, each
    // four bytes long.
    const quint32 algorithm = u32At(stream, header + 8);
    const quint32 hashAlgorithm = u32At(stream, header + 12);
    const quint32 keyBits = u32At(stream, header + 16);
    constexpr quint32 aes128 = 0x660E, aes192 = 0x660F, aes256 = 0x6610, sha1Id = 0x8004;
    if (algorithm != aes128 && algorithm != aes192 && algorithm != aes256)
        return DescriptorKind::Unknown;
    // A hash id of 0 is accepted like SHA-1, the one hash standardKey uses. Key bits too large for
    // an int turn negative in the cast and fail aesKeyBits.
    if ((hashAlgorithm != sha1Id && hashAlgorithm != 0) || !aesKeyBits(int(keyBits)))
        return DescriptorKind::Unknown;
    // The verifier starts right after the variable-length header. A headerSize of 140 gives 152,
    // and the 72 bytes needed from there call for a stream of at least 224 bytes.
    int at = header + int(headerSize);
    // saltSize (16), salt, encryptedVerifier (16), verifierHashSize (20), encryptedVerifierHash (32).
    if (stream.size() - at < 4 + 16 + 16 + 4 + 32 || u32At(stream, at) != 16)
        return DescriptorKind::Unknown;
    out->keyBits = int(keyBits);
    // Offsets from `at` follow from the field sizes: salt at 4, verifier at 4 + 16 = 20, hash size
    // at 36, encrypted hash at 40.
    out->salt = stream.mid(at + 4, 16);
    out->encryptedVerifier = stream.mid(at + 20, 16);
    out->verifierHashSize = u32At(stream, at + 36);
    out->encryptedVerifierHash = stream.mid(at + 40, 32);
    // 20 is the length of a SHA-1 digest; its encrypted form takes 32 bytes because AES works in
    // blocks of 16.
    return out->verifierHashSize == 20 ? DescriptorKind::Standard : DescriptorKind::Unknown;
}

} // namespace

// Chooses the parser by the version at the start of the stream. Only the descriptor that belongs
// to the chosen format is written to; the other is left as the caller passed it.
DescriptorKind readDescriptor(const QByteArray &stream, AgileDescriptor *agile, StandardDescriptor *standard)
{
    if (stream.size() < 8 || stream.size() > maxDescriptorSize)
        return DescriptorKind::Unknown;
    // Both version numbers are 16-bit little-endian, so 04 00 02 00 is major 4, minor 2, and goes
    // to readStandard.
    const int major = quint8(stream.at(0)) | (quint8(stream.at(1)) << 8);
    const int minor = quint8(stream.at(2)) | (quint8(stream.at(3)) << 8);
    if (major == 4 && minor == 4)
        return readAgile(stream.mid(8), agile);
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return readStandard(stream, standard);
    return DescriptorKind::Unknown;
}

// Writes the elements and attributes readAgile looks for, behind the same 8-byte prefix. Both hash
// names in `d` must be known to hashNamed, because digest dereferences the pointer it gets.
QByteArray writeAgileDescriptor(const AgileDescriptor &d)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    const QString main = QStringLiteral("http://schemas.microsoft.com/office/2006/encryption");
    const QString passwordNs = QStringLiteral("http://schemas.microsoft.com/office/2006/keyEncryptor/password");
    // Declared before an element is open, both namespaces land on the root element, and the
    // elements below reuse them instead of repeating the declarations.
    writer.writeDefaultNamespace(main);
    writer.writeNamespace(passwordNs, QStringLiteral("p"));
    writer.writeStartElement(main, QStringLiteral("encryption"));
    // The attributes go to the element opened last, so this must be called after that element's
    // start and before the next element is written.
    const auto cipher = [&writer](const QString &hashName, int keyBits, int blockSize, const QByteArray &salt) {
        // Hashing nothing is just a way to learn the digest's length for hashSize, 64 for SHA512.
        const QByteArray hash = digest(hashNamed(hashName), QByteArray());
        writer.writeAttribute(QStringLiteral("saltSize"), QString::number(salt.size()));
        writer.writeAttribute(QStringLiteral("blockSize"), QString::number(blockSize));
        writer.writeAttribute(QStringLiteral("keyBits"), QString::number(keyBits));
        writer.writeAttribute(QStringLiteral("hashSize"), QString::number(hash.size()));
        writer.writeAttribute(QStringLiteral("cipherAlgorithm"), QStringLiteral("AES"));
        writer.writeAttribute(QStringLiteral("cipherChaining"), QStringLiteral("ChainingModeCBC"));
        writer.writeAttribute(QStringLiteral("hashAlgorithm"), hashName);
        writer.writeAttribute(QStringLiteral("saltValue"), QString::fromLatin1(salt.toBase64()));
    };
    writer.writeEmptyElement(main, QStringLiteral("keyData"));
    cipher(d.hashName, d.keyBits, d.blockSize, d.keySalt);
    writer.writeEmptyElement(main, QStringLiteral("dataIntegrity"));
    writer.writeAttribute(QStringLiteral("encryptedHmacKey"), QString::fromLatin1(d.encryptedHmacKey.toBase64()));
    writer.writeAttribute(QStringLiteral("encryptedHmacValue"), QString::fromLatin1(d.encryptedHmacValue.toBase64()));
    writer.writeStartElement(main, QStringLiteral("keyEncryptors"));
    writer.writeStartElement(main, QStringLiteral("keyEncryptor"));
    writer.writeAttribute(QStringLiteral("uri"), passwordNs);
    writer.writeEmptyElement(passwordNs, QStringLiteral("encryptedKey"));
    writer.writeAttribute(QStringLiteral("spinCount"), QString::number(d.spinCount));
    cipher(d.passwordHashName, d.passwordKeyBits, d.passwordBlockSize, d.passwordSalt);
    writer.writeAttribute(QStringLiteral("encryptedVerifierHashInput"),
                          QString::fromLatin1(d.encryptedVerifierHashInput.toBase64()));
    writer.writeAttribute(QStringLiteral("encryptedVerifierHashValue"),
                          QString::fromLatin1(d.encryptedVerifierHashValue.toBase64()));
    writer.writeAttribute(QStringLiteral("encryptedKeyValue"), QString::fromLatin1(d.encryptedKeyValue.toBase64()));
    // Also closes the three elements still open: keyEncryptor, keyEncryptors and encryption.
    writer.writeEndDocument();
    // Version 4.4, flags: agile.
    QByteArray stream("\x04\x00\x04\x00\x40\x00\x00\x00", 8);
    // The prefix was built with an explicit length of 8 because it contains zero bytes, at which a
    // plain C string would end.
    return stream + xml;
}

} // namespace Crypto
} // namespace Office
