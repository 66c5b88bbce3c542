/*
 * Two ways of handling a file share these steps. A file held in memory goes through read,
 * removeEmptyRows and write; a streamed copy is checked by readableAndNotEmpty, set up by
 * copySettings and reported by reportRows and reportEmptyRows. The reading and checking steps
 * speak through the worker's signals and return false when the file is to be skipped, while write
 * only hands back its result and error text.
 */
#include "workers/CsvSteps.h"

#include "workers/Worker.h"

#include <csvreader.h>

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cmath>

namespace CsvSteps {

bool read(Worker &worker, const QString &path, const QString &name, const CsvSet &set, Csv::VariantData &data)
{
    emit worker.workerShowLog(QStringLiteral("\n开始读取：%1").arg(name));
    data.clear();
    Csv::ReadReport report;
    if (!Csv::Reader::readToData(path, data, set.readSeparator, QStringLiteral("\""),
                                 QTextCodec::codecForName(set.readCodec.toLocal8Bit()), &report)) {
        emit worker.workerWarning(QStringLiteral("【%1】读取失败，已跳过该文件").arg(name));
        return false;
    }
    // Comes before the row check, so a change of codec is logged even for a file that then turns
    // out to hold no rows.
    reportCodec(worker, name, set, report);
    if (data.rowCount() == 0) {
        emit worker.workerWarning(QStringLiteral("【%1】文件为空，已跳过该文件").arg(name));
        return false;
    }
    return true;
}

void reportCodec(Worker &worker, const QString &name, const CsvSet &set, const Csv::ReadReport &report)
{
    if (report.fellBack)
        emit worker.workerShowLog(QStringLiteral("【%1】不是%2编码，已按%3编码读取")
                                      .arg(name, set.readCodec, QString::fromLatin1(report.codecName)));
}

bool reportRows(Worker &worker, const QString &name, const CsvSet &set, const Csv::CopyReport &report)
{
    reportCodec(worker, name, set, report.read);
    if (report.rows == 0) {
        emit worker.workerWarning(QStringLiteral("【%1】文件为空，已跳过该文件").arg(name));
        return false;
    }
    emit worker.workerShowLog(QStringLiteral("【%1】总行数：%2").arg(name, QString::number(report.rows)));
    return true;
}

bool readableAndNotEmpty(Worker &worker, const QString &path, const QString &name)
{
    QFile file(path);
    // isFile turns away folders, and the open is a real attempt instead of a look at the
    // permissions; `file` closes itself on return.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        emit worker.workerWarning(QStringLiteral("【%1】读取失败，已跳过该文件").arg(name));
        return false;
    }
    if (file.size() == 0) {
        emit worker.workerWarning(QStringLiteral("【%1】文件为空，已跳过该文件").arg(name));
        return false;
    }
    return true;
}

Csv::CopySettings copySettings(const CsvSet &set)
{
    Csv::CopySettings settings;
    settings.readSeparator = set.readSeparator;
    settings.readCodec = QTextCodec::codecForName(set.readCodec.toLocal8Bit());
    settings.writeSeparator = set.writeSeparator;
    settings.writeCodec = QTextCodec::codecForName(set.writeCodec.toLocal8Bit());
    settings.skipEmptyRows = set.skipEmpty;
    return settings;
}

bool removeEmptyRows(Worker &worker, const QString &name, Csv::VariantData &data)
{
    // One pass over the row list; the texts are not copied.
    const int removed = data.removeEmptyRows();
    return reportEmptyRows(worker, name, removed, data.rowCount());
}


bool reportEmptyRows(Worker &worker, const QString &name, int removed, int remaining)
{
    // With nothing removed there is no log line, and the answer is true even if `remaining` is 0:
    // files without rows are the concern of read and reportRows.
    if (removed == 0)
        return true;
    emit worker.workerShowLog(
        QStringLiteral("【%1】清除空行：%2，剩余行数：%3").arg(name, QString::number(removed), QString::number(remaining)));
    if (remaining > 0)
        return true;
    emit worker.workerWarning(QStringLiteral("【%1】文件跳过空行后，内容为空，已跳过该文件").arg(name));
    return false;
}

bool write(const QString &path, const Csv::VariantData &data, const CsvSet &set, Csv::Writer::WriteMode mode,
           QString *error)
{
    return Csv::Writer::write(path, data, set.writeSeparator, QString(), mode, {}, {},
                              QTextCodec::codecForName(set.writeCodec.toLocal8Bit()), false, error);
}

int progressOf(int done, int total)
{
    // The 100.0 keeps the division fractional and the product out of int. Rounding up shows 1 of
    // 300 as 1, and 299 of 300 already as 100. A total of 0 counts as finished and is never
    // divided by.
    return total > 0 ? int(std::ceil(done * 100.0 / total)) : 100;
}

} // namespace CsvSteps
