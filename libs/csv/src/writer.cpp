/*
 * Writes the rows of a data set as separated text to a file. The public methods check their
 * arguments, open the file and hand it to writeAll, which sends the byte-order mark, header, rows
 * and footer through one Output and flushes it. A rewrite goes to a temporary file that replaces
 * the target only on commit, an append can be cut back to the old size, and a write of row spans
 * truncates its target at once. The error text is cleared first and then keeps the first reason
 * given, so a detail from the output wins over the device's general message.
 */
#include "csvwriter.h"

#include "output.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextEncoder>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Csv {

namespace {

// The byte-order mark of a Unicode codec (UTF-8, UTF-16, UTF-32, GB18030); other codecs have none.
QByteArray byteOrderMarkOf(QTextCodec *codec)
{
    switch (codec->mibEnum()) {
    case 106: case 1013: case 1014: case 1015: case 1017: case 1018: case 1019: case 114: {
        // IgnoreHeader stops the encoder from adding a mark of its own, so encoding U+FEFF gives
        // the mark exactly once, in the codec's byte order (EF BB BF for UTF-8).
        std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
        const QByteArray mark = encoder->fromUnicode(QString(QChar(QChar::ByteOrderMark)));
        return encoder->hasFailure() ? QByteArray() : mark;
    }
    default:
        return {};
    }
}

// Every row, or only those of `spans` (first and last of each) when given.
bool writeAll(QIODevice &device, const VariantData &data, const QString &separator, const QString &textDelimiter,
              const QStringList &header, const QStringList &footer, QTextCodec *codec, bool byteOrderMark,
              QString *error, const QString &lineEnd, const QVector<QPair<int, int>> *spans = nullptr)
{
    Internal::Output output(device, codec, separator, textDelimiter, lineEnd, error);
    if (byteOrderMark) {
        const QByteArray mark = byteOrderMarkOf(codec);
        // The mark goes directly to the device, so this must come before the first line. A codec
        // without a mark gives zero bytes, and the comparison still holds.
        if (device.write(mark) != mark.size()) {
            output.setError(device.errorString());
            return false;
        }
    }
    for (const QString &line : header) {
        if (!output.writeLine(line))
            return false;
    }
    // Without rows this span is (0, -1) and the loop below writes nothing.
    const QVector<QPair<int, int>> all = {{0, data.rowCount() - 1}};
    for (const QPair<int, int> &span : spans ? *spans : all) {
        // Spans are clamped to the data: (-2, 5) over three rows writes rows 0 to 2. They are
        // taken in the order given, and a row named by two spans is written twice.
        for (int row = std::max(span.first, 0); row <= span.second && row < data.rowCount(); ++row) {
            if (!output.writeRow(data, row))
                return false;
        }
    }
    for (const QString &line : footer) {
        if (!output.writeLine(line))
            return false;
    }
    return output.flush();
}

#ifdef Q_OS_UNIX
// Closes handed files on one thread that lives as long as the process (a close left when it ends is done by the
// system).
void closeLater(int descriptor)
{
    struct Pending
    {
        std::mutex mutex;
        std::condition_variable added;
        std::vector<int> descriptors;
    };
    // Built once, on the first call, and never deleted, because the detached thread goes on using
    // it.
    static Pending *const pending = [] {
        auto *queue = new Pending;
        std::thread([queue] {
            for (;;) {
                std::vector<int> taken;
                {
                    std::unique_lock<std::mutex> lock(queue->mutex);
                    queue->added.wait(lock, [queue] { return !queue->descriptors.empty(); });
                    // The swap empties the queue under the lock while the closing happens after
                    // it, so a slow close never holds up a caller of closeLater.
                    taken.swap(queue->descriptors);
                }
                for (const int descriptor : taken)
                    ::close(descriptor);
            }
        }).detach();
        return queue;
    }();
    {
        const std::lock_guard<std::mutex> lock(pending->mutex);
        pending->descriptors.push_back(descriptor);
    }
    pending->added.notify_one();
}
#endif

} // namespace

