#pragma once
// The RC4 stream cipher of encrypted workbook streams, shared by decryptFile and the writer.
#include <cstdint>
#include <string>
#include <vector>

namespace Xls {

// What the key of each 1024-byte block is made from: the password hash and the form of the key.
struct StreamKey {
    bool cryptoApi = true;     // SHA-1 (CryptoAPI); false: MD5 (Office 97, 40 bits)
    std::vector<uint8_t> base; // H0 (CryptoAPI) or the truncated hash (Office 97)
    int keyBytes = 16;         // CryptoAPI key length: 5 (40 bits, padded to 16 with zeros) to 16
    std::vector<uint8_t> blockKey(uint32_t block) const;
};

// The data of a FILEPASS record for RC4 CryptoAPI, 128-bit, with a fresh random salt and verifier, and the key
// it gives; false when no random bytes could be had.
bool makeFilePass(const std::u16string &password, std::vector<uint8_t> &data, StreamKey &key);

// Encrypts or decrypts (the same operation) every record of `stream` from `from` on in place, each byte with the
// key stream at its position; record headers, the records the format leaves in the clear (BOF, FILEPASS,
// INTERFACEHDR, USREXCL, FILELOCK, RRDINFO, RRDHEAD) and BOUNDSHEET's stream position stay as they are. A record
// running past the end stops the walk.
void cryptStream(const StreamKey &key, std::vector<uint8_t> &stream);

} // namespace Xls
