/*
 * Loads a list of divisions and a list that leads codes to their successors, then answers queries
 * for the address, telephone or zip text of a code. The constructor builds everything in a fixed
 * order: rows first, then the maps by code, the ready texts, and last the index by number, which
 * needs both maps. After that, getInfo only finds a row number and picks a text from that row. The
 * shared table is built on the first call of instance(), so setSourcePaths affects it only when
 * called earlier.
 */
#include "tools/datatools/DivisionTable.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards the two paths as a pair, so that a table is not built from one old and one new path.
QMutex sourceMutex;
QString sourceInfoPath = QStringLiteral(":/data/DivisionInfo.txt");
QString sourceRelationPath = QStringLiteral(":/data/DivisionRelation.txt");

// A field's text: UTF-8 up to its first NUL byte.
QString fieldText(const QByteArray &field)
{
    const int nul = field.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? field : field.left(nul));
}

} // namespace

DivisionTable::DivisionTable(const QString &infoPath, const QString &relationPath)
{
    // The widths are the exact numbers of fields per line. An info row holds the code, three
    // address parts, the telephone field and the zip field; a relation row holds a code and its
    // successor.
    loadRows(infoPath, 6, divisionInfo);
    loadRows(relationPath, 2, divisionRelation);
    // Codes are unique in both lists; the first row of a code is the one a scan would find.
    for (int i = 0; i < divisionInfo.size(); ++i) {
        if (!m_infoRow.contains(divisionInfo.at(i).at(0)))
            m_infoRow.insert(divisionInfo.at(i).at(0), i);
    }
    for (const QList<QByteArray> &row : divisionRelation) {
        if (!m_successor.contains(row.at(0)))
            m_successor.insert(row.at(0), row.at(1));
    }
    // An empty field gives an empty, not a null, text.
    const auto nonNull = [](QString text) { return text.isNull() ? QString(QLatin1String("")) : text; };
    // m_texts has the same order as divisionInfo, so a row number found through any of the maps
    // fits both.
    m_texts.reserve(divisionInfo.size());
    for (int i = 0; i < divisionInfo.size(); ++i) {
        m_texts.append({nonNull(infoOfRow(i, QStringLiteral("address"))), nonNull(infoOfRow(i, QStringLiteral("tell"))),
                        nonNull(infoOfRow(i, QStringLiteral("zip")))});
    }
    // Six-digit codes (every code of the shipped lists) as numbers, each with the row a lookup finds for it,
    // directly or through its successor.
    const auto addNumbered = [this](const QByteArray &code) {
        const int number = sixDigits(code.constData(), code.size());
        // A relation code whose successor has no row is stored with -1, which getInfo treats just
        // like a code that is not there.
        if (number >= 0 && !m_sixDigitRow.contains(number))
            m_sixDigitRow.insert(number, rowOf(code));
    };
    m_sixDigitRow.reserve(divisionInfo.size() + divisionRelation.size());
    for (const QList<QByteArray> &row : divisionInfo)
        addNumbered(row.at(0));
    for (const QList<QByteArray> &row : divisionRelation)
        addNumbered(row.at(0));
}

int DivisionTable::sixDigits(const char *bytes, int size)
{
    // The size is tested before any byte is read, so the bytes need no terminator. The fixed
    // length also keeps leading zeros unambiguous: "012345" becomes 12345, and no other accepted
    // text does.
    if (size != 6)
        return -1;
    int number = 0;
    for (int i = 0; i < 6; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return -1;
        number = number * 10 + (bytes[i] - '0');
    }
    return number;
}

DivisionTable *DivisionTable::instance()
{
    // The language runs this initialiser once even when several threads arrive together. The table
    // is not deleted, so the pointer stays good until the program ends.
    static DivisionTable *const table = [] {
        QMutexLocker locker(&sourceMutex);
        return new DivisionTable(sourceInfoPath, sourceRelationPath);
    }();
    return table;
}

void DivisionTable::setSourcePaths(const QString &infoPath, const QString &relationPath)
{
    QMutexLocker locker(&sourceMutex);
    sourceInfoPath = infoPath;
    sourceRelationPath = relationPath;
}

