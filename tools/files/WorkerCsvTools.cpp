// The workers of the three CSV tools, over the shared read, clean and write steps.
#include "tools/files/WorkerCsvConvert.h"
#include "tools/files/WorkerCsvSplit.h"
#include "tools/files/WorkerCsvUnion.h"

#include "workers/CsvSteps.h"
#include "workers/OutputReplace.h"
#include "workers/SkippedFiles.h"
#include "workers/TaskOutputs.h"

#include <csvsplit.h>
#include <sheetdoc_replace.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using CsvSteps::progressOf;

namespace {

// Log lines handed to the page a batch at a time (a few times a second, or every few hundred lines) instead of one
// by one: a split into thousands of parts would otherwise cost a signal and a drawn log line per part, more than
// the part itself. A red line, the end of a file and the end of the task send what is gathered first.
class LogBatch
{
public:
    explicit LogBatch(Worker &worker) : m_worker(worker) { m_since.start(); }
    ~LogBatch() { send(); }
    void add(const QString &line)
    {
        m_lines.append(line);
        if (m_lines.size() >= 500 || m_since.elapsed() >= 250)
            send();
    }
    void send()
    {
        if (!m_lines.isEmpty())
            emit m_worker.workerShowLog(m_lines.join(QLatin1Char('\n')));
        m_lines.clear();
        m_since.restart();
    }

private:
    Worker &m_worker;
    QStringList m_lines;
    QElapsedTimer m_since;
};

// The path claimed for an output under the task's folder; empty, with the task ended by the error, when the folder
// cannot be made. A file of the output's name stays until the output is written whole (see `place`). The lines
// gathered in `log` go out before the error.
QString claimOutput(Worker &worker, TaskOutputs &outputs, const QString &stem, const QString &suffix,
                    LogBatch *log = nullptr)
{
    QString error;
    const QString path = outputs.claim({}, stem, suffix, &error);
    if (path.isEmpty() && log)
        log->send();
    if (path.isEmpty())
        emit worker.workerOnError(error);
    return QDir::toNativeSeparators(path);
}

// An output written by `write` under a temporary name beside `target`, which it takes only once written whole: a
// failed write, or a rename the folder refuses, leaves the old file of that name byte for byte. With `trashOld` the
// old file goes to the trash then; without, it is replaced (a file rewritten in place).
enum class Placed { Done, WriteFailed, Refused, OldFileStayed };
Placed place(const QString &target, bool trashOld, const std::function<bool(const QString &)> &write,
             QString *error)
{
    const QString written = FileReplace::temporaryPath(target);
    if (!write(written)) {
        QFile::remove(written);
        return Placed::WriteFailed;
    }
    bool oldFileStayed = false;
    if (OutputReplace::commit(written, target, trashOld, error, &oldFileStayed))
        return Placed::Done;
    return oldFileStayed ? Placed::OldFileStayed : Placed::Refused;
}

// A part of a split: the rows of `spans`, written without waiting for the disk (the task syncs once at its end).
bool writePart(const QString &path, const Csv::VariantData &data, const QVector<QPair<int, int>> &spans,
               const CsvSet &set)
{
    return Csv::Writer::writeRows(path, data, spans, set.writeSeparator,
                                  QTextCodec::codecForName(set.writeCodec.toLocal8Bit()));
}

// Makes what was written under `folder` durable: one sync of its file system.
bool syncFolder(const QString &folder, QString *reason)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::syncfs(descriptor) == 0;
    if (!synced)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    if (descriptor >= 0)
        ::close(descriptor);
    return synced;
}

QString dotSuffix(const QFileInfo &info)
{
    return info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
}

} // namespace

