#pragma once
// The worksheet functions of BIFF8 formulas by their fixed numbers, with their argument counts and the kind of
// operand (reference, value or array) each argument takes. Reader and writer share it.
#include <cstdint>
#include <string>

namespace Xls {

struct FunctionInfo {
    uint16_t index;
    const char *name;
    uint8_t minArgs;
    uint8_t maxArgs;
    char result;           // 'V' value, 'R' reference, 'A' array
    const char *arguments; // the kind of each argument; the last one repeats
    bool fixed() const { return minArgs == maxArgs; }
    char argumentKind(int position) const;
};

// The function numbered `index`; null for numbers not listed.
const FunctionInfo *functionByIndex(uint16_t index);
// The function called `name` (upper case ASCII); null for names not listed.
const FunctionInfo *functionByName(const std::string &name);

// The number of calls to functions of add-ins and macros: the name comes as the first argument.
constexpr uint16_t ExternalFunction = 255;

} // namespace Xls
