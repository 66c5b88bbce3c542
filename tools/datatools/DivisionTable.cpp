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
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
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

QString DivisionTable::getInfo(const QString &code, const QString &infoType) const
{
    if (infoType != QLatin1String("address") && infoType != QLatin1String("tell") && infoType != QLatin1String("zip"))
        return QString();
    QByteArray key = code.toLocal8Bit();
    auto found = m_infoRow.constFind(key);
    if (found == m_infoRow.constEnd()) {
        key = m_successor.value(key, key);
        found = m_infoRow.constFind(key);
        if (found == m_infoRow.constEnd())
            return QString();
    }
    QString text = infoOfRow(found.value(), infoType);
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}
