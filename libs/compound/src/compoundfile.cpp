/*
 * Reads a compound file held in memory and hands out its streams. The constructor runs load(),
 * which builds the FAT and uses it to collect the directory, the mini FAT and the mini stream; the
 * public readers give no data unless that ended with Ok. They find entries through children() and
 * take the bytes either as a pointer into the file, when contiguous() allows it, or as a copy made
 * by readChain(). Streams below the cutoff are read from the mini stream through the mini FAT.
 */
#include "compoundfile.h"

#include "littleendian.h"

#include <algorithm>
#include <new>

namespace Xls {

namespace {
// Numbers from here up are not sectors. load() caps the sector count at this value, so checks
// against that count also turn the markers away.
constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint8_t StreamEntry = 2;
constexpr uint8_t RootEntry = 5;
constexpr uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Folds A to Z only. Directory names carry '?' for each unit outside ASCII, so such a name matches
// only a search text with '?' in those places.
bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

// Length decides first: "Zoo" comes before "Book" because 3 < 4. Names that differ only in the
// case of a to z rank as equal, so neither is less.
bool directoryNameLess(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i] >= 'a' && a[i] <= 'z' ? char16_t(a[i] - 32) : a[i];
        const char16_t y = b[i] >= 'a' && b[i] <= 'z' ? char16_t(b[i] - 32) : b[i];
        if (x != y)
            return x < y;
    }
    return false;
}

CompoundFile::CompoundFile(const uint8_t *file, size_t size) : m_file(file), m_size(size)
{
    try {
        m_status = load();
    } catch (const std::bad_alloc &) {
        m_status = Status::OutOfMemory;
    }
}

const uint8_t *CompoundFile::sector(uint32_t index) const
{
    // The header fills one whole sector, so with 512-byte sectors sector 3 starts at 2048. The
    // index is not checked here; callers compare it with m_sectorCount first.
    const size_t offset = (size_t(index) + 1) << m_sectorShift;
    // Callers read a full sector, which for a cut-short last one would run past the file buffer,
    // so they get the padded copy.
    if (!m_tail.empty() && index + 1 == m_sectorCount)
        return m_tail.data();
    return m_file + offset;
}

