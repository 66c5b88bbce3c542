// How fast the table model sorts a large table by two keys (text, then number), set beside the floor for the
// same job: std::stable_sort over the same keys already extracted into a plain vector. Also how much memory
// the model takes per cell.
#include "GridStore.h"
#include "ProcessHeap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Rows = 300000;
constexpr int Columns = 10;
constexpr int Repeats = 5;

// The memory the process has in use: the heap and the blocks the cells come from (mapped on their own, so
// the heap's own count leaves them out).
size_t heapInUse()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// Column 0 a customer name out of 5000 (so the second key often decides), column 1 an amount,
// column 2 the row's original position, the rest a mix of texts and numbers as sheets have them.
void fill(GridStore &model)
{
    QRandomGenerator random(2024);
    QStringList names;
    for (int i = 0; i < 5000; ++i)
        names << QStringLiteral("客户-%1").arg(random.bounded(100000), 5, 10, QLatin1Char('0'));
    model.setColumnCount(Columns);
    model.setRowCount(Rows);
    for (int r = 0; r < Rows; ++r) {
        model.item(r, 0)->value = names.at(random.bounded(names.size()));
        model.item(r, 1)->value = double(random.bounded(100000)) / 100;
        model.item(r, 2)->value = r;
        for (int c = 3; c < Columns; ++c)
            model.item(r, c)->value = c % 2 ? QVariant(names.at(random.bounded(names.size()))) : QVariant(r * 0.5);
    }
}

struct Key
{
    QString text;
    double number;
    int row;
};

bool keyLess(const Key &a, const Key &b)
{
    const int byText = a.text.compare(b.text, Qt::CaseSensitive);
    if (byText != 0)
        return byText < 0;
    return a.number < b.number - 0.00001;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program sets up its heap.
    prepareProcessHeap();
    QCoreApplication app(argc, argv);

    GridStore model;
    fill(model);

    QVector<Key> original;
    original.reserve(Rows);
    for (int r = 0; r < Rows; ++r)
        original.append({model.data(r, 0).toString(), model.data(r, 1).toDouble(), r});

    qint64 bestModel = -1;
    qint64 bestFloor = -1;
    bool sameOrder = true;
    for (int i = 0; i < Repeats; ++i) {
        model.sort(2, Qt::AscendingOrder);  // back to the original order, not timed
        QElapsedTimer timer;
        timer.start();
        model.sortByColumns({0, 1}, Qt::AscendingOrder);
        const qint64 modelTime = timer.nsecsElapsed();

        QVector<Key> keys = original;
        timer.start();
        std::stable_sort(keys.begin(), keys.end(), keyLess);
        const qint64 floorTime = timer.nsecsElapsed();

        for (int r = 0; r < Rows && sameOrder; ++r)
            sameOrder = model.data(r, 2).toInt() == keys.at(r).row;
        bestModel = bestModel < 0 ? modelTime : std::min(bestModel, modelTime);
        bestFloor = bestFloor < 0 ? floorTime : std::min(bestFloor, floorTime);
    }
    std::printf("sort of %d rows x %d columns by text, then number (best of %d):\n", Rows, Columns, Repeats);
    std::printf("  GridStore::sortByColumns        %8.1f ms\n", bestModel / 1e6);
    std::printf("  std::stable_sort over keys      %8.1f ms\n", bestFloor / 1e6);
    std::printf("  ratio                           %8.2f x (target: at most 3)\n", double(bestModel) / bestFloor);
    std::printf("  same order as the floor         %s\n", sameOrder ? "yes" : "NO");

    model.clear();
    const int cellRows = 100000;
    const size_t before = heapInUse();
    GridStore cells;
    cells.setColumnCount(Columns);
    cells.setRowCount(cellRows);
    const size_t empty = heapInUse() - before;
    for (int r = 0; r < cellRows; ++r)
        for (int c = 0; c < Columns; ++c)
            cells.item(r, c)->value = r + c * 0.25;
    const size_t numbers = heapInUse() - before;
    const double million = double(cellRows) * Columns;
    std::printf("memory of %.0f cells (%d rows x %d columns):\n", million, cellRows, Columns);
    std::printf("  new cells        %7.1f MiB, %5.1f bytes per cell\n", empty / 1048576.0, empty / million);
    std::printf("  holding numbers  %7.1f MiB, %5.1f bytes per cell\n", numbers / 1048576.0, numbers / million);
    return sameOrder ? 0 : 1;
}