namespace Internal {

// Commits the save while holding the replaced file open. The commit renames the new file over the
// old name, and the system can free the old content only when its last descriptor closes, which
// closeLater does on its own thread.
bool commitSave(QSaveFile &file)
{
#ifdef Q_OS_UNIX
    // The name resolves as the save's does (through links to the file they lead to); anything but a plain file
    // is left alone.
    int old = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // O_NONBLOCK keeps the open above from waiting when the name is a pipe, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the check below then drops both.
    struct stat found;
    if (old >= 0 && (::fstat(old, &found) != 0 || !S_ISREG(found.st_mode))) {
        ::close(old);
        old = -1;
    }
    const bool committed = file.commit();
    if (old >= 0) {
        if (committed)
            closeLater(old);
        else
            ::close(old);
    }
    return committed;
#else
    return file.commit();
#endif
}

} // namespace Internal

bool Writer::write(const QString &filePath, const VariantData &data, const QString &separator,
                   const QString &textDelimiter, WriteMode mode, const QStringList &header,
                   const QStringList &footer, QTextCodec *codec, bool byteOrderMark, QString *error,
                   const QString &lineEnd)
{
    // Always returns false, so callers can return it directly. It sets a reason only when none is
    // there yet.
    const auto fail = [error](const QString &reason) {
        if (error && error->isEmpty())
            *error = reason;
        return false;
    };
    if (error)
        error->clear();
    if (filePath.isEmpty())
        return fail(QStringLiteral("没有文件路径"));
    if (separator.isEmpty())
        return fail(QStringLiteral("分隔符为空"));
    if (codec == nullptr)
        return fail(QStringLiteral("未知的编码"));

    if (mode == REWRITE) {
        QSaveFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            return fail(file.errorString());
        if (!writeAll(file, data, separator, textDelimiter, header, footer, codec, byteOrderMark, error, lineEnd)) {
            // The target has not been touched so far, and cancelling discards the temporary file.
            file.cancelWriting();
            return fail(file.errorString());
        }
        return Internal::commitSave(file) || fail(file.errorString());
    }

    QFile file(filePath);
    // Must be asked before the open, which creates a missing file.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(file.errorString());
    // Serves twice: as the size to cut back to on failure, and to tell an empty file, the only one
    // that gets a mark.
    const qint64 oldSize = file.size();
    // A mark belongs at the start of a file only.
    if (writeAll(file, data, separator, textDelimiter, header, footer, codec, byteOrderMark && oldSize == 0, error,
                 lineEnd)
        && file.flush())
        return true;
    // Taken before the resize and close below, which can replace the file's error.
    const QString reason = file.errorString();
    // Leave the file as it was before the append.
    if (existed)
        file.resize(oldSize);
    file.close();
    if (!existed)
        file.remove();
    return fail(reason);
}

// Writes only the given row spans, without header, footer or mark. The old content is gone once
// the open succeeds, and a failure after that removes the file.
bool Writer::writeRows(const QString &filePath, const VariantData &data, const QVector<QPair<int, int>> &spans,
                       const QString &separator, QTextCodec *codec, QString *error, const QString &lineEnd)
{
    if (error)
        error->clear();
    if (filePath.isEmpty() || separator.isEmpty() || codec == nullptr) {
        if (error)
            *error = filePath.isEmpty() ? QStringLiteral("没有文件路径")
                : separator.isEmpty()   ? QStringLiteral("分隔符为空")
                                        : QStringLiteral("未知的编码");
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Flushing here brings a failed write of buffered bytes to light while it can still be
    // reported.
    if (writeAll(file, data, separator, QString(), {}, {}, codec, false, error, lineEnd, &spans) && file.flush())
        return true;
    if (error && error->isEmpty())
        *error = file.errorString();
    file.close();
    file.remove();
    return false;
}

} // namespace Csv
