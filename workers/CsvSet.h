#pragma once
// The settings of the CSV tools (merge, split, convert): which tool, title rows, rows per part, whether empty rows
// are left out, and the codec and separator of the files read and of the files written.
#include <QMetaType>
#include <QString>

struct CsvSet
{
    int type = 0; // 1 merge, 2 split, 3 convert
    int headRows = 0;
    int splitRows = 1000;
    bool skipEmpty = false;
    QString readCodec = QStringLiteral("GBK");
    QString readSeparator = QStringLiteral(",");
    QString writeCodec = QStringLiteral("GBK");
    QString writeSeparator = QStringLiteral(",");
};

Q_DECLARE_METATYPE(CsvSet)
