#pragma once
// OLE2 compound file: the container an xls workbook lives in. We only need to pull one stream out of the root
// storage, so this reads the header, the FAT (through the DIFAT), the directory and the mini stream, and checks
// every sector number and chain on the way: a hostile file must not make us loop or allocate without bound.
#include <cstdint>
#include <string>
#include <vector>

namespace Xls {

class CompoundFile {
public:
    enum class Status { Ok, NotCompoundFile, Corrupt, StreamNotFound, OutOfMemory };

    // Takes the whole file.
    explicit CompoundFile(std::vector<uint8_t> file);
    Status status() const { return m_status; }

    // Names of the streams directly in the root storage.
    std::vector<std::string> rootStreamNames() const;
    // Reads the stream of that name (ASCII, compared ignoring case) from the root storage.
    Status readRootStream(const std::string &name, std::vector<uint8_t> &out) const;

private:
    struct DirectoryEntry {
        std::string name; // ASCII letters kept, anything else as '?'
        uint8_t type = 0;
        uint32_t left = 0, right = 0, child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    Status load();
    const uint8_t *sector(uint32_t index) const;
    Status readChain(const std::vector<uint32_t> &table, uint32_t start, uint64_t size, bool mini,
                     std::vector<uint8_t> &out) const;
    std::vector<uint32_t> rootChildren() const;

    std::vector<uint8_t> m_file; // padded to whole sectors
    Status m_status = Status::Ok;
    uint32_t m_sectorShift = 9;
    uint32_t m_miniSectorShift = 6;
    uint32_t m_miniCutoff = 4096;
    uint32_t m_sectorCount = 0; // sectors present in the file after the header
    bool m_version4 = false;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<DirectoryEntry> m_directory;
    std::vector<uint8_t> m_miniStream;
};

} // namespace Xls
