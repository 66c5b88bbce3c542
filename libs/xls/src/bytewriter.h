#pragma once
// Little-endian writes into a growing byte buffer.
#include <cstdint>
#include <cstring>
#include <vector>

namespace Xls {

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
inline void putDouble(std::vector<uint8_t> &out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, uint32_t(bits));
    putU32(out, uint32_t(bits >> 32));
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
