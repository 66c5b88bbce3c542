// One step of the single-table page benchmark per process, so that each side runs fresh (run.sh drives it):
//
//   bench_pages generate OUT.xlsx SEED    a 100,000 x 10 sheet (texts, numbers, dates, some fills, fonts and
//                                         alignments), its contents varied by SEED
//   bench_pages read IN.xlsx              SheetDoc alone: open the sheet, read the value and the four style roles
//                                         of every cell and the titles
//   bench_pages load IN.xlsx              a page that has just started takes a drop of the file and loads it,
//                                         until the model holds the table
//   bench_pages write IN.xlsx OUT.xlsx    SheetDoc alone writes the cells read from IN (titles, then the values
//                                         with the body format) into OUT and saves
//   bench_pages export IN.xlsx OUT.xlsx   the page loads IN (not timed), then its "执行" exports into OUT
//   bench_pages cells FILE.xlsx           prints the digest of every cell's value, number format and boldness
//
// read and load print "WALL_MS CPU_MS DIGEST", where the digest covers the titles and the value and four style
// roles of every cell as the step holds them once it is done (taken after the timed part); write and export print
// "WALL_MS CPU_MS". CPU is user + system time of the whole process (every thread) during the timed part.
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QApplication>
#include <QBrush>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QMimeData>
#include <QUrl>
#include <QVector>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 10;

bool generate(const QString &path, int seed)
{
    Xlsx::Document doc;
    if (!doc.addSheet(QStringLiteral("数据")))
        return false;
    Xlsx::Format head;
    head.setFontBold(true);
    head.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    Xlsx::Format number;
    number.setNumberFormat(QStringLiteral("0.00"));
    Xlsx::Format date;
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    Xlsx::Format marked; // every 7th row: a fill, red bold text, centred
    marked.setPatternBackgroundColor(QColor(0xFF, 0xF2, 0xCC));
    marked.setFontColor(QColor(Qt::red));
    marked.setFontBold(true);
    marked.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    Xlsx::Format markedNumber = marked;
    markedNumber.setNumberFormat(QStringLiteral("0.00"));
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("上海浦东 %1 号").arg(seed)};
    const QDate day(2024, 1, 31);
    for (int col = 1; col <= Columns; ++col)
        doc.write(1, col, QStringLiteral("标题%1-%2").arg(col).arg(seed), head);
    for (int row = 2; row <= Rows; ++row) {
        const bool mark = (row + seed) % 7 == 0;
        for (int col = 1; col <= Columns; ++col) {
            bool written = false;
            switch (col % 3) {
            case 0:
                written = mark ? doc.write(row, col, words.at((row + col + seed) % words.size()), marked)
                               : doc.write(row, col, words.at((row + col + seed) % words.size()));
                break;
            case 1:
                written = doc.write(row, col, row * 1.5 + col + seed / 8.0, mark ? markedNumber : number);
                break;
            default:
                written = doc.write(row, col, QDateTime(day.addDays((row + seed) % 1000), QTime(0, 0)), date);
                break;
            }
            if (!written)
                return false;
        }
    }
    return doc.saveAs(path);
}

qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Wall and CPU time of a timed part.
struct Span
{
    QElapsedTimer timer;
    qint64 cpu = 0;
    void start()
    {
        cpu = cpuMs();
        timer.start();
    }
    void print(const QByteArray &tail = QByteArray())
    {
        const qint64 wall = timer.elapsed();
        std::printf("%lld %lld %s\n", wall, cpuMs() - cpu, tail.constData());
    }
};

// Every value as one exact text: its type, then numbers with all their digits.
QByteArray valueText(const QVariant &value)
{
    QString text;
    switch (value.userType()) {
    case QMetaType::Double:
        text = QString::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(Qt::ISODateWithMs);
        break;
    default:
        text = value.toString();
        break;
    }
    return QByteArray::number(value.userType()) + ':' + text.toUtf8();
}

// The digest of a table: titles, then per cell the value, fill, text colour, alignment and font.
class TableDigest
{
public:
    void title(const QString &text) { add(text.toUtf8()); }
    void cell(const QVariant &value, const QVariant &fill, const QVariant &text, const QVariant &alignment,
              const QVariant &font)
    {
        add(valueText(value));
        add(QByteArray::number(SheetDoc::colorOf(fill).rgba()));
        add(QByteArray::number(SheetDoc::colorOf(text).rgba()));
        add(QByteArray::number(alignment.toUInt()));
        add(SheetDoc::fontOf(font).toString().toUtf8());
    }
    QByteArray result() const { return m_hash.result().toHex(); }

private:
    void add(const QByteArray &bytes)
    {
        m_hash.addData(bytes);
        m_hash.addData("\x1f", 1);
    }
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
};

constexpr int styleRoles[] = {Qt::BackgroundRole, Qt::ForegroundRole, Qt::TextAlignmentRole, Qt::FontRole};

// The digest of a table of `rows` x `columns` cells whose roles `role(row, column, role)` gives, from 0.
template <typename Roles>
QByteArray digestOf(const QStringList &titles, int rows, int columns, const Roles &role)
{
    TableDigest digest;
    for (const QString &title : titles)
        digest.title(title);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col)
            digest.cell(role(row, col, Qt::DisplayRole), role(row, col, Qt::BackgroundRole),
                        role(row, col, Qt::ForegroundRole), role(row, col, Qt::TextAlignmentRole),
                        role(row, col, Qt::FontRole));
    }
    return digest.result();
}

