#pragma once
// Reads of BIFF values from byte buffers whose bounds the caller has checked.
#include "littleendian.h"

#include <cstring>

namespace Xls {

inline double readDouble(const uint8_t *p)
{
    const uint64_t bits = readU64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The number of an RK value: a 30-bit integer or the top 30 bits of a double, divided by 100 when bit 0 says so.
inline double decodeRk(uint32_t rk)
{
    double value;
    if (rk & 0x02) {
        value = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

} // namespace Xls
