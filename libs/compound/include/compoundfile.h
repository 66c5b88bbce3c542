#pragma once
// OLE2 compound file: the container an xls workbook lives in. We only need to pull one stream out of the root
// storage, so this reads the header, the FAT (through the DIFAT), the directory and the mini stream, and checks
// every sector number and chain on the way: a hostile file must not make us loop or allocate without bound.
#include <cstdint>
#include <string>
#include <vector>

namespace Xls {

// A storage or stream of a compound file with what its directory entry says of it, kept to write the file again.
struct CompoundEntry {
    std::u16string name;
    uint8_t type = 2; // 1 storage, 2 stream, 5 the root storage
    uint8_t classId[16] = {};
    uint32_t stateBits = 0;
    uint8_t times[16] = {}; // creation and modification
    std::vector<uint8_t> data;            // a stream's bytes
    // A stream's bytes left in the file read (CompoundFile::readTree's `inPlace`): `data` is then empty.
    const uint8_t *place = nullptr;
    size_t placeSize = 0;
    std::vector<CompoundEntry> children;  // a storage's entries
};

// The order of entries in a storage: shorter names first, then by upper-case characters.
bool directoryNameLess(const std::u16string &a, const std::u16string &b);

// The bytes of one stream: in place in the file when its sectors follow each other there, else gathered once.
struct StreamBytes {
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::vector<uint8_t> gathered; // data points here when the stream had to be gathered

    StreamBytes() = default;
    StreamBytes(const StreamBytes &) = delete;
    StreamBytes &operator=(const StreamBytes &) = delete;
};

class CompoundFile {
public:
    enum class Status { Ok, NotCompoundFile, Corrupt, StreamNotFound, OutOfMemory };

    // Reads the container of the whole file at `file`, which must stay in place while this object and the streams
    // it hands out in place are used.
    CompoundFile(const uint8_t *file, size_t size);
    Status status() const { return m_status; }

    // Names of the streams directly in the root storage.
    std::vector<std::string> rootStreamNames() const;
    // Reads the stream of that name (ASCII, compared ignoring case) from the root storage, leaving the bytes in the
    // file when they lie there in one piece and gathering them otherwise.
    Status readRootStream(const std::string &name, StreamBytes &out) const;
    // The whole tree under the root (the root included), every stream read; entries that are neither storages nor
    // streams are left out. A stream of the root storage whose name `inPlace` gives and whose sectors follow each
    // other in the file is left there (CompoundEntry::place).
    Status readTree(CompoundEntry &root, bool (*inPlace)(const std::u16string &name) = nullptr) const;

private:
    struct DirectoryEntry {
        std::string name; // ASCII letters kept, anything else as '?'
        std::u16string rawName;
        uint8_t type = 0;
        const uint8_t *raw = nullptr; // the entry's 128 bytes, in `m_directoryBytes`
        uint32_t left = 0, right = 0, child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    Status load();
    const uint8_t *sector(uint32_t index) const;
    const DirectoryEntry *rootStream(const std::string &name) const;
    bool contiguous(uint32_t start, uint64_t size) const;
    Status readChain(const std::vector<uint32_t> &table, uint32_t start, uint64_t size, bool mini,
                     std::vector<uint8_t> &out) const;
    std::vector<uint32_t> rootChildren() const { return children(0); }
    std::vector<uint32_t> children(uint32_t storage) const;
    Status readEntry(uint32_t index, CompoundEntry &out, std::vector<bool> &seen, int depth,
                     bool (*inPlace)(const std::u16string &name)) const;

    const uint8_t *m_file;
    size_t m_size;
    std::vector<uint8_t> m_tail; // a last sector the file cuts short, padded with zeros
    Status m_status = Status::Ok;
    uint32_t m_sectorShift = 9;
    uint32_t m_miniSectorShift = 6;
    uint32_t m_miniCutoff = 4096;
    uint32_t m_sectorCount = 0; // sectors present in the file after the header
    bool m_version4 = false;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<DirectoryEntry> m_directory;
    std::vector<uint8_t> m_directoryBytes;
    std::vector<uint8_t> m_miniStream;
};

} // namespace Xls
