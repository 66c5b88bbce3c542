/*
 * Turns a csv file into a one-sheet workbook and writes a sheet back as delimited text. Reading
 * takes a copy of the configured codec and separator, streams the rows through a SheetFiller into
 * the new sheet, and records in the Book what was used. Writing for Save() takes its format from
 * those Book fields, not from the current configuration, so a later setCsvFormat does not change
 * how an open book is saved. The writer first collects and checks every cell's text and only then
 * touches the file.
 */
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

// Guards the two strings below, which are read and changed as a pair.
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
        // The increment comes first because sheet rows count from 1. It also runs for rows without
        // any content, so blank rows keep their place.
        if (++m_row > Xlsx::MaxRows)
            return true; // the rows beyond the sheet's last are left out, as the suites do
        for (int c = 0; c < fields.size() && c < Xlsx::MaxColumns; ++c) {
            const QString &field = fields.at(c);
            // No cell is written for an empty field, but `c` still advances, so later fields stay
            // in their columns.
            if (field.isEmpty())
                continue;
            bool number = false;
            const double value = field.toDouble(&number);
            // The parsed number must turn back into exactly the same text. "007" parses as 7 but
            // does not come back as "007", so it is stored as text and keeps its zeros.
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
        // The lock covers only the copying, so a long read does not hold up setCsvFormat, and
        // codec and separator come from the same call to it.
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
    // `book` is changed only from here on, after the read has succeeded; a null return leaves it
    // as it was.
    book.kind = Book::Kind::Csv;
    book.csvCodec = report.codecName;
    // The codec actually used can differ from the configured one, so both are kept; writeCsvBook
    // uses this one.
    book.csvConfiguredCodec = codecName;
    book.csvFellBack = report.fellBack;
    book.csvByteOrderMark = report.byteOrderMark;
    book.csvSeparator = separator;
    return document;
}

bool writeTextSheet(const Book &book, const QString &path, const QByteArray &codecName, const QString &separator,
                    bool byteOrderMark, const QString &lineEnd, QString *error, const Xlsx::AbstractSheet *chosen,
                    QStringList *notes)
{
    // `error` may be null, as it is when writeCsvBook calls, so the reason is stored only if
    // someone asked for it.
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const Xlsx::Workbook *workbook = book.document->workbook();
    // A negative active index is taken as the first sheet.
    if (!chosen)
        chosen = workbook->sheet(std::max(workbook->activeSheetIndex(), 0));
    const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(chosen);
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    // A sheet that exists but fails the cast has no cells to write.
    if (chosen && !sheet)
        return refuse(QStringLiteral("【%1】是图表工作表，没有单元格可以保存为文本").arg(chosen->sheetName()));
    if (!sheet || !codec)
        return false;
    const QChar yen(0x00A5), wideYen(0xFFE5);
    const bool widensYen = !codec->canEncode(yen) && codec->canEncode(wideYen);
    bool yenWidened = false;
    Csv::VariantData data;
    const Xlsx::CellRange used = sheet->dimension();
    const bool keepStored = book.keepsStoredResults();
    // Starts at row 1 and column 1, not at the used range's first cell, so leading blanks survive.
    // A used range of B2:C3 gives three rows of three fields.
    for (int r = 1; used.isValid() && r <= used.lastRow(); ++r) {
        QStringList fields;
        for (int c = 1; c <= used.lastColumn(); ++c) {
            QString text = cellText(sheet, r, c, keepStored);
            // Only text beyond ASCII can be what the codec has no bytes for.
            if (std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() >= 0x80; })
                && !codec->canEncode(text)) {
                // Only a text the codec cannot hold gets here, so other texts are never altered.
                // The loop below then checks what remains after the replacement.
                if (widensYen && text.contains(yen)) {
                    text.replace(yen, wideYen);
                    yenWidened = true;
                }
                for (int i = 0; i < text.size(); ++i) {
                    // A surrogate pair is tested as one character, since half of it cannot be
                    // encoded alone and the message should show it whole. The extra step at the
                    // loop's end skips its second half.
                    const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                    if (!codec->canEncode(text.mid(i, length)))
                        return refuse(QStringLiteral("【%1】%2 的“%3”无法用%4编码保存")
                                          .arg(sheet->sheetName(), Xlsx::CellReference(r, c).toString(),
                                               text.mid(i, length), QString::fromLatin1(codec->name())));
                    i += length - 1;
                }
            }
            fields << text;
        }
        data.addRow(fields);
    }
    // Added after all rows have passed, so there is one note per call however many cells changed,
    // and none if a character was refused.
    if (yenWidened && notes)
        *notes << QStringLiteral("【%1】【%2】中的“¥”在%3编码中没有，已写作“￥”")
                      .arg(book.name, sheet->sheetName(), QString::fromLatin1(codec->name()));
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
