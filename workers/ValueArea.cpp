#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <xlsxdocument.h>

#include <QFileInfo>

#include <algorithm>

ValueArea valueArea(const SheetDoc &doc)
{
    if (doc.m_xlsx)
        return {doc.m_xlsx->lastValidRow(), doc.m_xlsx->lastValidCol()};
    return {doc.m_rows, doc.m_cols};
}

FileValueAreas::FileValueAreas(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only the formats that keep formatted blanks need the second read.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
        m_doc = std::make_unique<SheetDoc>(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
}

FileValueAreas::~FileValueAreas() = default;

bool FileValueAreas::area(int index, ValueArea &area)
{
    if (!m_doc || !m_doc->m_xlsx || index < 0 || index >= m_doc->sheetCount() || !m_doc->openSheet(index))
        return false;
    area = valueArea(*m_doc);
    return true;
}

void boundToValues(FileValueAreas *file, int index, int &rows, int &columns)
{
    ValueArea values;
    if (!file || !file->area(index, values))
        return;
    rows = std::min(rows, values.rows);
    columns = std::min(columns, values.columns);
}
