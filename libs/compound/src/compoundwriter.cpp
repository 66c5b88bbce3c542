/*
 * Lays out a new compound file from streams and entry trees. The add methods only record what they
 * are given; layout() collects a flat directory, assigns sector numbers, sizes and fills the
 * allocation tables, links each storage's entries into a tree and writes the container's own
 * sectors into `own`. Large streams come first in the file, so `own` holds just the header and
 * what follows them. build() joins the resulting pieces into one buffer.
 */
#include "compoundwriter.h"

#include "littleendian.h"

#include <algorithm>

namespace Xls {

namespace {
constexpr uint32_t SectorSize = 512;
constexpr uint32_t MiniSectorSize = 64;
// Also written to the header, where readers learn which streams are in the mini stream, so both
// uses must agree.
constexpr uint32_t MiniCutoff = 4096;
constexpr uint32_t EntriesPerSector = SectorSize / 4;
// The list starts at 0x4C in the header, which leaves (512 - 76) / 4 = 109 slots.
constexpr uint32_t HeaderFatEntries = 109;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
// The FAT marks its own sectors and the DIFAT's with these two values instead of chaining them.
constexpr uint32_t FatSector = 0xFFFFFFFD;
constexpr uint32_t DifatSector = 0xFFFFFFFC;
constexpr uint32_t NoEntry = 0xFFFFFFFF;
constexpr uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Rounds up: 1000 bytes need 2 sectors of 512, and 0 bytes need none.
uint32_t sectorsFor(uint64_t bytes, uint32_t unit) { return uint32_t((bytes + unit - 1) / unit); }

// A directory entry being laid out. Its position in `entries` is its directory index, which left,
// right and child refer to. `start` counts mini sectors for a stream under the cutoff, regular
// sectors otherwise; an empty stream keeps EndOfChain.
struct Entry {
    std::u16string name;
    uint8_t type = 2;   // 1 storage, 2 stream, 5 root
    uint8_t color = 1;  // 0 red, 1 black
    uint32_t left = NoEntry, right = NoEntry, child = NoEntry;
    uint32_t start = EndOfChain;
    uint64_t size = 0;
    std::vector<CompoundFileWriter::Piece> pieces; // a stream's bytes
    const CompoundEntry *source = nullptr; // class id, state and times
    std::vector<uint32_t> children;        // of a storage, as directory indices
};

// Links the sorted entries [first, last] into a balanced tree; nodes on an unfilled last level are red, so every
// path holds as many black nodes. Returns the subtree's root (a directory index).
uint32_t linkTree(std::vector<Entry> &entries, const std::vector<uint32_t> &sorted, int first, int last, int depth,
                  int fullLevels)
{
    if (first > last)
        return NoEntry;
    // With 5 entries and fullLevels 2, entry 2 becomes the root, 0 and 3 its children, and 1 and 4
    // land at depth 2 and turn red.
    const int middle = (first + last) / 2;
    Entry &node = entries[sorted[size_t(middle)]];
    node.color = depth >= fullLevels ? 0 : 1;
    node.left = linkTree(entries, sorted, first, middle - 1, depth + 1, fullLevels);
    entries[sorted[size_t(middle)]].right = linkTree(entries, sorted, middle + 1, last, depth + 1, fullLevels);
    return sorted[size_t(middle)];
}

// The length is in bytes and counts the closing zero: "Root Entry" gives 2 * 11 = 22. That zero is
// not written, so `raw` must already be zeroed.
void putName(uint8_t *raw, const std::u16string &name)
{
    size_t i = 0;
    for (; i < name.size() && i < 31; ++i)
        setU16(raw + 2 * i, uint16_t(name[i]));
    setU16(raw + 0x40, uint16_t(2 * (i + 1)));
}

// Appends `node` and everything under it to `entries`; returns its index.
uint32_t addTree(std::vector<Entry> &entries, const CompoundEntry &node)
{
    // Children are attached through this index, not a reference, because the recursive calls grow
    // `entries` and may move it.
    const uint32_t index = uint32_t(entries.size());
    Entry entry;
    entry.name = node.name;
    entry.type = node.type == 1 ? 1 : 2;
    entry.source = &node;
    if (entry.type == 2) {
        entry.pieces = {{node.data.data(), node.data.size()}};
        entry.size = node.data.size();
    }
    entries.push_back(std::move(entry));
    for (const CompoundEntry &child : node.children) {
        const uint32_t at = addTree(entries, child);
        entries[index].children.push_back(at);
    }
    return index;
}
} // namespace

void CompoundFileWriter::addStream(const std::string &name, const std::vector<uint8_t> &data)
{
    // Keeps the vector's current address and size, so the vector must not be resized until the
    // file is built.
    m_streams.push_back(Stream{name, {{data.data(), data.size()}}});
}

void CompoundFileWriter::addStream(const std::string &name, std::vector<Piece> pieces)
{
    m_streams.push_back(Stream{name, std::move(pieces)});
}

void CompoundFileWriter::addEntry(const CompoundEntry &entry) { m_entries.push_back(&entry); }

std::vector<uint8_t> CompoundFileWriter::build() const
{
    std::vector<uint8_t> own;
    const std::vector<Piece> pieces = layout(own);
    size_t size = 0;
    for (const Piece &piece : pieces)
        size += piece.size;
    std::vector<uint8_t> file;
    file.reserve(size);
    for (const Piece &piece : pieces)
        file.insert(file.end(), piece.data, piece.data + piece.size);
    return file;
}

std::vector<CompoundFileWriter::Piece> CompoundFileWriter::layout(std::vector<uint8_t> &own) const
{
    std::vector<Entry> entries(1);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[0].source = m_root;
    for (const Stream &stream : m_streams) {
        Entry entry;
        entry.name.assign(stream.name.begin(), stream.name.end());
        entry.pieces = stream.pieces;
        for (const Piece &piece : stream.pieces)
            entry.size += piece.size;
        entries[0].children.push_back(uint32_t(entries.size()));
        entries.push_back(std::move(entry));
    }
    for (const CompoundEntry *tree : m_entries) {
        const uint32_t at = addTree(entries, *tree);
        entries[0].children.push_back(at);
    }

    // Sectors in file order: large streams, the mini stream, the mini FAT, the directory, the FAT, the DIFAT.
    uint32_t next = 0;
    uint32_t miniNext = 0;
    // The loop that emits the pieces must visit the entries in this same order, or the large
    // streams would not lie at the sectors assigned here.
    for (size_t i = 1; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        if (entry.type != 2 || entry.size == 0)
            continue;
        if (entry.size < MiniCutoff) {
            entry.start = miniNext;
            miniNext += sectorsFor(entry.size, MiniSectorSize);
        } else {
            entry.start = next;
            next += sectorsFor(entry.size, SectorSize);
        }
    }
    // With just two streams, of 100 and 5000 bytes, the first takes 2 mini sectors and the second
    // sectors 0 to 9. The mini stream is then 128 bytes at sector 10, the mini FAT is sector 11
    // and the directory sector 12.
    const uint64_t miniStreamSize = uint64_t(miniNext) * MiniSectorSize;
    const uint32_t miniStreamStart = next;
    next += sectorsFor(miniStreamSize, SectorSize);
    const uint32_t miniFatStart = next;
    const uint32_t miniFatSectors = sectorsFor(uint64_t(miniNext) * 4, SectorSize);
    next += miniFatSectors;
    const uint32_t directoryStart = next;
    const uint32_t directorySectors = sectorsFor(uint64_t(entries.size()) * 128, SectorSize);
    next += directorySectors;

    // The FAT covers itself and the DIFAT too: grow both until they settle.
    uint32_t fatSectors = 0, difatSectors = 0;
    for (;;) {
        // With 128 sectors so far, the first pass gives 1 FAT sector, the second counts 129
        // sectors and gives 2, and the third gives 2 again and ends the loop.
        const uint32_t fat = sectorsFor(uint64_t(next) + fatSectors + difatSectors, EntriesPerSector);
        const uint32_t difat = fat > HeaderFatEntries ? sectorsFor(fat - HeaderFatEntries, EntriesPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const uint32_t fatStart = next;
    const uint32_t difatStart = fatStart + fatSectors;
    const uint32_t total = difatStart + difatSectors;

    std::vector<uint32_t> fat(size_t(fatSectors) * EntriesPerSector, FreeSector);
    std::vector<uint32_t> miniFat(size_t(miniFatSectors) * EntriesPerSector, FreeSector);
    // Start 4 and count 3 store 5, 6 and the end marker in slots 4 to 6. A count of 0 writes
    // nothing, as for an absent mini stream.
    auto chain = [](std::vector<uint32_t> &table, uint32_t start, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k)
            table[start + k] = k + 1 < count ? start + k + 1 : EndOfChain;
    };
    for (size_t i = 1; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        if (entry.type != 2 || entry.size == 0)
            continue;
        if (entry.size < MiniCutoff)
            chain(miniFat, entry.start, sectorsFor(entry.size, MiniSectorSize));
        else
            chain(fat, entry.start, sectorsFor(entry.size, SectorSize));
    }
    chain(fat, miniStreamStart, sectorsFor(miniStreamSize, SectorSize));
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, directoryStart, directorySectors);
    for (uint32_t k = 0; k < fatSectors; ++k)
        fat[fatStart + k] = FatSector;
    for (uint32_t k = 0; k < difatSectors; ++k)
        fat[difatStart + k] = DifatSector;
    // Readers find the mini stream through the root entry. Without small streams it keeps
    // EndOfChain and size 0.
    if (miniStreamSize > 0) {
        entries[0].start = miniStreamStart;
        entries[0].size = miniStreamSize;
    }

    // Each storage's entries form a tree of their own under it.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type == 2)
            continue;
        std::vector<uint32_t> sorted = entries[i].children;
        // Readers can search a sibling tree by this order, so a tree linked from unsorted names
        // would hide entries from them.
        std::sort(sorted.begin(), sorted.end(),
                  [&](uint32_t a, uint32_t b) { return directoryNameLess(entries[a].name, entries[b].name); });
        // Counts the completely filled levels: 5 entries fill 2 and leave 2 nodes over, while 7
        // fill 3 and leave no red node. An empty storage gets 0, and its child becomes NoEntry.
        int fullLevels = 0;
        while ((size_t(1) << (fullLevels + 1)) - 1 <= sorted.size())
            ++fullLevels;
        const uint32_t child = linkTree(entries, sorted, 0, int(sorted.size()) - 1, 0, fullLevels);
        entries[i].child = child;
    }

