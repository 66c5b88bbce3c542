#pragma once
// Little-endian reads from byte buffers whose bounds the caller has checked.
#include <cstdint>
#include <cstring>

namespace Xls {

inline uint16_t readU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t readU32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t readU64(const uint8_t *p) { return uint64_t(readU32(p)) | (uint64_t(readU32(p + 4)) << 32); }
inline double readDouble(const uint8_t *p)
{
    const uint64_t bits = readU64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace Xls
