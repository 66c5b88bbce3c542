#pragma once
// Writing a shown table into a new xlsx workbook, shared by the table pages, their loader worker and the header
// menu's export of matching rows: the choice of the target file, the new workbook, the format of a header cell and
// of a body cell taken from the model's roles, and the column width a view column stands for.
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include <xlsxformat.h>

class ExcelBase;
class QAbstractItemModel;
class QModelIndex;
class QWidget;
class SheetDoc;

class GridStore;
struct GridCell;

namespace TableExport {

// The shared texts of a table export.
extern const QString dialogTitle;     // "导出表格"
extern const QString dialogFilter;    // "Microsoft Excel 2007(*.xlsx)"
extern const QString removeRefusal;   // "导出失败：导出位置存在同名文件且无法删除：\n"
extern const QString createRefusal;   // "导出文件创建失败"
extern const QString saveRefusal;     // "导出失败，如果有同名文件已打开，请先关闭文件"
extern const QString exportSucceeded; // "导出成功"
extern const QString formatRefusal;   // "导出失败：只能导出为xlsx文件：\n"

// Asks where to write, starting at defaultPath; empty when cancelled, or when the name chosen is not an xlsx
// workbook's (the user told once). A caller that fits the name to the format it writes itself passes
// `xlsxOnly` false.
QString askSavePath(QWidget *parent, const QString &defaultPath, bool xlsxOnly = true);

// Where an export chosen at `path` goes: `path` itself, or for one of `inputs` (the workbook the table came from)
// the first free name with "-1", "-2"... before the suffix. Nothing is touched: a workbook of createWorkbook replaces
// a file there only once it is saved whole.
QString exportTarget(const QString &path, const QStringList &inputs = {});

// A new workbook for `path` with its first sheet open, or null after telling the user it could not be made.
// With an errorPage, the workbook's errors are shown in that page's error box. The workbook is written under a
// temporary name beside `path` and takes its place only in save(): a file already there stays until then.
SheetDoc *createWorkbook(QWidget *messageParent, const QString &path, ExcelBase *errorPage);

// The file a workbook of createWorkbook goes to (its own path otherwise).
QString targetOf(const SheetDoc *doc);

// Saves a workbook of createWorkbook and puts it in place of its target, the old file there moving to the recycle
// bin; a workbook of another kind is saved where it is. When that fails, the target is as it was and `refusal`
// (when given) holds the text to show: the cause ("导出失败：" and the reason) where one is known, else saveRefusal.
bool save(SheetDoc *doc, QString *refusal = nullptr);

// Shows what save() refused: an old file that could not be removed in the information box "提示", any other
// refusal in the warning box "错误".
void showRefusal(QWidget *parent, const QString &refusal);

// `format` with the font of a header section, bold and of size 11.
Xlsx::Format headerFormat(Xlsx::Format format, const QVariant &headerFont);

// `format` with what the model cell carries: for a number, date or time the number format its cell kept from the
// workbook (GridStore::NumberFormatRole), else one by the value's type; the font (at least size 10), the background
// (none for a cell without fill, an empty brush; a white fill is written) and text colours and the alignment.
Xlsx::Format cellFormat(Xlsx::Format format, const QAbstractItemModel *model, const QModelIndex &index,
                        const QVariant &value);

// cellFormat for the cells of GridStores, made once for each look and kind of value and shared: what the format
// takes from a cell is its look (one kept object per look) and its value's type (for a date and time, which of its
// three number formats), so a million cells in a few looks build a few formats.
class CellFormats
{
public:
    // How a format is made for a cell (the model, the cell's index there, its value).
    using Maker = std::function<Xlsx::Format(const QAbstractItemModel *, const QModelIndex &, const QVariant &)>;
    // Formats of cellFormat on `base`.
    explicit CellFormats(const Xlsx::Format &base);
    // Formats of `make`, which must take from a cell only what cellFormat takes (its look and its value's type).
    explicit CellFormats(Maker make);
    // The format of `cell`, which is the cell (row, column) of `grid`.
    const Xlsx::Format &of(const GridStore *grid, int row, int column, const GridCell &cell);

private:
    Maker m_make;
    QHash<QPair<const void *, int>, Xlsx::Format> m_made; // by kept look and kind of value
    Xlsx::Format m_last; // the latest made for a value of a type not kept
};

// The sheet column width for a view column `pixels` wide: a tenth, rounded up, and never below 8.
int columnWidthFromPixels(int pixels);

} // namespace TableExport