CompoundFile::Status CompoundFile::load()
{
    // 512 bytes cover each header field read below: the 109 four-byte entries from 0x4C end
    // exactly there.
    if (m_size < 512 || !std::equal(Signature, Signature + 8, m_file))
        return Status::NotCompoundFile;
    m_sectorShift = readU16(m_file + 0x1E);
    m_miniSectorShift = readU16(m_file + 0x20);
    if ((m_sectorShift != 9 && m_sectorShift != 12) || m_miniSectorShift < 2 || m_miniSectorShift > m_sectorShift)
        return Status::NotCompoundFile;
    m_version4 = m_sectorShift == 12;
    const size_t sectorSize = size_t(1) << m_sectorShift;
    if (m_size <= sectorSize)
        return Status::Corrupt;
    // A last sector cut short by the writer reads as if padded with zeros.
    const size_t body = m_size - sectorSize;
    // Rounds up so that a partial sector counts: 1300 bytes with 512-byte sectors leave 788 after
    // the header, giving 2 sectors, the last one at 1024 with 276 real bytes.
    m_sectorCount = uint32_t(std::min<size_t>((body + sectorSize - 1) >> m_sectorShift, MaxRegularSector));
    const size_t lastStart = size_t(m_sectorCount) << m_sectorShift; // the last sector's offset in the file
    if (lastStart + sectorSize > m_size) {
        m_tail.assign(sectorSize, 0);
        std::copy(m_file + lastStart, m_file + m_size, m_tail.begin());
    }
    const uint8_t *header = m_file;

    const uint32_t fatSectorCount = readU32(header + 0x2C);
    const uint32_t firstDirectorySector = readU32(header + 0x30);
    m_miniCutoff = readU32(header + 0x38);
    const uint32_t firstMiniFatSector = readU32(header + 0x3C);
    const uint32_t miniFatSectorCount = readU32(header + 0x40);
    uint32_t difatSector = readU32(header + 0x44);
    const uint32_t difatSectorCount = readU32(header + 0x48);
    // Keeps the FAT allocations below in proportion to the file, whatever count the header claims.
    if (fatSectorCount == 0 || fatSectorCount > m_sectorCount)
        return Status::Corrupt;

    // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(fatSectorCount);
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatSectorCount; ++i)
        fatSectors.push_back(readU32(header + 0x4C + 4 * i));
    const uint32_t entriesPerSector = uint32_t(sectorSize / 4);
    // The last slot of a DIFAT sector names the next one. With 512-byte sectors, 300 FAT sectors
    // come as 109 from the header, 127 from the first DIFAT sector and 64 from the second. The
    // limits on `n` stop a chain that circles back.
    for (uint32_t n = 0; fatSectors.size() < fatSectorCount; ++n) {
        if (n >= difatSectorCount || n >= m_sectorCount || difatSector >= m_sectorCount)
            return Status::Corrupt;
        const uint8_t *difat = sector(difatSector);
        for (uint32_t i = 0; i + 1 < entriesPerSector && fatSectors.size() < fatSectorCount; ++i)
            fatSectors.push_back(readU32(difat + 4 * i));
        difatSector = readU32(difat + 4 * (entriesPerSector - 1));
    }
    m_fat.resize(size_t(fatSectorCount) * entriesPerSector);
    for (size_t i = 0; i < fatSectors.size(); ++i) {
        if (fatSectors[i] >= m_sectorCount)
            return Status::Corrupt;
        const uint8_t *source = sector(fatSectors[i]);
        for (uint32_t k = 0; k < entriesPerSector; ++k)
            m_fat[i * entriesPerSector + k] = readU32(source + 4 * k);
    }

    std::vector<uint8_t> &directory = m_directoryBytes;
    // The directory's chain is followed to its end, as no length is given for it here; m_fat must
    // be complete by now.
    if (Status s = readChain(m_fat, firstDirectorySector, UINT64_MAX, false, directory); s != Status::Ok)
        return s;
    const size_t entryCount = directory.size() / 128;
    m_directory.resize(entryCount);
    for (size_t i = 0; i < entryCount; ++i) {
        // The entries keep pointers into m_directoryBytes, so that buffer must not be refilled or
        // resized after this loop.
        const uint8_t *raw = directory.data() + 128 * i;
        DirectoryEntry &entry = m_directory[i];
        // The stored length is in bytes and includes the closing zero: "Book" has 10, and the zero
        // at offset 8 ends the loop. The cap of 64 keeps the reads inside the name field.
        const unsigned nameBytes = std::min<unsigned>(readU16(raw + 0x40), 64);
        for (unsigned k = 0; k + 1 < nameBytes; k += 2) {
            const uint16_t c = readU16(raw + k);
            if (c == 0)
                break;
            entry.name.push_back(c < 0x80 ? char(c) : '?');
            entry.rawName.push_back(char16_t(c));
        }
        entry.raw = raw;
        entry.type = raw[0x42];
        entry.left = readU32(raw + 0x44);
        entry.right = readU32(raw + 0x48);
        entry.child = readU32(raw + 0x4C);
        entry.start = readU32(raw + 0x74);
        // Version 3 files may leave garbage in the high half of the size.
        entry.size = m_version4 ? readU64(raw + 0x78) : readU32(raw + 0x78);
    }
    // children(0), readTree() and the mini stream below all rely on entry 0 being the root.
    if (m_directory.empty() || m_directory[0].type != RootEntry)
        return Status::Corrupt;

    // A start outside the file does not fail the load. The mini FAT stays empty, and reading a
    // nonempty small stream later ends as Corrupt.
    if (miniFatSectorCount > 0 && firstMiniFatSector < m_sectorCount) {
        std::vector<uint8_t> miniFatBytes;
        const uint64_t miniFatSize = uint64_t(miniFatSectorCount) << m_sectorShift;
        if (Status s = readChain(m_fat, firstMiniFatSector, miniFatSize, false, miniFatBytes); s != Status::Ok)
            return s;
        m_miniFat.resize(miniFatBytes.size() / 4);
        for (size_t i = 0; i < m_miniFat.size(); ++i)
            m_miniFat[i] = readU32(miniFatBytes.data() + 4 * i);
    }
    // The root entry's start and size describe the mini stream, which itself lies in regular
    // sectors.
    const DirectoryEntry &root = m_directory[0];
    if (root.size > 0 && root.start < m_sectorCount) {
        if (Status s = readChain(m_fat, root.start, root.size, false, m_miniStream); s != Status::Ok)
            return s;
    }
    return Status::Ok;
}

