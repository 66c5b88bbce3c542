#pragma once
// Little-endian reads from byte buffers whose bounds the caller has checked, and writes into a growing buffer or in
// place.
#include <cstdint>
#include <vector>

namespace Xls {

inline uint16_t readU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t readU32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t readU64(const uint8_t *p) { return uint64_t(readU32(p)) | (uint64_t(readU32(p + 4)) << 32); }

inline void putU8(std::vector<uint8_t> &out, uint8_t value) { out.push_back(value); }
inline void putU16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void putU32(std::vector<uint8_t> &out, uint32_t value)
{
    putU16(out, uint16_t(value));
    putU16(out, uint16_t(value >> 16));
}
inline void setU16(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}
inline void setU32(uint8_t *p, uint32_t value)
{
    setU16(p, uint16_t(value));
    setU16(p + 2, uint16_t(value >> 16));
}

} // namespace Xls