QByteArray docDigest(const SheetDoc &doc)
{
    return digestOf(doc.headList(1), doc.m_rows - 1, doc.m_cols,
                    [&doc](int row, int col, int role) { return doc.read(row + 2, col + 1, role); });
}

QByteArray modelDigest(const GridStore &model)
{
    return digestOf(model.headList(), model.rowCount(), model.columnCount(),
                    [&model](int row, int col, int role) { return model.data(row, col, role); });
}

int bareRead(const QString &path)
{
    Span span;
    span.start();
    SheetDoc doc(path);
    if (!doc.openSheet(0))
        return 1;
    doc.headList(1);
    for (int row = 2; row <= doc.m_rows; ++row) {
        for (int col = 1; col <= doc.m_cols; ++col) {
            doc.read(row, col, Qt::DisplayRole);
            for (int role : styleRoles)
                doc.read(row, col, role);
        }
    }
    const qint64 wall = span.timer.elapsed();
    const qint64 cpu = cpuMs() - span.cpu;
    std::printf("%lld %lld %s\n", wall, cpu, docDigest(doc).constData());
    return 0;
}

// A page that has shown itself and answers its boxes by itself, naming `exportPath` when asked for a file.
ExcelBaseView *startPage(const QString &exportPath)
{
    Prompt::setHandler([exportPath](const Prompt::Request &request) {
        Prompt::Answer answer;
        if (request.kind != Prompt::Kind::SaveFile)
            std::fprintf(stderr, "prompt: %s\n", qPrintable(request.text));
        answer.button = QMessageBox::Ok;
        if (request.kind == Prompt::Kind::SaveFile)
            answer.paths = QStringList{exportPath};
        return answer;
    });
    AppInfo info;
    info.name = QStringLiteral("bench");
    auto *page = new ExcelBaseView(info);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

// Runs `act` and waits for `signal` of the page's loader, unless the page did the work without it.
template <typename Signal>
void runUntil(ExcelBaseView *page, Signal signal, const std::function<void()> &act)
{
    QEventLoop loop;
    bool done = false;
    // Queued after the page's own handler of the same signal, which runs first.
    QObject::connect(page->worker, signal, &loop, [&] { done = true; loop.quit(); }, Qt::QueuedConnection);
    act();
    if (!done && page->isTransferring())
        loop.exec();
}

void dropFile(ExcelBaseView *page, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
    // The application hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
}

int pageLoad(const QString &path)
{
    ExcelBaseView *page = startPage(QString());
    Span span;
    span.start();
    runUntil(page, &WorkerView::importFinished, [&] { dropFile(page, path); });
    const qint64 wall = span.timer.elapsed();
    const qint64 cpu = cpuMs() - span.cpu;
    std::printf("%lld %lld %s\n", wall, cpu, modelDigest(*page->model).constData());
    delete page;
    return 0;
}

int bareWrite(const QString &input, const QString &output)
{
    QStringList titles;
    QVector<QVariant> values;
    int columns = 0;
    {
        SheetDoc source(input);
        if (!source.openSheet(0))
            return 1;
        titles = source.headList(1);
        columns = source.m_cols;
        values.reserve((source.m_rows - 1) * columns);
        for (int row = 2; row <= source.m_rows; ++row) {
            for (int col = 1; col <= columns; ++col)
                values.append(source.read(row, col));
        }
    }
    Span span;
    span.start();
    SheetDoc doc(output);
    doc.openSheet(0);
    for (int col = 0; col < titles.size(); ++col)
        doc.write(1, col + 1, titles.at(col), doc.m_headFormat);
    for (int i = 0; i < values.size(); ++i)
        doc.write(i / columns + 2, i % columns + 1, values.at(i), doc.m_bodyFormat);
    if (!doc.save())
        return 1;
    span.print();
    return 0;
}

int pageExport(const QString &input, const QString &output)
{
    ExcelBaseView *page = startPage(output);
    runUntil(page, &WorkerView::importFinished, [&] { dropFile(page, input); });
    Span span;
    span.start();
    runUntil(page, &WorkerView::exportFinished, [&] { page->slotOnPushButtonExportClicked(); });
    span.print();
    delete page;
    return 0;
}

int cellDigest(const QString &path)
{
    SheetDoc doc(path);
    if (!doc.openSheet(0))
        return 1;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 1; row <= doc.m_rows; ++row) {
        for (int col = 1; col <= doc.m_cols; ++col) {
            const Xlsx::Format format = doc.getCellFormat(row, col);
            hash.addData(valueText(doc.read(row, col)) + '\x1f' + format.numberFormat().toUtf8() + '\x1f'
                         + (format.fontBold() ? '1' : '0') + '\x1e');
        }
    }
    std::printf("%d %d %s\n", doc.m_rows, doc.m_cols, hash.result().toHex().constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString step = args.value(1);
    const QString first = args.value(2);
    const QString second = args.value(3);
    if (step == QLatin1String("generate") && !first.isEmpty())
        return generate(first, second.toInt()) ? 0 : 1;
    if (step == QLatin1String("read") && !first.isEmpty())
        return bareRead(first);
    if (step == QLatin1String("load") && !first.isEmpty())
        return pageLoad(first);
    if (step == QLatin1String("write") && !second.isEmpty())
        return bareWrite(first, second);
    if (step == QLatin1String("export") && !second.isEmpty())
        return pageExport(first, second);
    if (step == QLatin1String("cells") && !first.isEmpty())
        return cellDigest(first);
    std::fprintf(stderr, "usage: bench_pages generate|read|load|write|export|cells ... (see run.sh)\n");
    return 2;
}