// Follows a chain of `table` from `start` and collects `size` bytes (the whole chain for UINT64_MAX). A chain
// visits each sector once at most, so a loop ends as damage, and no more memory is taken than the file holds.
CompoundFile::Status CompoundFile::readChain(const std::vector<uint32_t> &table, uint32_t start, uint64_t size,
                                             bool mini, std::vector<uint8_t> &out) const
{
    const uint32_t shift = mini ? m_miniSectorShift : m_sectorShift;
    const size_t unit = size_t(1) << shift;
    const uint64_t available = mini ? m_miniStream.size() / unit : m_sectorCount;
    // A usable number needs both a sector behind it and a table slot for its successor. The size
    // is held against this limit before reserve(), so a false size cannot demand huge memory.
    const uint64_t limit = std::min<uint64_t>(available, table.size());
    if (size != UINT64_MAX && size > (limit << shift))
        return Status::Corrupt;
    out.clear();
    if (size != UINT64_MAX)
        out.reserve(size);
    std::vector<bool> visited(size_t(limit), false);
    uint32_t current = start;
    while (current != EndOfChain) {
        // A sized read stops once it has its bytes, even if the chain goes on; with size 0 the
        // start sector is not followed.
        if (size != UINT64_MAX && out.size() >= size)
            break;
        if (current >= limit || visited[current])
            return Status::Corrupt;
        visited[current] = true;
        const uint8_t *data = mini ? m_miniStream.data() + (size_t(current) << shift) : sector(current);
        // The last sector may be partly used: 1000 bytes in 512-byte sectors are taken as 512 and
        // 488.
        const size_t take = size == UINT64_MAX ? unit : size_t(std::min<uint64_t>(unit, size - out.size()));
        out.insert(out.end(), data, data + take);
        current = table[current];
    }
    if (size != UINT64_MAX && out.size() < size)
        return Status::Corrupt;
    return Status::Ok;
}

// The entries of a storage: a tree of siblings under the storage's child. Each entry is visited once.
std::vector<uint32_t> CompoundFile::children(uint32_t storage) const
{
    std::vector<uint32_t> found;
    std::vector<bool> seen(m_directory.size(), false);
    // A stack of its own instead of recursion, so a tree degenerated into a long list cannot
    // exhaust the call stack. Links beyond the directory, the no-entry marker among them, are
    // dropped when popped. The result is in walk order, not sorted.
    std::vector<uint32_t> pending{m_directory[storage].child};
    while (!pending.empty()) {
        const uint32_t index = pending.back();
        pending.pop_back();
        if (index >= m_directory.size() || seen[index])
            continue;
        seen[index] = true;
        found.push_back(index);
        pending.push_back(m_directory[index].left);
        pending.push_back(m_directory[index].right);
    }
    return found;
}

// An empty list means either a failed load or a root without streams; status() tells them apart.
std::vector<std::string> CompoundFile::rootStreamNames() const
{
    std::vector<std::string> names;
    if (m_status != Status::Ok)
        return names;
    for (uint32_t index : rootChildren()) {
        if (m_directory[index].type == StreamEntry)
            names.push_back(m_directory[index].name);
    }
    return names;
}

const CompoundFile::DirectoryEntry *CompoundFile::rootStream(const std::string &name) const
{
    for (uint32_t index : rootChildren()) {
        const DirectoryEntry &entry = m_directory[index];
        if (entry.type == StreamEntry && equalsIgnoringCase(entry.name, name))
            return &entry;
    }
    return nullptr;
}

// The chain from `start` runs through consecutive sectors that hold `size` bytes, all within the file.
bool CompoundFile::contiguous(uint32_t start, uint64_t size) const
{
    const uint64_t sectors = (size + (uint64_t(1) << m_sectorShift) - 1) >> m_sectorShift;
    if (size == 0 || start >= m_sectorCount || sectors > m_sectorCount - start
        || ((uint64_t(start) + 1) << m_sectorShift) + size > m_size)
        return false;
    uint32_t current = start;
    // Checks the links between the needed sectors, not the one after the last: for 3 sectors from
    // 5, slot 5 must hold 6 and slot 6 must hold 7.
    for (uint64_t i = 1; i < sectors; ++i, ++current) {
        if (current >= m_fat.size() || m_fat[current] != current + 1)
            return false;
    }
    return true;
}

