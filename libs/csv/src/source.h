#pragma once
// A CSV file opened for reading, with the codec chosen for it as the reader chooses (a byte-order mark first, then
// the configured codec unless the text is not clean in it).
#include "csvreader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>

#include <memory>

namespace Csv {
namespace Internal {

// When a file was read: its size and modification time. Another program that writes it, or cuts it short,
// changes them.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds
    bool operator==(const FileStamp &other) const { return size == other.size && modified == other.modified; }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// The stamp of an open file; size -1 when it cannot be had.
FileStamp stampOf(const QFile &file);

// Calls the tests' hook, if one is set, before the bytes of `path` are read.
void beforeRead(const QString &path);

struct Source
{
    QFile file;
    // The file's bytes, read at the open, not mapped: a mapped page past the end of a file another program cut
    // short meanwhile would end the process (SIGBUS).
    struct Free
    {
        void operator()(char *bytes) const;
    };
    std::unique_ptr<char[], Free> whole;
    FileStamp stamp;             // the file as it was opened
    const char *bytes = nullptr; // all of the file's bytes; null when they were not kept
    qint64 length = 0;           // the file's size
    int markLength = 0;          // the bytes of the byte-order mark at the start
    QTextCodec *codec = nullptr; // the codec to read the text with
    ReadReport report;
    // The configured UTF-8 was kept without checking the text: the reader checks it only when a field did not
    // decode cleanly (chooseCodec).
    bool unchecked = false;
};

// Opens a regular file, reads its bytes and chooses its codec from the configured one; false when it cannot be read,
// changes while it is read, or the codec is null. With `deferUtf8Check` a configured UTF-8 is kept unchecked (see
// Source::unchecked). Without `readWhole` the bytes are not kept (`bytes` stays null): the codec is chosen over the
// file read a block at a time, as far as it needs, and the caller reads the rows from the file itself.
bool openSource(const QString &filePath, QTextCodec *codec, Source &source, bool deferUtf8Check = false,
                bool readWhole = true);
// The check openSource deferred: switches the source to the codec the text is clean in, when it is not clean
// UTF-8; true when the codec changed.
bool chooseCodec(Source &source);

} // namespace Internal
} // namespace Csv
