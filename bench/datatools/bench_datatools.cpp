// bench_datatools JOB INPUT OUTPUT: runs one of the data toolbox benchmarks on a DataToolBox page (offscreen) and
// writes its results, one line per input line, for the peer's output to be compared with. Prints the seconds the
// job took (the page built and the input read before the clock starts).
//   ids: INPUT holds ID numbers; the column goes through "校验准确性", "提取出生日期" and "提取省市县"; each output
//        line is the check text, the birth date (yyyy-MM-dd, empty when none) and the place, tab-separated.
//   values: INPUT holds a column (lines that read as numbers become numbers); "提取本列唯一值" and "提取本列重复值"
//        write OUTPUT-unique.xlsx and OUTPUT-repeated.xlsx.
//   dates: INPUT holds date texts; the column goes through "文本转日期"; each output line is the moment as
//        yyyy-MM-dd hh:mm:ss, empty when none.
//   names: INPUT holds Chinese names; the column goes through "全拼" and "简拼"; each output line is the full
//        pinyin and the initials, tab-separated.
//   readings: INPUT holds characters, one a line; each output line is the character and its readings (every record
//        of the syllable table holding it), space-separated. Not timed: run.sh compares the two sides' tables.
#include "dialogs/Prompt.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/PinyinConvert.h"

#include <GridStore.h>
#include <ProcessHeap.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls line(index, start, length) for each line of `bytes` (a last line ends with or without '\n'); returns the
// count.
template<typename Line>
int forEachLine(const QByteArray &bytes, Line &&line)
{
    int count = 0;
    const char *const last = bytes.constData() + bytes.size();
    for (const char *start = bytes.constData(); start < last; ++count) {
        const char *end = static_cast<const char *>(std::memchr(start, '\n', std::size_t(last - start)));
        if (!end)
            end = last;
        line(count, start, int(end - start));
        start = end + 1;
    }
    return count;
}

// The number of lines forEachLine goes through.
int lineCount(const QByteArray &bytes)
{
    const int ends = int(std::count(bytes.cbegin(), bytes.cend(), '\n'));
    return ends + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
}

QStringList readLines(const QString &path)
{
    // Each line decoded on its own: no copy of the whole file as one text.
    QStringList lines;
    forEachLine(readFile(path), [&lines](int, const char *start, int length) {
        lines.append(QString::fromUtf8(start, length));
    });
    return lines;
}

// Output lines gathered and written in blocks; the file is made on the first write.
class LineWriter
{
public:
    explicit LineWriter(const QString &path) : m_file(path) {}
    ~LineWriter() { flush(); }
    // Lines as text, or as UTF-8 bytes (a job writes one or the other).
    QString &text() { return m_text; }
    QByteArray &bytes() { return m_bytes; }
    // Writes what was gathered once it is long enough (or always).
    void flush(bool always = true)
    {
        if (!always && m_text.size() < (1 << 16) && m_bytes.size() < (1 << 17))
            return;
        if (!m_file.isOpen())
            m_ok = m_file.open(QIODevice::WriteOnly);
        m_ok = m_ok && m_file.write(m_text.toUtf8()) >= 0 && m_file.write(m_bytes) >= 0;
        m_text.clear();
        m_bytes.clear();
    }
    bool ok() const { return m_ok; }
    // Writes the rest and closes the file; true when every write succeeded.
    bool close()
    {
        flush();
        m_file.close();
        return m_ok && m_file.error() == QFileDevice::NoError;
    }

private:
    QFile m_file;
    QString m_text;
    QByteArray m_bytes;
    bool m_ok = false;
};

