/*
 * Tells whether an array formula is a dynamic one and lets the block of an array formula be
 * replaced. A cell's cm attribute numbers a record in the workbook's metadata part, and that
 * record leads through a type to a block with the fDynamic flag. isDynamicArray() follows this
 * chain from the cell, with dynamicRecords() reducing the part to one flag per record.
 * setArrayBlock() needs no metadata and works on the stored formula alone.
 */
#include "xlsxcellmetadata.h"

#include "xlsxcellformula.h"
#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"

#include <QXmlStreamReader>

namespace Xlsx {

namespace {

// The cell metadata records (cm is 1-based) that carry the dynamic-array property with fDynamic set, read from the
// metadata part: each record lists (type, value) pairs; a pair of the XLDAPR type points at that type's future
// metadata block, which says whether the formula spills.
QVector<bool> dynamicRecords(const QByteArray &part)
{
    // Kept in the order read, because a pair names its type by position in this list.
    QStringList types;
    QVector<bool> dynamicBlocks, records;
    QXmlStreamReader xml(part);
    // The same bk element occurs under several parents, so the section entered last tells whose
    // block it is.
    QString section;
    bool inXldapr = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == QLatin1String("metadataType")) {
            types.append(attributes.value(QLatin1String("name")).toString());
        } else if (name == QLatin1String("futureMetadata")) {
            section = name.toString();
            inXldapr = attributes.value(QLatin1String("name")) == QLatin1String("XLDAPR");
        } else if (name == QLatin1String("cellMetadata") || name == QLatin1String("valueMetadata")) {
            section = name.toString();
        } else if (name == QLatin1String("bk")) {
            // An entry is added before its flag is known, so that blocks without the property
            // still take up a position and later indices stay right.
            if (section == QLatin1String("futureMetadata") && inXldapr)
                dynamicBlocks.append(false);
            else if (section == QLatin1String("cellMetadata"))
                records.append(false);
        } else if (name == QLatin1String("dynamicArrayProperties") && inXldapr && !dynamicBlocks.isEmpty()) {
            const QStringRef flag = attributes.value(QLatin1String("fDynamic"));
            dynamicBlocks.last() = flag == QLatin1String("1") || flag == QLatin1String("true");
        } else if (name == QLatin1String("rc") && section == QLatin1String("cellMetadata") && !records.isEmpty()) {
            const int type = attributes.value(QLatin1String("t")).toInt(); // 1-based
            const int value = attributes.value(QLatin1String("v")).toInt();
            // The type counts from 1 but the value from 0: with XLDAPR as the first type and its
            // first block dynamic, t="1" v="0" marks the record. Numbers outside either list leave
            // it false.
            if (type >= 1 && type <= types.size() && types.at(type - 1) == QLatin1String("XLDAPR") && value >= 0
                && value < dynamicBlocks.size() && dynamicBlocks.at(value))
                records.last() = true;
        }
    }
    return records;
}

} // namespace

bool isDynamicArray(const Worksheet &sheet, int row, int column)
{
    const auto *data = static_cast<const WorksheetData *>(SheetAccess::data(&sheet));
    const quint64 key = WorksheetData::key(row, column);
    const auto formula = data->formulas.constFind(key);
    if (formula == data->formulas.constEnd() || formula->formula.formulaType() != CellFormula::ArrayType
        || !data->workbook)
        return false;
    // Zero means the cell has no cm attribute, since real record numbers start at 1.
    int record = 0;
    for (const auto &attribute : data->cellExtras.value(key)) {
        if (attribute.first == QLatin1String("cm"))
            record = attribute.second.toInt();
    }
    if (record < 1)
        return false;
    // The part the workbook's relationships name as its sheet metadata; Excel calls it xl/metadata.xml.
    for (auto part = data->workbook->parts.constBegin(); part != data->workbook->parts.constEnd(); ++part) {
        // A search of the raw bytes skips parts without cell metadata before any XML is parsed.
        if (!part.key().endsWith(QLatin1String("metadata.xml")) || !part.value().contains("cellMetadata"))
            continue;
        const QVector<bool> records = dynamicRecords(part.value());
        // The first part that fits decides: cm 1 reads entry 0, and a number past the end answers
        // false.
        return record <= records.size() && records.at(record - 1);
    }
    return false;
}

// The formula must already be an array formula and must stay in the top left cell of the new
// block; otherwise nothing changes and the result is false.
bool setArrayBlock(Worksheet &sheet, int row, int column, const CellRange &block)
{
    auto *data = static_cast<WorksheetData *>(SheetAccess::data(&sheet));
    const auto formula = data->formulas.find(WorksheetData::key(row, column));
    if (formula == data->formulas.end() || formula->formula.formulaType() != CellFormula::ArrayType
        || block.firstRow() != row || block.firstColumn() != column)
        return false;
    // Copied before the formula is overwritten, because the old block is still needed for the
    // change notes.
    const CellRange old = formula->formula.reference();
    CellFormula changed(formula->formula.formulaText(), block, CellFormula::ArrayType);
    formula->formula = changed;
    // Both blocks are noted, so cells that a shrinking block leaves behind count as changed too.
    if (old.isValid())
        data->noteChange(old);
    data->noteChange(block);
    return true;
}

} // namespace Xlsx
