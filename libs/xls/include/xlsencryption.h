#pragma once
// Open passwords of Excel 97-2003 workbooks: the workbook stream encrypted with RC4 (the CryptoAPI form with a
// SHA-1 key, and the 40-bit form of Office 97 for reading), undone in memory. Nothing here keeps, logs or reports
// a password: callers pass it in and get bytes or a result back.
//
// Nothing in this header depends on Qt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Xls {

enum class DecryptResult {
    Ok,
    NotEncrypted,  // no FILEPASS record
    WrongPassword, // the verifier does not match
    Unsupported,   // XOR obfuscation, or an RC4 form we do not know
    Damaged,       // not a compound file, no workbook stream, a FILEPASS or a record that does not read
};

// `file` is a whole compound file and `password` UTF-8. Ok: `plain` is the same file with its workbook stream in
// the clear, the FILEPASS record taken out and the sheets' stream positions following; summary streams a
// CryptoAPI file keeps encrypted are left out. Files over MaxFileSize are Damaged.
DecryptResult decryptFile(const uint8_t *file, size_t size, const std::string &password, std::vector<uint8_t> &plain);

} // namespace Xls