// Fills `out` from one entry and recurses into storages. `seen` spans the whole tree, unlike the
// set inside children(), so an entry hanging under two storages is caught. `depth` is 0 for the
// root and 1 for its direct entries.
CompoundFile::Status CompoundFile::readEntry(uint32_t index, CompoundEntry &out, std::vector<bool> &seen,
                                             int depth, bool (*inPlace)(const std::u16string &name)) const
{
    // An entry reached twice (a directory whose trees share nodes or loop) or a tree too deep is damage.
    if (seen[index] || depth > 64)
        return Status::Corrupt;
    seen[index] = true;
    const DirectoryEntry &entry = m_directory[index];
    out.name = entry.rawName;
    out.type = entry.type;
    std::copy(entry.raw + 0x50, entry.raw + 0x60, out.classId);
    out.stateBits = readU32(entry.raw + 0x60);
    std::copy(entry.raw + 0x64, entry.raw + 0x74, out.times);
    if (entry.type == StreamEntry) {
        if (entry.size == 0)
            return Status::Ok;
        const bool mini = entry.size < m_miniCutoff;
        // Small streams cannot stay in place: their start counts mini sectors, so the file offset
        // computed below would be wrong.
        if (depth == 1 && inPlace && !mini && inPlace(out.name) && contiguous(entry.start, entry.size)) {
            out.place = m_file + ((size_t(entry.start) + 1) << m_sectorShift);
            out.placeSize = size_t(entry.size);
            return Status::Ok;
        }
        return readChain(mini ? m_miniFat : m_fat, entry.start, entry.size, mini, out.data);
    }
    for (uint32_t child : children(index)) {
        const uint8_t type = m_directory[child].type;
        if (type != StreamEntry && type != 1)
            continue;
        out.children.emplace_back();
        if (Status s = readEntry(child, out.children.back(), seen, depth + 1, inPlace); s != Status::Ok)
            return s;
    }
    // In directory order, whatever shape the file's tree has.
    std::sort(out.children.begin(), out.children.end(),
              [](const CompoundEntry &a, const CompoundEntry &b) { return directoryNameLess(a.name, b.name); });
    return Status::Ok;
}

CompoundFile::Status CompoundFile::readTree(CompoundEntry &root, bool (*inPlace)(const std::u16string &name)) const
{
    if (m_status != Status::Ok)
        return m_status;
    try {
        // Drops what the caller passed in. After an error the tree may be partly filled, so use it
        // only when the status is Ok.
        root = CompoundEntry();
        std::vector<bool> seen(m_directory.size(), false);
        return readEntry(0, root, seen, 0, inPlace);
    } catch (const std::bad_alloc &) {
        return Status::OutOfMemory;
    }
}

CompoundFile::Status CompoundFile::readRootStream(const std::string &name, StreamBytes &out) const
{
    if (m_status != Status::Ok)
        return m_status;
    try {
        const DirectoryEntry *entry = rootStream(name);
        if (!entry)
            return Status::StreamNotFound;
        if (entry->size >= m_miniCutoff && contiguous(entry->start, entry->size)) {
            out.gathered.clear();
            out.data = m_file + ((size_t(entry->start) + 1) << m_sectorShift);
            out.size = size_t(entry->size);
            return Status::Ok;
        }
        const bool mini = entry->size < m_miniCutoff;
        const Status status = readChain(mini ? m_miniFat : m_fat, entry->start, entry->size, mini, out.gathered);
        // Set after gathering, since filling the vector can move its bytes. When readChain()
        // reports an error, no half-read stream shows through.
        out.data = status == Status::Ok ? out.gathered.data() : nullptr;
        out.size = status == Status::Ok ? out.gathered.size() : 0;
        return status;
    } catch (const std::bad_alloc &) {
        return Status::OutOfMemory;
    }
}

} // namespace Xls
