#include "sheetdoc_rows.h"

#include "SheetDoc.h"
#include "sheetdoc_p.h"
#include "xls.h"

#include <xlsxdocument.h>
#include <xlsxworksheet.h>

namespace {

// Looks kept per reader; a sheet of more distinct looks works the rest out per cell.
constexpr int lookLimit = 256;

// The number format code of a cell of the sheet open in `doc` (xlsx or xls); empty for General and for none.
QString numberFormatCode(const SheetDoc &doc, int row, int column)
{
    Xlsx::Format format;
    if (doc.m_fileType == SheetDoc::XlsxType && doc.m_xlsx) {
        if (const Xlsx::Cell *cell = doc.m_xlsx->cellAt(row, column))
            format = cell->format();
    } else if (doc.m_fileType == SheetDoc::XlsType && doc.m_xlsSheet && doc.m_xlsBook) {
        const std::optional<Xls::Cell> cell = doc.m_xlsSheet->cell(row - 1, column - 1);
        const Xls::ExtendedFormat *xf = cell ? doc.m_xlsBook->xf(cell->xfIndex) : nullptr;
        // A code the workbook gives wins over the built-in one of its index.
        if (const std::string *code = xf ? doc.m_xlsBook->numberFormat(xf->formatIndex) : nullptr)
            format.setNumberFormat(QString::fromStdString(*code));
        else if (xf && xf->formatIndex != 0)
            format.setNumberFormatIndex(xf->formatIndex);
    }
    const QString code = format.numberFormat();
    return code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? QString() : code;
}

} // namespace

SheetRowReader::SheetRowReader(SheetDoc &doc) : m_doc(doc) {}

void SheetRowReader::read(int row, QVector<Cell> &cells)
{
    if (m_lastLook.size() < cells.size())
        m_lastLook.resize(cells.size());
    while (m_hiddenColumns.size() < cells.size())
        m_hiddenColumns.append(qint8(-1));
    const bool rowHidden = m_doc.isRowHidden(row);
    // One key for every cell, its fields set anew per cell: a new key would make a format of its own each time.
    static const Xlsx::Format noFormat;
    LookKey key{false, false, -1, noFormat};
    for (int k = 0; k < cells.size(); ++k) {
        Cell &cell = cells[k];
        cell.value = m_doc.read(row, k + 1, Qt::DisplayRole);
        cell.error = false;
        bool computed = false;
        key.exists = false;
        key.number = false;
        key.xfIndex = -1;
        key.format = noFormat;
        if (m_doc.m_fileType == SheetDoc::XlsxType) {
            if (const Xlsx::Cell *stored = m_doc.m_xlsx->cellAt(row, k + 1)) {
                key.exists = true;
                key.format = stored->format();
                cell.error = stored->cellType() == Xlsx::Cell::ErrorType;
                computed = stored->cellType() == Xlsx::Cell::EmptyType && stored->hasFormula();
                // A formula's computed number aligns as a number, as read() tells.
                const int kind = cell.value.userType();
                key.number = stored->cellType() == Xlsx::Cell::NumberType
                             || (stored->hasFormula() && !stored->value().isValid()
                                 && (kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong));
            }
        } else if (m_doc.m_fileType == SheetDoc::XlsType && m_doc.m_xlsSheet) {
            if (const std::optional<Xls::Cell> stored = m_doc.m_xlsSheet->cell(row - 1, k)) {
                key.exists = true;
                key.number = stored->type == Xls::ValueType::Number;
                key.xfIndex = stored->xfIndex;
                cell.error = stored->type == Xls::ValueType::Error;
                computed = stored->recordType == Xls::RecordType::Formula && stored->type == Xls::ValueType::Text
                    && stored->text().empty();
            }
        }
        // read() gave such a formula's computed value: an error it computes is an error value too.
        if (computed)
            cell.error = cell.value.userType() == QMetaType::QString
                && SheetDocPrivate::isErrorText(cell.value.toString());
        cell.rowHidden = rowHidden;
        qint8 &columnHidden = m_hiddenColumns[k];
        if (columnHidden < 0)
            columnHidden = m_doc.isColumnHidden(k + 1) ? 1 : 0;
        cell.columnHidden = columnHidden == 1;
        const Look &look = lookOf(row, k + 1, key);
        cell.fill = look.fill;
        cell.text = look.text;
        cell.alignment = look.alignment;
        cell.font = look.font;
        cell.numberFormat = look.numberFormat;
    }
}

bool SheetRowReader::releaseRowsUpTo(int row)
{
    Xlsx::Worksheet *sheet = m_doc.m_fileType == SheetDoc::XlsxType && m_doc.m_xlsx
        ? m_doc.m_xlsx->currentWorksheet()
        : nullptr;
    return sheet && sheet->dropCellsUpTo(row);
}

// The look of the cell at (row, column) whose key is `key`: a kept one, or one worked out now through read() and
// numberFormatCode().
const SheetRowReader::Look &SheetRowReader::lookOf(int row, int column, const LookKey &key)
{
    const auto same = [&key](const LookKey &look) {
        return look.exists == key.exists && look.number == key.number && look.xfIndex == key.xfIndex
            && look.format == key.format;
    };
    int &hint = m_lastLook[column - 1];
    if (hint < m_looks.size() && same(m_looks.at(hint)))
        return m_looks.at(hint);
    for (int i = 0; i < m_looks.size(); ++i) {
        if (same(m_looks.at(i))) {
            hint = i;
            return m_looks.at(i);
        }
    }
    Look look;
    static_cast<LookKey &>(look) = key;
    look.fill = m_doc.read(row, column, Qt::BackgroundRole).value<QColor>();
    look.text = m_doc.read(row, column, Qt::ForegroundRole).value<QColor>();
    look.alignment = m_doc.read(row, column, Qt::TextAlignmentRole).toUInt();
    look.font = m_doc.read(row, column, Qt::FontRole).value<QFont>();
    look.numberFormat = numberFormatCode(m_doc, row, column);
    if (m_looks.size() >= lookLimit) {
        m_uncached = look;
        return m_uncached;
    }
    hint = m_looks.size();
    m_looks.append(look);
    return m_looks.at(hint);
}
