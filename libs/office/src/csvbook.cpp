#include "csvbook.h"

#include "cells.h"
#include "officecsv.h"
#include "session.h"

#include <csvreader.h>
#include <csvwriter.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QFileInfo>
#include <QMutex>
#include <QTextCodec>
#include <QRegularExpression>

#include <algorithm>

namespace Office {

namespace {

QMutex settingsLock;
QString configuredCodec = QStringLiteral("GBK");
QString configuredSeparator = QStringLiteral(",");

// The base name as a sheet name: at most 31 characters, none of those a sheet name cannot hold.
QString sheetNameOf(const QString &path)
{
    QString name = QFileInfo(path).completeBaseName();
    static const QRegularExpression notAllowed(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(notAllowed, QStringLiteral("_"));
    name = name.left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Each row of the file into the sheet's next row.
class SheetFiller : public Csv::RowProcessor
{
public:
    explicit SheetFiller(Xlsx::Worksheet *sheet) : m_sheet(sheet) {}

    bool processRow(const QStringList &fields) override
    {
        if (++m_row > Xlsx::MaxRows)
            return true; // the rows beyond the sheet's last are left out, as the suites do
        for (int c = 0; c < fields.size() && c < Xlsx::MaxColumns; ++c) {
            const QString &field = fields.at(c);
            if (field.isEmpty())
                continue;
            bool number = false;
            const double value = field.toDouble(&number);
            const bool ok = number && generalNumberText(value) == field ? m_sheet->write(m_row, c + 1, value)
                                                                         : m_sheet->write(m_row, c + 1, field);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    Xlsx::Worksheet *m_sheet;
    int m_row = 0;
};

} // namespace

void setCsvFormat(const QString &codec, const QString &separator)
{
    QMutexLocker locker(&settingsLock);
    configuredCodec = codec;
    configuredSeparator = separator;
}

std::unique_ptr<Xlsx::Document> readCsvBook(const QString &path, Book &book)
{
    QString codecName, separator;
    {
        QMutexLocker locker(&settingsLock);
        codecName = configuredCodec;
        separator = configuredSeparator;
    }
    QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
    auto document = std::make_unique<Xlsx::Document>();
    if (!codec || separator.isEmpty() || !document->addSheet(sheetNameOf(path)))
        return nullptr;
    SheetFiller filler(document->currentWorksheet());
    Csv::ReadReport report;
    if (!Csv::Reader::readToProcessor(path, filler, separator, QStringLiteral("\""), codec, &report))
        return nullptr;
    book.kind = Book::Kind::Csv;
    book.csvCodec = report.codecName;
    book.csvConfiguredCodec = codecName;
    book.csvFellBack = report.fellBack;
    book.csvByteOrderMark = report.byteOrderMark;
    book.csvSeparator = separator;
    return document;
}

bool writeTextSheet(const Book &book, const QString &path, const QByteArray &codecName, const QString &separator,
                    bool byteOrderMark, const QString &lineEnd, QString *error)
{
    const Xlsx::Workbook *workbook = book.document->workbook();
    const auto *sheet =
        dynamic_cast<const Xlsx::Worksheet *>(workbook->sheet(std::max(workbook->activeSheetIndex(), 0)));
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    if (!sheet || !codec)
        return false;
    Csv::VariantData data;
    const Xlsx::CellRange used = sheet->dimension();
    const bool keepStored = book.keepsStoredResults();
    for (int r = 1; used.isValid() && r <= used.lastRow(); ++r) {
        QStringList fields;
        for (int c = 1; c <= used.lastColumn(); ++c)
            fields << cellText(sheet, r, c, keepStored);
        data.addRow(fields);
    }
    // Fields are quoted only where they must be: holding the separator, a quote or a line break.
    return Csv::Writer::write(path, data, separator, QString(), Csv::Writer::REWRITE, {}, {}, codec, byteOrderMark,
                              error, lineEnd);
}

bool writeCsvBook(const Book &book, const QString &path)
{
    return writeTextSheet(book, path, book.csvCodec, book.csvSeparator, book.csvByteOrderMark,
                          QStringLiteral("\r\n"), nullptr);
}

} // namespace Office
