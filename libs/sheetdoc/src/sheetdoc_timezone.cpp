// Local date-times (every date a workbook holds is read as one) are made through the C library's mktime(), which,
// while TZ is unset, looks up /etc/localtime again on every call: a file-system lookup per date read. Naming that
// same file in TZ gives the same zone, read once. This runs while the library loads, before any thread starts.
#include <cstdlib>
#include <unistd.h>

namespace {

const bool zoneNamed = [] {
    if (!std::getenv("TZ") && ::access("/etc/localtime", R_OK) == 0)
        ::setenv("TZ", ":/etc/localtime", 0);
    return true;
}();

} // namespace
