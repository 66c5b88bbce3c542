#include "tools/datatools/DivisionTable.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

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
    m_texts.reserve(divisionInfo.size());
    for (int i = 0; i < divisionInfo.size(); ++i) {
        m_texts.append({nonNull(infoOfRow(i, QStringLiteral("address"))), nonNull(infoOfRow(i, QStringLiteral("tell"))),
                        nonNull(infoOfRow(i, QStringLiteral("zip")))});
    }
}

DivisionTable *DivisionTable::instance()
{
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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Read whole and cut at line ends (a line read on its own starts from a large buffer each time).
    for (QByteArray line : file.readAll().split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != width)
            return;
        rows.append(fields);
    }
}

QString DivisionTable::infoOfRow(int row, const QString &infoType) const
{
    const QList<QByteArray> &fields = divisionInfo.at(row);
    if (infoType == QLatin1String("address"))
        return fieldText(fields.at(1)) + fieldText(fields.at(2)) + fieldText(fields.at(3));
    if (infoType == QLatin1String("tell"))
        return fieldText(fields.at(4));
    return fieldText(fields.at(5));
}

int DivisionTable::rowOf(const QByteArray &key) const
{
    auto found = m_infoRow.constFind(key);
    if (found == m_infoRow.constEnd()) {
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
    bool ascii = code.size() <= int(sizeof bytes);
    for (int i = 0; ascii && i < code.size(); ++i) {
        ascii = code.at(i).unicode() < 0x80;
        if (ascii)
            bytes[i] = char(code.at(i).unicode());
    }
    if (ascii)
        row = rowOf(QByteArray::fromRawData(bytes, int(code.size())));
    else
        row = rowOf(code.toString().toLocal8Bit());
    if (row < 0)
        return QString();
    const RowTexts &texts = m_texts.at(row);
    return address ? texts.address : tell ? texts.tell : texts.zip;
}
