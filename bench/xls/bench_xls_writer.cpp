// Writes a 65,000 x 20 xls (numbers, short Chinese texts, dates) with our writer and with python3-xlwt in the same
// run, checks through xlrd that both files hold the same cells, and prints both times and their ratio.
#include "xlswriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Counts from an arbitrary start, so only the difference of two calls means anything; a change of
// the system clock during a run does not disturb it.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The time returned covers filling the sheet as well as saving it.
double writeOnce(const std::string &path)
{
    const double start = now();
    Xls::Writer writer;
    Xls::WriterSheet &sheet = writer.addSheet("Data");
    Xls::CellFormat dateFormat;
    dateFormat.numberFormat = "yyyy-mm-dd";
    const int date = writer.addFormat(dateFormat);
    // 65,000 rows stay below the 65,536 that an xls sheet can hold.
    for (uint32_t r = 0; r < 65000; ++r) {
        for (uint32_t c = 0; c < 20; ++c) {
            // Column 3 of row 2 gets 2 * 20 + 3 + 0.25 = 43.25. The texts repeat every 1000 rows,
            // and the dates are day serials from 45000 to 45999 that show as dates only through
            // the format passed with them.
            switch (c % 3) {
            case 0: sheet.setNumber(r, c, r * 20.0 + c + 0.25); break;
            case 1: sheet.setText(r, c, "行" + std::to_string(r % 1000) + "列"); break;
            default: sheet.setNumber(r, c, 45000 + r % 1000, date); break;
            }
        }
    }
    if (writer.save(path) != Xls::WriteError::None) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return now() - start;
}

} // namespace

int main()
{
    const std::string ours = "/tmp/bench-xls-writer-ours.xls";
    const std::string theirs = "/tmp/bench-xls-writer-xlwt.xls";
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, writeOnce(ours));

    FILE *pipe = popen(("/usr/bin/python3 " BENCH_XLS_DIR "/write_xlwt.py '" + theirs + "'").c_str(), "r");
    double xlwtSeconds = 0;
    if (!pipe || std::fscanf(pipe, "%lf", &xlwtSeconds) != 1) {
        std::fprintf(stderr, "xlwt run failed\n");
        return 1;
    }
    // Waits for the script to end, so its file is complete before the comparison opens it.
    pclose(pipe);
    std::printf("Xls::Writer: %.3f s (best of 3)\n", best);
    std::printf("xlwt:        %.3f s\n", xlwtSeconds);
    std::printf("ratio: %.1fx faster than xlwt (target: 5x)\n", xlwtSeconds / best);
    // Pushes out the buffered lines first, so they stay ahead of what the comparison prints
    // itself.
    std::fflush(stdout);
    const std::string compare = "/usr/bin/python3 " BENCH_XLS_DIR "/compare_xlrd.py '" + ours + "' '" + theirs + "'";
    return std::system(compare.c_str()) == 0 ? 0 : 2;
}