    // The header, then the sectors from the mini stream's on; the large streams' sectors before those are given
    // in place.
    own.assign((size_t(total - miniStreamStart) + 1) * SectorSize, 0);
    // Valid only from miniStreamStart on. The header is slot 0, so with the mini stream at sector
    // 10, sector 12 lies at (12 - 10 + 1) * 512 = 1536. `own` must keep its size from here on, as
    // the pieces point into it.
    auto sector = [&](uint32_t index) { return own.data() + (size_t(index - miniStreamStart) + 1) * SectorSize; };

    uint8_t *header = own.data();
    std::copy(Signature, Signature + 8, header);
    setU16(header + 0x18, 0x003E);
    setU16(header + 0x1A, 0x0003);
    setU16(header + 0x1C, 0xFFFE);
    // The sector sizes as powers of two, 2^9 = 512 and 2^6 = 64; they must match SectorSize and
    // MiniSectorSize.
    setU16(header + 0x1E, 9);
    setU16(header + 0x20, 6);
    setU32(header + 0x2C, fatSectors);
    setU32(header + 0x30, directoryStart);
    setU32(header + 0x38, MiniCutoff);
    setU32(header + 0x3C, miniFatSectors ? miniFatStart : EndOfChain);
    setU32(header + 0x40, miniFatSectors);
    setU32(header + 0x44, difatSectors ? difatStart : EndOfChain);
    setU32(header + 0x48, difatSectors);
    for (uint32_t k = 0; k < HeaderFatEntries; ++k)
        setU32(header + 0x4C + 4 * k, k < fatSectors ? fatStart + k : FreeSector);
    for (uint32_t d = 0; d < difatSectors; ++d) {
        uint8_t *raw = sector(difatStart + d);
        for (uint32_t k = 0; k + 1 < EntriesPerSector; ++k) {
            // The header lists FAT sectors 0 to 108, so the first DIFAT sector holds 109 to 235
            // and the second starts at 236.
            const uint64_t fatIndex = HeaderFatEntries + uint64_t(d) * (EntriesPerSector - 1) + k;
            setU32(raw + 4 * k, fatIndex < fatSectors ? fatStart + uint32_t(fatIndex) : FreeSector);
        }
        setU32(raw + 4 * (EntriesPerSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }

    // Static, because the returned pieces still point here after the call.
    static const uint8_t zeros[SectorSize] = {};
    std::vector<Piece> pieces{{own.data(), SectorSize}};
    for (size_t i = 1; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        if (entry.type != 2 || entry.size == 0)
            continue;
        if (entry.size < MiniCutoff) {
            // Small streams are copied, since they share sectors; the unused end of each 64-byte
            // unit stays zero.
            uint8_t *to = sector(miniStreamStart) + size_t(entry.start) * MiniSectorSize;
            for (const Piece &piece : entry.pieces)
                to = std::copy(piece.data, piece.data + piece.size, to);
        } else {
            for (const Piece &piece : entry.pieces) {
                if (piece.size > 0)
                    pieces.push_back(piece);
            }
            // Keeps the next stream on a sector boundary: 5000 bytes leave 392 in the last sector
            // and need 120 zeros.
            if (const size_t rest = size_t(entry.size % SectorSize); rest != 0)
                pieces.push_back({zeros, SectorSize - rest});
        }
    }
    // The piece holds just an address and a size, so the tables and the directory can still be
    // written into `own` below.
    pieces.push_back({own.data() + SectorSize, own.size() - SectorSize});
    // The mini stream, the FATs and the directory occupy consecutive sectors, so each is written in one piece.
    for (size_t k = 0; k < miniFat.size(); ++k)
        setU32(sector(miniFatStart) + 4 * k, miniFat[k]);
    for (size_t k = 0; k < fat.size(); ++k)
        setU32(sector(fatStart) + 4 * k, fat[k]);
    // Directory sectors are filled whole, 4 slots each: 5 entries take 2 sectors and leave 3
    // slots, zero except for their links.
    for (size_t i = 0; i < directorySectors * (SectorSize / 128); ++i) {
        uint8_t *raw = sector(directoryStart) + 128 * i;
        if (i >= entries.size()) {
            setU32(raw + 0x44, NoEntry);
            setU32(raw + 0x48, NoEntry);
            setU32(raw + 0x4C, NoEntry);
            continue;
        }
        const Entry &entry = entries[i];
        putName(raw, entry.name);
        raw[0x42] = entry.type;
        raw[0x43] = entry.color;
        setU32(raw + 0x44, entry.left);
        setU32(raw + 0x48, entry.right);
        setU32(raw + 0x4C, entry.child);
        // Streams given by name have no source, nor has the root without setRoot(); these fields
        // then stay zero.
        if (entry.source) {
            std::copy(entry.source->classId, entry.source->classId + 16, raw + 0x50);
            setU32(raw + 0x60, entry.source->stateBits);
            std::copy(entry.source->times, entry.source->times + 16, raw + 0x64);
        }
        // A storage has no bytes of its own, so 0 replaces the EndOfChain it still carries.
        setU32(raw + 0x74, entry.type == 1 ? 0 : entry.start);
        setU32(raw + 0x78, uint32_t(entry.size));
        setU32(raw + 0x7C, uint32_t(entry.size >> 32));
    }
    return pieces;
}

} // namespace Xls
