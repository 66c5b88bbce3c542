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
    // The configured UTF-8 was kept without checking the text: the reader checks it only when a field did not
    // decode cleanly (chooseCodec).
    bool unchecked = false;
};

// Opens a regular file and chooses its codec from the configured one; false when it cannot be read or the codec is
// null. With `deferUtf8Check` a configured UTF-8 is kept unchecked (see Source::unchecked).
bool openSource(const QString &filePath, QTextCodec *codec, Source &source, bool deferUtf8Check = false);
// The check openSource deferred: switches the source to the codec the text is clean in, when it is not clean
// UTF-8; true when the codec changed.
bool chooseCodec(Source &source);

} // namespace Internal
} // namespace Csv
