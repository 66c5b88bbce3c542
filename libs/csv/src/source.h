#pragma once
// A CSV file opened for reading, with the codec chosen for it as the reader chooses (a byte-order mark first, then
// the configured codec unless the text is not clean in it).
#include "csvreader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>

namespace Csv {
namespace Internal {

struct Source
{
    QFile file;
    QByteArray whole;            // the bytes, when the file could not be mapped
    const char *bytes = nullptr; // all of the file's bytes
    qint64 length = 0;
    int markLength = 0;          // the bytes of the byte-order mark at the start
    QTextCodec *codec = nullptr; // the codec to read the text with
    ReadReport report;
};

// Opens a regular file and chooses its codec from the configured one; false when it cannot be read or the codec is
// null.
bool openSource(const QString &filePath, QTextCodec *codec, Source &source);

} // namespace Internal
} // namespace Csv
