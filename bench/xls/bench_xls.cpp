// Reads every cell of a 65,000 x 20 xls with our reader and with python3-xlrd in the same run, and prints both
// times and their ratio. Usage: bench_xls [file.xls] (default: /tmp/bench-xls-65000x20.xls, made when missing).
#include "xls.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Characters of a UTF-8 text, as Python counts them.
long long characters(const std::string &text)
{
    long long count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Seconds for one full read, and a checksum of what was read.
double readOnce(const std::string &path, long long &checksum)
{
    const double start = now();
    std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(path);
    if (!book) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    checksum = 0;
    for (int s = 0; s < book->sheetCount(); ++s) {
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(s);
        if (sheet->parse() != Xls::ParseResult::Ok) {
            std::fprintf(stderr, "cannot parse sheet %d\n", s);
            std::exit(1);
        }
        for (int r = 0; r < sheet->rowCount(); ++r) {
            for (int c = 0; c < sheet->columnCount(); ++c) {
                const Xls::Cell *cell = sheet->cell(r, c);
                if (!cell)
                    continue;
                if (cell->type == Xls::ValueType::Number)
                    checksum += 1;
                else if (cell->type == Xls::ValueType::Text)
                    checksum += characters(cell->text());
                checksum += cell->xfIndex;
            }
        }
    }
    return now() - start;
}

} // namespace

int main(int argc, char **argv)
{
    std::string path = argc > 1 ? argv[1] : "/tmp/bench-xls-65000x20.xls";
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        std::printf("writing %s with xlwt...\n", path.c_str());
        const std::string make = "/usr/bin/python3 " BENCH_XLS_DIR "/make_big.py '" + path + "'";
        if (std::system(make.c_str()) != 0)
            return 1;
    }

    long long ours = 0;
    double best = 1e9;
    for (int i = 0; i < 5; ++i)
        best = std::min(best, readOnce(path, ours));

    const std::string command = "/usr/bin/python3 " BENCH_XLS_DIR "/read_xlrd.py '" + path + "'";
    FILE *pipe = popen(command.c_str(), "r");
    double xlrdSeconds = 0;
    long long theirs = 0;
    if (!pipe || std::fscanf(pipe, "%lf %lld", &xlrdSeconds, &theirs) != 2) {
        std::fprintf(stderr, "xlrd run failed\n");
        return 1;
    }
    pclose(pipe);

    std::printf("Xls reader: %.3f s (best of 5), checksum %lld\n", best, ours);
    std::printf("xlrd:       %.3f s, checksum %lld\n", xlrdSeconds, theirs);
    std::printf("ratio: %.1fx faster than xlrd (target: 10x)\n", xlrdSeconds / best);
    return ours == theirs ? 0 : 2;
}
