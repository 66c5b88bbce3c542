#pragma once
// Writing CSV text with a separator, a text delimiter and a codec, lines ending in CRLF, no byte-order mark.
// A field that holds the separator, a quote or a line break is always enclosed in double quotes with its quotes
// doubled, even when no text delimiter is asked for: written bare it would split or merge fields when read back.
// With a text delimiter every field is enclosed in it.
#include "csv_global.h"
#include "csvvariantdata.h"

#include <QString>
#include <QStringList>

#include <QTextCodec>

namespace Csv {

class CSV_EXPORT Writer
{
public:
    enum WriteMode { REWRITE = 0, APPEND };

    // REWRITE writes a temporary file beside the target and renames it over the target, so a failed write leaves
    // the old file as it was; APPEND adds to the end of the file (created when missing) and cuts a failed append
    // back to the old end. A null codec (an unknown name) fails. Returns false on any failure.
    static bool write(const QString &filePath, const VariantData &data, const QString &separator = QStringLiteral(","),
                      const QString &textDelimiter = QStringLiteral("\""), WriteMode mode = REWRITE,
                      const QStringList &header = {}, const QStringList &footer = {}, QTextCodec *codec = QTextCodec::codecForName("UTF-8"));
};

} // namespace Csv
