#pragma once
// Writes an OLE2 compound file whose root storage holds the streams and storages given: 512-byte sectors, the FAT
// (with DIFAT sectors once the header's 109 FAT entries are not enough), the directory, and a mini stream for
// streams under 4096 bytes. It knows nothing of what the streams hold.
#include "compoundfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Xls {

class CompoundFileWriter {
public:
    // A run of bytes the writer does not own.
    struct Piece {
        const uint8_t *data;
        size_t size;
    };
    // `name` is ASCII, at most 31 characters; the bytes are not copied, so they must outlive build().
    void addStream(const std::string &name, const std::vector<uint8_t> &data);
    // The same, the stream's bytes being the pieces one after another.
    void addStream(const std::string &name, std::vector<Piece> pieces);
    // A storage or stream read from another file (CompoundFile::readTree), written with its class id, state,
    // times and every entry under it; it must outlive build().
    void addEntry(const CompoundEntry &entry);
    // The root entry's class id, state and times.
    void setRoot(const CompoundEntry &root) { m_root = &root; }
    // The whole file.
    std::vector<uint8_t> build() const;
    // The whole file as pieces in order, the streams' bytes not copied: `own` receives the sectors the container
    // makes itself (header, mini stream, mini FAT, directory, FAT, DIFAT); the pieces point into it, into the
    // streams given and at zeros.
    std::vector<Piece> layout(std::vector<uint8_t> &own) const;

private:
    struct Stream {
        std::string name;
        std::vector<Piece> pieces;
    };
    std::vector<Stream> m_streams;
    std::vector<const CompoundEntry *> m_entries;
    const CompoundEntry *m_root = nullptr;
};

} // namespace Xls