void WorkerCsvConvert::slotToCsvConvert(QStringList filePathList, QString directory, bool isCover, CsvSet csvset)
{
    SkippedFiles skipped(this);
    TaskOutputs outputs(directory, filePathList);
    const int n = filePathList.size();
    bool failed = false;
    QStringList rewritten;
    const Csv::CopySettings settings = CsvSteps::copySettings(csvset);
    for (int i = 0; i < n && running && !failed; ++i) {
        // The files before this one are handled, skipped ones included.
        updateProgress(progressOf(i, n));
        skipped.nextFile();
        const QFileInfo input(filePathList.at(i));
        const QString name = input.fileName();
        emit workerShowLog(QStringLiteral("\n开始读取：%1").arg(name));
        if (!CsvSteps::readableAndNotEmpty(*this, input.filePath(), name)) {
            skipped.skip(name);
            continue;
        }
        const QString target =
            isCover ? input.filePath() : claimOutput(*this, outputs, input.completeBaseName(), dotSuffix(input));
        if (target.isEmpty()) {
            failed = true;
            break;
        }
        // The rows go from the input to the output as they are read; an output without rows is not kept. The output
        // takes its name (an input rewritten in place included) only once written whole.
        Csv::CopyReport report;
        QString error;
        Csv::Copier::Result result = Csv::Copier::Copied;
        const Placed placed = place(target, !isCover, [&](const QString &written) {
            result = Csv::Copier::copy(input.filePath(), written, Csv::Writer::REWRITE, settings, &report, &error,
                                       [](const Csv::CopyReport &r) { return r.written > 0; });
            return result == Csv::Copier::Copied;
        }, &error);
        if (placed == Placed::OldFileStayed) {
            emit workerOnError(error);
            failed = true;
            break;
        }
        if (placed == Placed::Refused)
            result = Csv::Copier::WriteFailed;
        if (result == Csv::Copier::ReadFailed) {
            emit workerWarning(QStringLiteral("【%1】读取失败，已跳过该文件").arg(name));
            skipped.skip(name);
            continue;
        }
        if (!CsvSteps::reportRows(*this, name, csvset, report)) {
            skipped.skip(name);
            continue;
        }
        if (report.emptyRows > 0)
            emit workerShowLog(QStringLiteral("【%1】清除空行：%2，剩余行数：%3")
                                   .arg(name, QString::number(report.emptyRows), QString::number(report.rows - report.emptyRows)));
        if (result == Csv::Copier::Declined) {
            emit workerWarning(QStringLiteral("【%1】文件跳过空行后，内容为空，已跳过该文件").arg(name));
            skipped.skip(name);
            continue;
        }
        if (result == Csv::Copier::WriteFailed) {
            emit workerWarning(QStringLiteral("【%1】文件转换导出失败，已跳过该文件：%2").arg(name, error));
            skipped.skip(name);
            continue;
        }
        if (!isCover)
            outputs.recordCreated(target);
        else
            rewritten.append(name);
        emit workerShowLog(QStringLiteral("转换完成：%1，提取行数：%2").arg(name, QString::number(report.written)));
        updateProgress(progressOf(i + 1, n));
    }
    if (!failed && running)
        updateProgress(progressOf(n, n));
    // In place, the end names the files rewritten (those skipped are in the log) rather than a folder.
    if (!failed && isCover)
        finishTask(QString(), skipped.appendTo(QStringLiteral("已覆盖原文件%1个：\n%2").arg(rewritten.size()).arg(rewritten.join(QLatin1Char('\n')))));
    else if (!failed)
        finishTask(directory, skipped.note());
    if (!running)
        outputs.removeCreated();
}

