// Encrypted workbook streams: RC4 re-keyed every 1024 bytes of the stream, the key of each block hashed from the
// password, its salt and the block number. RC4 is written out here: OpenSSL 3 keeps it in its legacy provider,
// which would have to be loaded process-wide for these few lines.
#include "xlsencryption.h"

#include "bytes.h"
#include "compoundwriter.h"
#include "encryption.h"
#include "records.h"
#include "writerdata.h"
#include "xls.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <new>

namespace Xls {

namespace {

namespace Id {
// Apart from BoundSheet and Eof, these are the records whose bodies cryptStream leaves in the
// clear. BoundSheet is clear only in its first four bytes, and Eof ends the scans over the
// workbook's opening records.
constexpr uint16_t Bof = 0x0809, FilePass = 0x002F, InterfaceHdr = 0x00E1, UsrExcl = 0x0194, FileLock = 0x0195;
constexpr uint16_t RrdInfo = 0x0196, RrdHead = 0x0138, BoundSheet = 0x0085, Eof = 0x000A;
} // namespace Id

constexpr uint32_t BlockSize = 1024;
constexpr uint16_t AlgorithmRc4 = 0x6801, AlgorithmSha1 = 0x8004;
constexpr uint32_t CryptoApiFlag = 0x04, DocPropsFlag = 0x08; // DocPropsFlag set: properties not encrypted
const char16_t ProviderName[] = u"Microsoft Enhanced Cryptographic Provider v1.0";

// The same object encrypts and decrypts, since callers XOR its bytes with the data. Each call to
// next() advances the state, so two uses of one key agree only if they draw the same number of
// bytes in the same order.
class Rc4 {
public:
    // The key must hold at least one byte, because its length is the divisor that repeats it over
    // the 256 steps.
    explicit Rc4(const std::vector<uint8_t> &key)
    {
        for (int k = 0; k < 256; ++k)
            m_state[k] = uint8_t(k);
        uint8_t j = 0;
        for (int k = 0; k < 256; ++k) {
            j = uint8_t(j + m_state[k] + key[size_t(k) % key.size()]);
            std::swap(m_state[k], m_state[j]);
        }
    }
    uint8_t next()
    {
        // The uint8_t casts are the modulo 256 of the cipher: 255 + 1 wraps to 0, which also keeps
        // each index inside m_state.
        m_i = uint8_t(m_i + 1);
        m_j = uint8_t(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        return m_state[uint8_t(m_state[m_i] + m_state[m_j])];
    }

private:
    uint8_t m_state[256];
    uint8_t m_i = 0, m_j = 0;
};

// The key stream byte at any position, positions asked for in rising order.
class KeyStream {
public:
    explicit KeyStream(const StreamKey &key) : m_key(key) {}
    // Position 1030 lies in block 1 at offset 6. If 1024 was the last position asked for, m_offset
    // is 1, so five bytes are drawn and dropped before the seventh is returned. A lower position
    // in the same block would get a wrong byte, since the cipher can't step back.
    uint8_t at(size_t position)
    {
        const uint32_t block = uint32_t(position / BlockSize);
        // The null test is needed for the very first call: m_block starts at 0, so block 0 would
        // otherwise look as if it were already keyed.
        if (!m_rc4 || block != m_block) {
            m_rc4 = std::make_unique<Rc4>(m_key.blockKey(block));
            m_block = block;
            m_offset = 0;
        }
        for (const size_t wanted = position % BlockSize; m_offset < wanted; ++m_offset)
            m_rc4->next();
        ++m_offset;
        return m_rc4->next();
    }

private:
    // Held by reference, so the StreamKey must outlive this object.
    const StreamKey &m_key;
    std::unique_ptr<Rc4> m_rc4;
    uint32_t m_block = 0;
    // Bytes already drawn from the current block's cipher, which is also the offset of the byte
    // that next() would give.
    size_t m_offset = 0;
};

// Returns 16 bytes for MD5 and 20 for SHA-1, or an empty vector when OpenSSL fails.
std::vector<uint8_t> digest(const EVP_MD *md, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1)
        return {};
    out.resize(size);
    return out;
}

// UTF-16 code units, low byte first and without a terminator, whatever the machine's byte order:
// "A" gives 41 00.
std::vector<uint8_t> passwordBytes(const std::u16string &password)
{
    std::vector<uint8_t> out;
    for (char16_t c : password) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

void append(std::vector<uint8_t> &out, const uint8_t *data, size_t size) { out.insert(out.end(), data, data + size); }

// The base is SHA-1 of the 16 salt bytes followed by the password, hashed once. It keeps all 20
// bytes here; blockKey cuts to keyBytes only after mixing in the block number.
StreamKey cryptoApiKey(const std::u16string &password, const uint8_t *salt, int keyBytes)
{
    std::vector<uint8_t> input(salt, salt + 16);
    const std::vector<uint8_t> bytes = passwordBytes(password);
    append(input, bytes.data(), bytes.size());
    StreamKey key;
    key.cryptoApi = true;
    key.base = digest(EVP_sha1(), input);
    key.keyBytes = keyBytes;
    return key;
}

// Five bytes of the password's MD5 and the 16 salt bytes are repeated 16 times, 336 bytes in all,
// and hashed again. Only five bytes of that result form the base, while blockKey uses the full
// 16-byte MD5 made from it.
StreamKey office97Key(const std::u16string &password, const uint8_t *salt)
{
    std::vector<uint8_t> first = digest(EVP_md5(), passwordBytes(password));
    first.resize(5);
    std::vector<uint8_t> input;
    for (int k = 0; k < 16; ++k) {
        append(input, first.data(), first.size());
        append(input, salt, 16);
    }
    StreamKey key;
    key.cryptoApi = false;
    key.base = digest(EVP_md5(), input);
    key.base.resize(5);
    return key;
}

// The verifier decrypted with the key of block 0, and its decrypted hash, compared.
bool verifies(const StreamKey &key, const uint8_t *verifier, const uint8_t *verifierHash, size_t hashSize)
{
    // One cipher runs through both fields: the verifier takes key bytes 0 to 15 and the hash those
    // from 16 on. Starting afresh for the hash would decrypt it wrongly. makeFilePass draws in the
    // same order.
    Rc4 rc4(key.blockKey(0));
    std::vector<uint8_t> plain(16), hash(hashSize);
    for (size_t k = 0; k < 16; ++k)
        plain[k] = verifier[k] ^ rc4.next();
    for (size_t k = 0; k < hashSize; ++k)
        hash[k] = verifierHash[k] ^ rc4.next();
    const std::vector<uint8_t> expected = digest(key.cryptoApi ? EVP_sha1() : EVP_md5(), plain);
    return !expected.empty() && expected.size() == hashSize && std::equal(hash.begin(), hash.end(), expected.begin());
}

// Reads FILEPASS's data into the key it gives for `password`.
DecryptResult keyOf(const RecordView &filePass, const std::u16string &password, StreamKey &key, bool &propertiesHidden)
{
    const uint8_t *d = filePass.data;
    const size_t size = filePass.size;
    propertiesHidden = false;
    if (size < 6)
        return DecryptResult::Damaged;
    if (readU16(d) != 1)
        return DecryptResult::Unsupported; // XOR obfuscation
    const uint16_t versionMajor = readU16(d + 2), versionMinor = readU16(d + 4);
    if (versionMajor == 1 && versionMinor == 1) {
        // After the six bytes of type and version come salt, verifier and verifier hash, 16 bytes
        // each, at offsets 6, 22 and 38.
        if (size < 6 + 48)
            return DecryptResult::Damaged;
        key = office97Key(password, d + 6);
        return verifies(key, d + 22, d + 38, 16) ? DecryptResult::Ok : DecryptResult::WrongPassword;
    }
    if (versionMajor < 2 || versionMajor > 4 || versionMinor != 2)
        return DecryptResult::Unsupported;
    if (size < 14)
        return DecryptResult::Damaged;
    const uint32_t headerSize = readU32(d + 10);
    constexpr size_t headerStart = 14;
    // The check for 14 bytes above keeps this subtraction from wrapping, and this test in turn
    // does so for size - verifierStart below. The 32 bytes are the header's fixed fields, ahead of
    // the provider name.
    if (headerSize < 32 || headerSize > size - headerStart)
        return DecryptResult::Damaged;
    const uint8_t *header = d + headerStart;
    const uint32_t flags = readU32(header);
    const uint32_t algorithm = readU32(header + 8), hashAlgorithm = readU32(header + 12);
    uint32_t keyBits = readU32(header + 16);
    if ((algorithm != 0 && algorithm != AlgorithmRc4) || (hashAlgorithm != 0 && hashAlgorithm != AlgorithmSha1))
        return DecryptResult::Unsupported;
    // A key size of zero stands for 40 bits, which blockKey then pads to 16 bytes.
    if (keyBits == 0)
        keyBits = 40;
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
        return DecryptResult::Unsupported;
    const size_t verifierStart = headerStart + headerSize;
    // Salt size, salt, verifier, hash size, hash.
    if (size - verifierStart < 4 + 16 + 16 + 4 + 20)
        return DecryptResult::Damaged;
    const uint8_t *verifier = d + verifierStart;
    // Counted from the salt size field, the salt is at 4, the verifier at 20, the hash size at 36
    // and the hash at 40. The sizes must be 16 and 20 for these fixed offsets to hold.
    if (readU32(verifier) != 16 || readU32(verifier + 36) != 20)
        return DecryptResult::Damaged;
    propertiesHidden = !(flags & DocPropsFlag);
    key = cryptoApiKey(password, verifier + 4, int(keyBits / 8));
    return verifies(key, verifier + 20, verifier + 40, 20) ? DecryptResult::Ok : DecryptResult::WrongPassword;
}

bool isWorkbookStream(const CompoundEntry &entry)
{
    return entry.type == 2 && (equalIgnoringCase(entry.name, u"Workbook") || equalIgnoringCase(entry.name, u"Book"));
}

bool isSummaryStream(const CompoundEntry &entry)
{
    // The second name is split into two literals because D is a hex digit: written in one piece,
    // the escape would read on past 05.
    return entry.type == 2
        && (entry.name == u"\x05SummaryInformation" || entry.name == u"\x05" u"DocumentSummaryInformation"
            || entry.name == u"encryption");
}

DecryptResult decrypt(const uint8_t *file, size_t size, const std::string &password, std::vector<uint8_t> &plain)
{
    if (size > MaxFileSize)
        return DecryptResult::Damaged;
    std::u16string units;
    if (!toUtf16(password, units))
        return DecryptResult::WrongPassword;
    const CompoundFile container(file, size);
    CompoundEntry root;
    if (container.status() != CompoundFile::Status::Ok || container.readTree(root) != CompoundFile::Status::Ok)
        return DecryptResult::Damaged;
    // "Workbook" before "Book", as the reader takes them.
    auto workbook = root.children.end();
    // A name of eight units can only be "Workbook" here, so it replaces a "Book" found earlier,
    // while a later "Book" never replaces it.
    for (auto it = root.children.begin(); it != root.children.end(); ++it) {
        if (isWorkbookStream(*it) && (workbook == root.children.end() || it->name.size() == 8))
            workbook = it;
    }
    if (workbook == root.children.end())
        return DecryptResult::Damaged;
    // A reference into root, so the decryption and the edits below change the entry's own data.
    std::vector<uint8_t> &stream = workbook->data;

    RecordWalker walker(stream.data(), stream.size(), 0);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.id != Id::Bof)
        return DecryptResult::Damaged;
    size_t filePassAt = 0;
    RecordView filePass;
    // `at` follows the walker as a byte offset: four bytes of header plus the body for each
    // record, starting just past BOF. The offset is needed later to cut FILEPASS out.
    for (size_t at = 4 + size_t(record.size);;) {
        const RecordWalker::Status status = walker.next(record);
        if (status == RecordWalker::Status::Truncated)
            return DecryptResult::Damaged;
        if (status == RecordWalker::Status::End || record.id == Id::Eof || record.id == Id::BoundSheet)
            return DecryptResult::NotEncrypted;
        if (record.id == Id::FilePass) {
            filePassAt = at;
            filePass = record;
            break;
        }
        at += 4 + size_t(record.size);
    }
    StreamKey key;
    bool propertiesHidden = false;
    if (const DecryptResult result = keyOf(filePass, units, key, propertiesHidden); result != DecryptResult::Ok)
        return result;

    // Must come before the erase, because the key stream depends on each byte's position in the
    // stream with FILEPASS still in it.
    cryptStream(key, stream);
    // FILEPASS goes: what follows it moves up, and the sheets' positions with it.
    const size_t removed = 4 + size_t(filePass.size);
    stream.erase(stream.begin() + std::ptrdiff_t(filePassAt), stream.begin() + std::ptrdiff_t(filePassAt + removed));
    RecordWalker globals(stream.data(), stream.size(), 0);
    while (globals.next(record) == RecordWalker::Status::Ok && record.id != Id::Eof) {
        if (record.id == Id::BoundSheet && record.size >= 4) {
            // The view points into `stream`, which is not const, so the position can be rewritten
            // in place.
            auto *field = const_cast<uint8_t *>(record.data);
            // With FILEPASS at 20 and a body of 54 bytes, 58 bytes are removed, and a sheet at
            // 1000 is now found at 942. The field can be read directly since cryptStream leaves it
            // in the clear.
            const uint32_t position = readU32(field);
            if (position > filePassAt)
                setU32(field, uint32_t(position - removed));
        }
    }

    CompoundFileWriter writer;
    writer.setRoot(root);
    for (const CompoundEntry &entry : root.children) {
        // Only the workbook stream is decrypted here, so property streams that are encrypted too
        // are left out rather than copied unreadable. The workbook is added below under the name
        // "Workbook", even if it was read from "Book".
        if (&entry == &*workbook || (propertiesHidden && isSummaryStream(entry)))
            continue;
        writer.addEntry(entry);
    }
    writer.addStream("Workbook", stream);
    plain = writer.build();
    return DecryptResult::Ok;
}

} // namespace

// The block number is appended to the base as four bytes, low byte first, and the two are hashed
// together. A CryptoAPI key of 128 bits is the first 16 of SHA-1's 20 bytes.
std::vector<uint8_t> StreamKey::blockKey(uint32_t block) const
{
    std::vector<uint8_t> input = base;
    for (int b = 0; b < 4; ++b)
        input.push_back(uint8_t(block >> (8 * b)));
    if (!cryptoApi)
        return digest(EVP_md5(), input);
    std::vector<uint8_t> hash = digest(EVP_sha1(), input);
    hash.resize(size_t(keyBytes));
    // A 40-bit key is used as 128 bits, the rest zeros.
    if (keyBytes == 5)
        hash.resize(16, 0);
    return hash;
}

// Fills `data` with the body of a FILEPASS record, without its four-byte header, and `key` with
// what cryptStream needs. The record has to be in the stream before cryptStream runs, since it
// shifts the position of all that follows. On failure `data` is left as it was, though `key` may
// have changed.
bool makeFilePass(const std::u16string &password, std::vector<uint8_t> &data, StreamKey &key)
{
    uint8_t salt[16], verifier[16];
    if (RAND_bytes(salt, sizeof salt) != 1 || RAND_bytes(verifier, sizeof verifier) != 1)
        return false;
    key = cryptoApiKey(password, salt, 16);
    const std::vector<uint8_t> hash = digest(EVP_sha1(), std::vector<uint8_t>(verifier, verifier + 16));
    if (key.base.empty() || hash.size() != 20)
        return false;
    std::vector<uint8_t> header;
    const uint32_t flags = CryptoApiFlag | DocPropsFlag;
    putU32(header, flags);
    putU32(header, 0);             // size extra
    putU32(header, AlgorithmRc4);
    putU32(header, AlgorithmSha1);
    putU32(header, 128);           // key bits
    putU32(header, 1);             // provider type: RSA full
    putU32(header, 0);
    putU32(header, 0);
    // The name is written as UTF-16 with a closing zero: 47 units, or 94 bytes, which with the 32
    // fixed bytes makes a header of 126 and a FILEPASS body of 200.
    for (const char16_t *c = ProviderName; *c; ++c)
        putU16(header, uint16_t(*c));
    putU16(header, 0);

    data.clear();
    putU16(data, 1); // RC4
    putU16(data, 4); // version 4.2
    putU16(data, 2);
    putU32(data, flags);
    putU32(data, uint32_t(header.size()));
    append(data, header.data(), header.size());
    putU32(data, 16);
    append(data, salt, 16);
    Rc4 rc4(key.blockKey(0));
    for (uint8_t byte : verifier)
        data.push_back(byte ^ rc4.next());
    putU32(data, 20);
    for (uint8_t byte : hash)
        data.push_back(byte ^ rc4.next());
    return true;
}

// XOR undoes itself, so this both encrypts and decrypts, in place. Record headers stay in the
// clear and are what the walk relies on. A record cut short ends the walk, leaving it and the rest
// unchanged.
void cryptStream(const StreamKey &key, std::vector<uint8_t> &stream)
{
    KeyStream keys(key);
    size_t at = 0;
    // `at` never passes the end of the stream, as each body is checked before it is stepped over,
    // so the subtraction can't wrap.
    while (stream.size() - at >= 4) {
        const uint16_t id = readU16(stream.data() + at);
        const size_t size = readU16(stream.data() + at + 2);
        const size_t body = at + 4;
        if (stream.size() - body < size)
            return;
        size_t from = body;
        switch (id) {
        case Id::Bof:
        case Id::FilePass:
        case Id::InterfaceHdr:
        case Id::UsrExcl:
        case Id::FileLock:
        case Id::RrdInfo:
        case Id::RrdHead:
            // Bytes left in the clear still use up key stream: keys are asked for by absolute
            // position, so a skipped body moves the next record's key bytes along with it.
            from = body + size;
            break;
        case Id::BoundSheet:
            // The first four bytes hold the sheet's position in the stream. For a 12-byte body at
            // 100, only bytes 104 to 111 are changed.
            from = body + std::min<size_t>(4, size);
            break;
        default:
            break;
        }
        for (size_t p = from; p < body + size; ++p)
            stream[p] ^= keys.at(p);
        at = body + size;
    }
}

DecryptResult decryptFile(const uint8_t *file, size_t size, const std::string &password, std::vector<uint8_t> &plain)
{
    // Cleared first, so that every result other than Ok leaves `plain` empty.
    plain.clear();
    try {
        return decrypt(file, size, password, plain);
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported as Damaged; other exceptions pass through to the
        // caller.
        plain.clear();
        return DecryptResult::Damaged;
    }
}

} // namespace Xls