void DivisionTable::loadRows(const QString &path, int width, QList<QList<QByteArray>> &rows)
{
    QFile file(path);
    // A file that cannot be opened leaves its list empty, and lookups then find nothing in it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Read whole and cut at line ends and commas in place: each field is copied once, into its own bytes.
    const QByteArray bytes = file.readAll();
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *lineEnd = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        // The start of the next line is fixed before lineEnd is moved back over carriage returns,
        // so the trimming cannot shift it.
        const char *next = lineEnd < end ? lineEnd + 1 : end;
        while (lineEnd > p && lineEnd[-1] == '\r')
            --lineEnd;
        if (lineEnd == p) {
            p = next;
            continue;
        }
        // A line with another number of commas ends the loading, and the rows read before it are
        // kept. Six fields need exactly five commas; there is no quoting, so a comma cannot be
        // part of a field.
        if (std::count(p, lineEnd, ',') != width - 1)
            return;
        QList<QByteArray> fields;
        fields.reserve(width);
        for (const char *field = p;;) {
            const char *comma = std::find(field, lineEnd, ',');
            fields.append(QByteArray(field, int(comma - field)));
            // std::find gives lineEnd when no comma is left, so the last field is added before the
            // loop stops. Empty fields count: "a,,c" gives three.
            if (comma == lineEnd)
                break;
            field = comma + 1;
        }
        rows.append(fields);
        p = next;
    }
}

QString DivisionTable::infoOfRow(int row, const QString &infoType) const
{
    const QList<QByteArray> &fields = divisionInfo.at(row);
    if (infoType == QLatin1String("address"))
        return fieldText(fields.at(1)) + fieldText(fields.at(2)) + fieldText(fields.at(3));
    if (infoType == QLatin1String("tell"))
        return fieldText(fields.at(4));
    // Any other name ends up at the zip field. The constructor passes just the three known names,
    // and getInfo turns away unknown ones itself.
    return fieldText(fields.at(5));
}

int DivisionTable::rowOf(const QByteArray &key) const
{
    auto found = m_infoRow.constFind(key);
    if (found == m_infoRow.constEnd()) {
        // Without a successor the key stands for itself and misses again, giving -1. Only one step
        // is followed, so the successor must have a row of its own.
        found = m_infoRow.constFind(m_successor.value(key, key));
        if (found == m_infoRow.constEnd())
            return -1;
    }
    return found.value();
}

QString DivisionTable::getInfo(const QString &code, const QString &infoType) const
{
    return getInfo(QStringView(code), infoType);
}

QString DivisionTable::getInfo(QStringView code, const QString &infoType) const
{
    const bool address = infoType == QLatin1String("address");
    const bool tell = !address && infoType == QLatin1String("tell");
    if (!address && !tell && infoType != QLatin1String("zip"))
        return QString();
    // A short ASCII code (every code of the lists) is looked up through its bytes on the stack; any other
    // through its local 8-bit form.
    int row = -1;
    char bytes[16];
    // A code longer than the buffer counts as not ASCII here, so the loop never writes past its
    // end.
    bool ascii = code.size() <= int(sizeof bytes);
    for (int i = 0; ascii && i < code.size(); ++i) {
        ascii = code.at(i).unicode() < 0x80;
        if (ascii)
            bytes[i] = char(code.at(i).unicode());
    }
    const int number = ascii ? sixDigits(bytes, int(code.size())) : -1;
    // Six digits are settled by the number index alone, which already includes successors. For
    // other short codes fromRawData copies nothing and points into the stack buffer, which is
    // enough because rowOf only compares the key and does not store it.
    if (number >= 0)
        row = m_sixDigitRow.value(number, -1);
    else if (ascii)
        row = rowOf(QByteArray::fromRawData(bytes, int(code.size())));
    else
        row = rowOf(code.toString().toLocal8Bit());
    if (row < 0)
        return QString();
    const RowTexts &texts = m_texts.at(row);
    return address ? texts.address : tell ? texts.tell : texts.zip;
}
