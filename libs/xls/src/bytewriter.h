#pragma once
// Writes of BIFF values into a growing byte buffer.
#include "littleendian.h"

#include <cstring>

namespace Xls {

inline void putDouble(std::vector<uint8_t> &out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, uint32_t(bits));
    putU32(out, uint32_t(bits >> 32));
}

} // namespace Xls