void WorkerCsvSplit::slotToCsvSplit(QStringList filePathList, QString directory, CsvSet csvset)
{
    SkippedFiles skipped(this);
    TaskOutputs outputs(directory, filePathList);
    const int n = filePathList.size();
    const int heads = qMax(0, csvset.headRows);
    const int size = qMax(1, csvset.splitRows);
    bool failed = false;
    Csv::VariantData data;
    Csv::Splitter splitter(CsvSteps::copySettings(csvset), heads, size);
    for (int i = 0; i < n && running && !failed; ++i) {
        // The files before this one are handled, skipped ones included.
        updateProgress(progressOf(i, n));
        skipped.nextFile();
        const QFileInfo input(filePathList.at(i));
        const QString name = input.fileName();
        const QString suffix = dotSuffix(input).toLower();
        // Where the codec and separators allow, the file is read through once to count its rows and each part is
        // then copied from its bytes as it is cut; otherwise the rows are read into memory.
        const Csv::Splitter::Opened opened = splitter.open(input.filePath());
        const bool streamed = opened != Csv::Splitter::NotStreamed;
        data.clear();
        int rows = 0;
        if (streamed) {
            emit workerShowLog(QStringLiteral("\n开始读取：%1").arg(name));
            if (opened == Csv::Splitter::Unreadable) {
                emit workerWarning(QStringLiteral("【%1】读取失败，已跳过该文件").arg(name));
                skipped.skip(name);
                continue;
            }
            rows = int(splitter.rows());
            if (!CsvSteps::reportRows(*this, name, csvset, splitter.report())
                || (csvset.skipEmpty && !CsvSteps::reportEmptyRows(*this, name, int(splitter.report().emptyRows), rows))) {
                skipped.skip(name);
                continue;
            }
        } else {
            if (!CsvSteps::read(*this, input.filePath(), name, csvset, data)) {
                skipped.skip(name);
                continue;
            }
            emit workerShowLog(QStringLiteral("【%1】总行数：%2").arg(name, QString::number(data.rowCount())));
            if (csvset.skipEmpty && !CsvSteps::removeEmptyRows(*this, name, data)) {
                skipped.skip(name);
                continue;
            }
            rows = data.rowCount();
        }
        // Part k (the title rows, then the rows of `group`), or with k below 0 every row, into `target`; an old file
        // of its name goes to the trash once the part is written whole.
        QString error;
        const auto write = [&](int k, const QPair<int, int> &group, const QString &target) {
            return place(target, true, [&](const QString &written) {
                if (streamed)
                    return (k < 0 ? splitter.writeAll(written) : splitter.writePart(k, written)) == Csv::Copier::Copied;
                return writePart(written, data, k < 0 ? QVector<QPair<int, int>>{{0, rows - 1}}
                                                      : QVector<QPair<int, int>>{{0, heads - 1}, group}, csvset);
            }, &error);
        };
        if (heads + size >= rows) {
            // Too short to split: the file goes out whole under its lower-cased name.
            const QFileInfo lower(name.toLower());
            const QString target = claimOutput(*this, outputs, lower.completeBaseName(), suffix);
            if (target.isEmpty()) {
                failed = true;
                break;
            }
            const QString line = QStringLiteral("【%1】总行数：%2，小于等于标题行数+拆分行数：%3")
                .arg(name, QString::number(rows), QString::number(heads + size));
            const Placed placed = write(-1, {}, target);
            if (placed == Placed::OldFileStayed) {
                emit workerOnError(error);
                failed = true;
                break;
            }
            if (placed == Placed::Done) {
                outputs.recordCreated(target);
                emit workerWarning(line + QStringLiteral("，已导出该文件"));
                updateProgress(progressOf(i + 1, n));
            } else {
                emit workerWarning(line + QStringLiteral("\n复制该文件到导出目录失败，已跳过"));
                skipped.skip(name);
            }
            continue;
        }
        QList<QPair<int, int>> groups;
        for (int first = heads; first < rows; first += size)
            groups.append({first, qMin(first + size - 1, rows - 1)});
        LogBatch log(*this);
        log.add(QStringLiteral("分组个数：%1").arg(groups.size()));
        for (int k = 0; k < groups.size(); ++k) {
            const auto &group = groups.at(k);
            log.add(QStringLiteral("分组：(第%1组)(%2行~%3行)(共%4行)")
                                   .arg(k + 1)
                                   .arg(group.first + 1)
                                   .arg(group.second + 1)
                                   .arg(group.second - group.first + 1));
        }
        log.send(); // every group line is out before the first part is written
        for (int k = 0; k < groups.size() && running; ++k) {
            // The title rows and the group's rows, written as the group is cut: one pass over the rows.
            const QString target = claimOutput(*this, outputs, input.completeBaseName() + QLatin1Char('-') + QString::number(k + 1),
                                               suffix, &log);
            if (target.isEmpty()) {
                failed = true;
                break;
            }
            const Placed placed = write(k, groups.at(k), target);
            if (placed == Placed::OldFileStayed) {
                log.send();
                emit workerOnError(error);
                failed = true;
                break;
            }
            if (placed == Placed::Done) {
                outputs.recordCreated(target);
                log.add(QStringLiteral("导出成功：") + target);
            } else {
                log.send();
                emit workerWarning(QStringLiteral("导出失败：") + target);
            }
        }
        log.send();
        if (!failed)
            updateProgress(progressOf(i + 1, n));
    }
    // The parts reach the disk together, once, rather than each on its own.
    QString reason;
    if (!failed && running && !outputs.created().isEmpty() && !syncFolder(directory, &reason)) {
        emit workerOnError(QStringLiteral("保存失败：\n%1\n%2").arg(QDir::toNativeSeparators(directory), reason));
        failed = true;
    }
    if (!failed && running)
        updateProgress(progressOf(n, n));
    if (!failed)
        finishTask(directory, skipped.note());
    if (!running)
        outputs.removeCreated();
}

