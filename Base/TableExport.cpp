/*
 * Takes a table from the choice of a save path to a finished xlsx file and builds the formats its
 * cells are written with. The caller settles the path first, then createWorkbook opens a document
 * under a temporary name and notes the real path on it as a property. That property links the
 * steps: save and targetOf read it to tell such a document from one that is written where it lies.
 * The format functions stand apart from this and turn model roles into workbook formats, with
 * CellFormats sharing the results between cells.
 */
#include "Base/TableExport.h"

#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "workers/Worker.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFont>
#include <QPointer>

#include <sheetdoc_replace.h>
#include <xlsxsaveerror.h>

#include <cmath>

namespace TableExport {

const QString dialogTitle = QStringLiteral("导出表格");
const QString dialogFilter = QStringLiteral("Microsoft Excel 2007(*.xlsx)");
// showRefusal recognises this case by the text's beginning, so save must put nothing before it;
// the path follows the line break.
const QString removeRefusal = QStringLiteral("导出失败：导出位置存在同名文件且无法删除：\n");
const QString createRefusal = QStringLiteral("导出文件创建失败");
const QString saveRefusal = QStringLiteral("导出失败，如果有同名文件已打开，请先关闭文件");
const QString exportSucceeded = QStringLiteral("导出成功");
const QString formatRefusal = QStringLiteral("导出失败：只能导出为xlsx文件：\n");

QString askSavePath(QWidget *parent, const QString &defaultPath, bool xlsxOnly)
{
    const QString path = Prompt::saveFileName(parent, dialogTitle, defaultPath, dialogFilter);
    // Tables are written as xlsx workbooks only: a name of another format is refused once, before anything is
    // written, rather than a workbook written under a name that promises csv.
    if (xlsxOnly && !path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        Prompt::warning(parent, QStringLiteral("提示"), formatRefusal + path);
        return QString();
    }
    return path;
}

namespace {

bool isInput(const QString &path, const QStringList &inputs)
{
    // A path where no file exists yet has an empty canonical path, so it is no input and is used
    // as chosen.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &input : inputs) {
        // Canonical paths are compared so that an input reached through a link or a relative
        // spelling still counts as the same file.
        if (!input.isEmpty() && QFileInfo(input).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

// "a.xlsx" -> "a-1.xlsx", "a-2.xlsx"... the first that does not exist.
QString firstFreePath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    // Only the last suffix is split off: "a.b.xlsx" gives "a.b" and ".xlsx", so the first
    // candidate is "a.b-1.xlsx".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = folder + base + QLatin1Char('-') + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

QString exportTarget(const QString &path, const QStringList &inputs)
{
    return isInput(path, inputs) ? firstFreePath(path) : path;
}

namespace {

const char targetProperty[] = "exportTarget";

} // namespace

SheetDoc *createWorkbook(QWidget *messageParent, const QString &path, ExcelBase *errorPage)
{
    const QString temporary = FileReplace::temporaryPath(path);
    auto *doc = new SheetDoc(temporary, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    doc->setProperty(targetProperty, path);
    // Whatever the temporary name holds when the workbook goes (an export that failed or was never saved) goes too.
    QObject::connect(doc, &QObject::destroyed, [temporary] { QFile::remove(temporary); });
    if (errorPage) {
        QPointer<ExcelBase> page(errorPage);
        // The text arrives by value because replace edits it in place; the user then reads the
        // chosen path instead of the temporary one.
        QObject::connect(doc, &SheetDoc::signExcelError, errorPage, [page, temporary, path](QString text) {
            if (page)
                page->slotToShowExcelError(text.replace(temporary, path));
        });
    }
    if (!doc->openSheet(0)) {
        Prompt::information(messageParent, QStringLiteral("提示"), createRefusal);
        // Deleting the document also fires the destroyed handler above, which removes whatever was
        // made under the temporary name.
        delete doc;
        return nullptr;
    }
    return doc;
}

QString targetOf(const SheetDoc *doc)
{
    const QString target = doc->property(targetProperty).toString();
    return target.isEmpty() ? doc->m_filePath : target;
}

bool save(SheetDoc *doc, QString *refusal)
{
    const QString target = doc->property(targetProperty).toString();
    // Without the property the document has no separate target, so saving it is the whole job and
    // there is no replacing step.
    if (target.isEmpty()) {
        if (doc->save())
            return true;
        if (refusal)
            *refusal = saveRefusal;
        return false;
    }
    QString reason;
    const bool saved = doc->save();
    if (!saved && doc->m_xlsx)
        reason = Xlsx::saveError(*doc->m_xlsx);
    bool trashRefused = false;
    // Passed to commit for dealing with the old target file; the captured flag remembers a failed
    // removal, so that the refusal can name that cause.
    const auto putAside = [&trashRefused](const QString &old) {
        trashRefused = !Worker::removeFile(old);
        return !trashRefused;
    };
    // The && keeps commit from running after a failed write, so the target is not touched then.
    if (saved && FileReplace::commit(doc->m_filePath, target, putAside, &reason))
        return true;
    if (refusal) {
        *refusal = trashRefused          ? removeRefusal + target
                   : reason.isEmpty() ? saveRefusal
                                      : QStringLiteral("导出失败：") + reason;
    }
    return false;
}

void showRefusal(QWidget *parent, const QString &refusal)
{
    if (refusal.startsWith(removeRefusal))
        Prompt::information(parent, QStringLiteral("提示"), refusal);
    else
        Prompt::warning(parent, QStringLiteral("错误"), refusal.isEmpty() ? saveRefusal : refusal);
}

Xlsx::Format headerFormat(Xlsx::Format format, const QVariant &headerFont)
{
    // The font goes first, so that bold and size 11 hold whatever weight and size it brings.
    format.setFont(SheetDoc::fontOf(headerFont));
    format.setFontBold(true);
    format.setFontSize(11);
    return format;
}

Xlsx::Format cellFormat(Xlsx::Format format, const QAbstractItemModel *model, const QModelIndex &index,
                        const QVariant &value)
{
    // A number, date, time or text keeps the number format its cell had in the workbook it was loaded from (a
    // text its "@").
    const QString kept = model->data(index, GridStore::NumberFormatRole).toString();
    const int type = value.userType();
    const bool shownByFormat = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float
        || type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime
        || type == QMetaType::QString;
    // Values outside the listed types, such as a bool or an empty value, get the format of their
    // type even if a number format was kept.
    format.setNumberFormat(shownByFormat && !kept.isEmpty() ? kept : SheetDoc::numberFormatFor(value));
    const QFont font = SheetDoc::fontOf(model->data(index, Qt::FontRole));
    format.setFont(font);
    // A font holds either a pixel or a point size; the other one is -1.
    const int size = qMax(font.pixelSize(), font.pointSize());
    // Ten is the floor: a font of 9 points (pixel size -1) is written as 10, one of 14 pixels as
    // 14.
    format.setFontSize(size > 10 ? size : 10);
    // A cell without a fill (an empty brush) gets none, which keeps the sheet's gridlines; a white fill is written.
    const QColor fill = SheetDoc::colorOf(model->data(index, Qt::BackgroundRole));
    if (fill.isValid())
        format.setPatternBackgroundColor(fill);
    format.setFontColor(SheetDoc::colorOf(model->data(index, Qt::ForegroundRole)));
    bool ok = false;
    // A cell without an alignment fails the conversion and goes on with flags 0, leaving the
    // choice to the two helpers below.
    unsigned flags = model->data(index, Qt::TextAlignmentRole).toUInt(&ok);
    if (!ok)
        flags = 0;
    format.setHorizontalAlignment(SheetDoc::getHorAlignment(flags, value));
    format.setVerticalAlignment(SheetDoc::getVerAlignment(flags));
    return format;
}

CellFormats::CellFormats(const Xlsx::Format &base)
    : m_make([base](const QAbstractItemModel *model, const QModelIndex &index, const QVariant &value) {
          return cellFormat(base, model, index, value);
      })
{
}

CellFormats::CellFormats(Maker make)
    : m_make(std::move(make))
{
}

// Use the returned reference before the next call: for a value of a type not kept it points to
// m_last, which the next such value overwrites.
const Xlsx::Format &CellFormats::of(const GridStore *grid, int row, int column, const GridCell &cell)
{
    const QVariant &value = cell.value;
    const int type = value.userType();
    if (type < 0 || type >= QMetaType::User) {
        m_last = m_make(grid, grid->index(row, column), value);
        return m_last;
    }
    // A date and time is shown as a time, a date or both (SheetDoc::numberFormatFor): one kind each, told apart by
    // the length of that format.
    const int shown = type == QMetaType::QDateTime ? int(SheetDoc::numberFormatFor(value).size()) : 0;
    // The look counts by its address, so looks must stay alive as long as this cache is used. The
    // type sits above the low eight bits, which hold the length of the date format: a double (type
    // 6) gives 6 * 256 + 0 = 1536.
    const QPair<const void *, int> key(cell.look(), type << 8 | shown);
    auto found = m_made.constFind(key);
    if (found == m_made.constEnd())
        found = m_made.insert(key, m_make(grid, grid->index(row, column), value));
    return *found;
}

int columnWidthFromPixels(int pixels)
{
    const double width = pixels / 10.0;
    // 85 pixels give 8.5 and so 9, 120 give 12; 80 or fewer, zero and negative widths included,
    // give 8.
    return width > 8 ? int(std::ceil(width)) : 8;
}

} // namespace TableExport
