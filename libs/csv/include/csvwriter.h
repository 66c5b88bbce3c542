#pragma once
// Writing CSV text with a separator, a text delimiter and a codec, lines ending in CRLF unless another line end is
// given, a byte-order mark only when asked for (and the codec is a Unicode one). A field that would not read back as itself when written bare (it holds
// a quote, a line break or the separator, or with a separator of several characters runs into the next one, like
// "a|" before "||") is enclosed in double quotes with its quotes doubled, even when no text delimiter is asked for.
// With a text delimiter every field is enclosed in it.
#include "csv_global.h"
#include "csvvariantdata.h"

#include <QString>
#include <QStringList>
#include <QPair>
#include <QVector>

#include <QTextCodec>

namespace Csv {

class CSV_EXPORT Writer
{
public:
    enum WriteMode { REWRITE = 0, APPEND };

    // REWRITE writes a temporary file beside the target and renames it over the target, so a failed write leaves
    // the old file as it was; APPEND adds to the end of the file (created when missing) and cuts a failed append
    // back to the old end. A null codec (an unknown name) fails, and so does text the codec cannot encode (never
    // written as "?"). Returns false on any failure, with the reason in `error` when given.
    static bool write(const QString &filePath, const VariantData &data, const QString &separator = QStringLiteral(","),
                      const QString &textDelimiter = QStringLiteral("\""), WriteMode mode = REWRITE,
                      const QStringList &header = {}, const QStringList &footer = {},
                      QTextCodec *codec = QTextCodec::codecForName("UTF-8"), bool byteOrderMark = false,
                      QString *error = nullptr, const QString &lineEnd = QStringLiteral("\r\n"));

    // Writes the rows of `spans` (the first and last row of each, in order) of `data`, without a text delimiter,
    // straight into `filePath` (no temporary file) and without waiting for the disk: for a task writing many
    // files, which makes them durable together at its end. A failed write removes the file.
    static bool writeRows(const QString &filePath, const VariantData &data, const QVector<QPair<int, int>> &spans,
                          const QString &separator, QTextCodec *codec, QString *error = nullptr,
                          const QString &lineEnd = QStringLiteral("\r\n"));
};

} // namespace Csv