void WorkerCsvUnion::slotToCsvUnion(QStringList filePathList, QString filePathExport, CsvSet csvset)
{
    SkippedFiles skipped(this);
    const int n = filePathList.size();
    const int heads = csvset.headRows;
    bool failed = false;
    // The title rows come from the first file that gives rows, not from a first file that is unreadable or empty.
    bool titled = false;
    Csv::CopySettings settings = CsvSteps::copySettings(csvset);
    // The rows go to a file beside the output, which takes the output's place once the task went through: an old
    // file of that name stays as it was until then.
    const QString written = FileReplace::temporaryPath(filePathExport);
    for (int i = 0; i < n && running; ++i) {
        // The files before this one are handled, skipped ones included.
        updateProgress(progressOf(i, n));
        skipped.nextFile();
        const QFileInfo input(filePathList.at(i));
        const QString name = input.fileName();
        emit workerShowLog(QStringLiteral("\n开始读取：%1").arg(name));
        // The rows go to the output as they are read: the non-empty ones (all of them without 跳过空行), without
        // the title rows in every file after the one that gave them. A file of no more rows than the title rows,
        // or with none left to take, adds nothing.
        settings.skipRows = titled ? heads : 0;
        Csv::CopyReport report;
        const Csv::Copier::Result result = Csv::Copier::copy(
            input.filePath(), written, titled ? Csv::Writer::APPEND : Csv::Writer::REWRITE, settings, &report,
            nullptr, [heads](const Csv::CopyReport &r) { return r.rows > heads && r.written > 0; });
        if (result == Csv::Copier::ReadFailed) {
            emit workerWarning(QStringLiteral("【%1】读取失败，已跳过该文件").arg(name));
            skipped.skip(name);
            continue;
        }
        CsvSteps::reportCodec(*this, name, csvset, report.read);
        if (result == Csv::Copier::WriteFailed) {
            emit workerOnError(QStringLiteral("【%1】提取失败").arg(name));
            failed = true;
            break;
        }
        if (report.rows == 0) {
            emit workerWarning(QStringLiteral("【%1】文件为空，已跳过该文件").arg(name));
            skipped.skip(name);
            continue;
        }
        if (report.rows <= heads) {
            emit workerWarning(QStringLiteral("【%1】总行数：%2，小于等于标题行数：%3，已跳过该文件")
                .arg(name, QString::number(report.rows), QString::number(heads)));
            skipped.skip(name);
            continue;
        }
        if (result == Csv::Copier::Declined) {
            emit workerWarning(QStringLiteral("【%1】行数不足，已跳过该文件").arg(name));
            skipped.skip(name);
            continue;
        }
        titled = true;
        emit workerShowLog(QStringLiteral("读取完成：文件行数%1，读取行数：%2，提取行数：%3")
                               .arg(report.rows)
                               .arg(report.rows - report.emptyRows)
                               .arg(report.written));
        updateProgress(progressOf(i + 1, n));
    }
    QString error;
    if (!failed && running && QFileInfo::exists(written) && !OutputReplace::commit(written, filePathExport, true, &error)) {
        emit workerOnError(error);
        failed = true;
    }
    QFile::remove(written);
    if (!failed && running)
        updateProgress(progressOf(n, n));
    if (!failed)
        finishTask(filePathExport, skipped.note());
}
