// Carrying the pictures of an xls sheet along with blocks of its rows, as the row and area splits do: the sheet of
// argv[1] (bench/xls/make_pictured.py FILE PICTURES) opened through SheetDoc, its objects read once, then every block
// of ROWS rows (default 100) of the sheet's 65,000 handed to the carrier, counting what each takes (no target
// sheet, so the time is that of finding each block's objects). Prints the seconds of the carrying, the blocks and
// the pictures taken. Usage: bench_xls_carry FILE.xls [ROWS]
#include "SheetDoc.h"
#include "sheetdoc_objects.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xls_carry FILE.xls [ROWS]\n");
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100;
    SheetDoc source(QString::fromLocal8Bit(argv[1]));
    if (!source.openSheet(0) || rows < 1)
        return 1;
    SheetDocObjects::ObjectCarrier carrier(source);
    const auto start = std::chrono::steady_clock::now();
    int blocks = 0;
    for (int first = 1; first <= source.m_rows; first += rows, ++blocks)
        carrier.carry({}, Xlsx::CellRange(first, 1, first + rows - 1, Xlsx::MaxColumns), 1 - first, 0, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f s, %d blocks, missed %s\n", seconds, blocks, qPrintable(carrier.missed().join(',')));
    return 0;
}