// "00" to "99": the two digits of each number below 100.
struct DigitPairs
{
    char digits[200];
    constexpr DigitPairs() : digits()
    {
        for (int i = 0; i < 100; ++i) {
            digits[2 * i] = char('0' + i / 10);
            digits[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs digitPairs;

// Writes `value` (0 to 99) as two digits at `out`; returns the place after them.
char *writeTwo(char *out, int value)
{
    std::memcpy(out, digitPairs.digits + 2 * value, 2);
    return out + 2;
}

// The fields of a date of a four-digit year as yyyy-MM-dd (10 characters) at `out`; returns the place after them.
char *writeFields(char *out, int year, int month, int day)
{
    out = writeTwo(out, year / 100);
    out = writeTwo(out, year % 100);
    *out++ = '-';
    out = writeTwo(out, month);
    *out++ = '-';
    return writeTwo(out, day);
}

// A date as yyyy-MM-dd, written digit by digit (Qt's formatter goes through the locale). The fields are taken at
// once: each of year(), month() and day() works all three out.
void appendDate(QString &out, const QDate &date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1000 || year > 9999) {
        out += date.toString(QStringLiteral("yyyy-MM-dd"));
        return;
    }
    char line[10];
    writeFields(line, year, month, day);
    out += QLatin1String(line, int(sizeof line));
}

// The longest line a moment takes (yyyy-MM-dd hh:mm:ss and the line's end).
constexpr int MomentRoom = 20;

// A valid moment as yyyy-MM-dd hh:mm:ss, written digit by digit as UTF-8 at `out` (MomentRoom bytes of room);
// returns the place after it. The date's fields come from its julian day by the Gregorian calendar's arithmetic
// (QDate::getDate goes through the calendar's general conversion), the time's from its milliseconds of the day.
// A year outside 1000 to 9999 gives null: the caller writes it through Qt's formatter.
char *writeMoment(char *out, const QDateTime &moment)
{
    const qint64 julianDay = moment.date().toJulianDay();
    const qint64 f = julianDay + 1401 + (4 * julianDay + 274277) / 146097 * 3 / 4 - 38;
    const qint64 e = 4 * f + 3;
    const qint64 h = 5 * (e % 1461 / 4) + 2;
    const int day = int(h % 153 / 5 + 1);
    const int month = int((h / 153 + 2) % 12 + 1);
    const int year = int(e / 1461 - 4716 + (14 - month) / 12);
    if (year < 1000 || year > 9999)
        return nullptr;
    const int seconds = moment.time().msecsSinceStartOfDay() / 1000;
    out = writeFields(out, year, month, day);
    *out++ = ' ';
    out = writeTwo(out, seconds / 3600);
    *out++ = ':';
    out = writeTwo(out, seconds / 60 % 60);
    *out++ = ':';
    return writeTwo(out, seconds % 60);
}

// A cell's value as the peer writes it: dates as yyyy-MM-dd (empty when invalid), other values as their text.
void appendCell(QString &out, const GridStore *model, int row, int column)
{
    const QVariant value = model->data(model->index(row, column), Qt::EditRole);
    if (value.userType() == QMetaType::QDate) {
        if (value.toDate().isValid())
            appendDate(out, value.toDate());
        return;
    }
    out += value.toString();
}

// With BENCH_PHASES set, prints a phase's name and the monotonic clock in nanoseconds to the standard error (for
// a launcher that notes the clock before it starts the process).
void phase(const char *name)
{
    static const bool on = std::getenv("BENCH_PHASES") != nullptr;
    if (!on)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "phase %s %lld\n", name, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
}

} // namespace

int main(int argc, char **argv)
{
    phase("main");
    // As the program sets up its heap.
    prepareProcessHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    phase("application");
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_datatools ids|dates|values|names|readings INPUT OUTPUT\n");
        return 2;
    }
    const QString job = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[3]);
    if (job == QLatin1String("readings")) {
        QStringList out;
        for (const QString &ch : readLines(QString::fromLocal8Bit(argv[2]))) {
            QStringList letters, syllables;
            getCharReadings(ch, letters, syllables);
            out.append(ch + QLatin1Char('\t') + syllables.join(QLatin1Char(' ')));
        }
        QFile file(outputPath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(out.join(QLatin1Char('\n')).toUtf8() + "\n");
        return 0;
    }
    int exports = 0;
    Prompt::setHandler([&](const Prompt::Request &request) {
        Prompt::Answer answer{QMessageBox::Ok, {}, {}};
        if (request.kind == Prompt::Kind::SaveFile)
            answer.paths = QStringList{outputPath + (exports++ == 0 ? QStringLiteral("-unique.xlsx")
                                                                    : QStringLiteral("-repeated.xlsx"))};
        return answer;
    });
    AppInfo info;
    info.id = 20;
    info.name = QStringLiteral("列数据处理");
    DataToolBox page(info);
    phase("page");
    const QByteArray input = readFile(QString::fromLocal8Bit(argv[2]));
    phase("read");
    GridStore *model = page.model;
    model->setColumnCount(1);
    model->setHeadList({QStringLiteral("身份证号")});
    const bool numbers = job == QLatin1String("values");
    // Filled as the page's loader fills a loaded sheet: all rows at once, then the values into the cells, each line
    // decoded straight into its cell.
    model->setRowCount(lineCount(input));
    phase("rows");
    forEachLine(input, [model, numbers](int r, const char *start, int length) {
        const QString line = QString::fromUtf8(start, length);
        bool isNumber = false;
        const double number = numbers ? line.toDouble(&isNumber) : 0.0;
        model->item(r, 0)->value = isNumber ? QVariant(number) : QVariant(line);
    });
    const int rows = model->rowCount();
    phase("fill");

    // The output, a line per row, written in blocks.
    LineWriter writer(outputPath);
    QString &out = writer.text();
    QElapsedTimer timer;
    timer.start();
    if (job == QLatin1String("ids")) {
        DataTools::checkIdCards(&page, 0, rows);
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::fprintf(stderr, "check %.3f\n", timer.elapsed() / 1000.0);
        DataTools::extractBirthDates(&page, 0, rows);
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::fprintf(stderr, "dates %.3f\n", timer.elapsed() / 1000.0);
        DataTools::extractAddresses(&page, 0, rows);
        while (page.isRunning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::fprintf(stderr, "places %.3f\n", timer.elapsed() / 1000.0);
        const double seconds = timer.elapsed() / 1000.0;
        phase("job");
        // Columns now: ID, place, birth date, check.
        for (int r = 0; r < rows; ++r) {
            appendCell(out, model, r, 3);
            out += QLatin1Char('\t');
            appendCell(out, model, r, 2);
            out += QLatin1Char('\t');
            appendCell(out, model, r, 1);
            out += QLatin1Char('\n');
            writer.flush(false);
        }
        std::printf("%.3f\n", seconds);
    } else if (job == QLatin1String("values")) {
        DataTools::exportDistinctValues(&page, 0, rows);
        DataTools::exportRepeatedValues(&page, 0, rows);
        std::printf("%.3f\n", timer.elapsed() / 1000.0);
        phase("job");
        return exports == 2 ? 0 : 1;
    } else if (job == QLatin1String("dates")) {
        DataTools::textToDate(&page, 0, rows);
        const double seconds = timer.elapsed() / 1000.0;
        phase("job");
        // The moments read from the cells themselves, as the fill wrote the texts, gathered in a block of lines.
        QByteArray &bytes = writer.bytes();
        constexpr int BlockRows = 4096;
        char block[BlockRows * MomentRoom];
        char *end = block;
        const auto spill = [&] {
            bytes.append(block, int(end - block));
            end = block;
        };
        const auto put = [&](const QDateTime &moment) {
            if (!moment.isValid())
                return;
            if (char *written = writeMoment(end, moment)) {
                end = written;
                return;
            }
            spill();
            bytes += moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        };
        for (int r = 0; r < rows; ++r) {
            // Rows lie anywhere in memory: the row eight ahead is asked for while this one is written.
            model->prefetchRow(r + 8);
            const QVariant &value = model->item(r, 1)->value;
            if (value.userType() == QMetaType::QDateTime)
                put(*static_cast<const QDateTime *>(value.constData()));
            else
                put(value.toDateTime());
            *end++ = '\n';
            if (end - block > (BlockRows - 1) * MomentRoom) {
                spill();
                writer.flush();
            }
        }
        spill();
        std::printf("%.3f\n", seconds);
    } else if (job == QLatin1String("names")) {
        DataTools::fullPinyin(&page, 0, rows);
        DataTools::pinyinInitials(&page, 0, rows);
        const double seconds = timer.elapsed() / 1000.0;
        phase("job");
        // Columns now: name, initials, full pinyin.
        for (int r = 0; r < rows; ++r) {
            appendCell(out, model, r, 2);
            out += QLatin1Char('\t');
            appendCell(out, model, r, 1);
            out += QLatin1Char('\n');
            writer.flush(false);
        }
        std::printf("%.3f\n", seconds);
    } else {
        std::fprintf(stderr, "unknown job\n");
        return 2;
    }
    // The task ends with its output closed: the process ends there, as a command-line run would, without
    // tearing the page and its table down (what closing the page costs is not part of the job).
    const int code = writer.close() ? 0 : 1;
    phase("output");
    std::fflush(stdout);
    std::_Exit(code);
}
