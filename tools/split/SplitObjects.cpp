#include "tools/split/SplitObjects.h"

#include "workers/Worker.h"

#include <SheetDoc.h>
#include <xlsxdocument.h>
#include <xlsxpackage.h>
#include <xlsxsheetcharts.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QAxObject>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

QByteArray xlsBytes(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) != 0)
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether a sheet of the package at `path` may have a drawing (pictures, charts, shapes) or notes: some part's
// relationships name one. Only their small parts are read; a package that does not open counts as having them, so
// that the whole read meets what is wrong with it.
bool mayHoldObjects(const QString &path)
{
    Xlsx::PackageReader package;
    if (!package.open(path))
        return true;
    for (const QString &part : package.partNames()) {
        if (!part.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
            continue;
        QByteArray rels;
        if (!package.read(part, &rels) || rels.contains("/drawing") || rels.contains("/comments"))
            return true;
    }
    return false;
}

bool isXlsx(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm");
}

// The worksheet by its name, else by its place; null when there is none.
const Xlsx::Worksheet *worksheetOf(const Xlsx::Document *book, int index, const QString &name)
{
    if (!book)
        return nullptr;
    const int named = int(book->sheetNames().indexOf(name));
    return dynamic_cast<const Xlsx::Worksheet *>(book->workbook()->sheet(named >= 0 ? named : index));
}

} // namespace

SplitObjects::SplitObjects(Worker *worker, const SheetDoc &source, const QString &sheetName)
    : m_worker(worker)
    , m_carrier(std::make_unique<SheetDocObjects::ObjectCarrier>(source))
    , m_filePath(source.m_filePath)
    , m_sheetName(sheetName)
{
}

SplitObjects::SplitObjects(Worker *worker, const QString &path, int sheet, const QString &sheetName)
    : m_worker(worker)
    , m_filePath(path)
    , m_sheetName(sheetName)
    , m_sheet(sheet)
{
    if (!isXlsx(path)) {
        m_carrier = std::make_unique<SheetDocObjects::ObjectCarrier>(xlsBytes(path), sheet);
        return;
    }
    // A package whose sheets have no drawing and no notes is not read a second time: it has nothing to carry.
    if (mayHoldObjects(path))
        m_xlsxBook = std::make_unique<Xlsx::Document>(path);
    m_carrier = std::make_unique<SheetDocObjects::ObjectCarrier>(worksheetOf(m_xlsxBook.get(), sheet, sheetName));
}

SplitObjects::~SplitObjects() = default;

void SplitObjects::leftOut(const QStringList &kinds)
{
    for (const QString &kind : kinds)
        if (!m_leftOut.contains(kind))
            m_leftOut.append(kind);
}

void SplitObjects::dropChartsReadingOthers(QAxObject *piece, const QStringList &held)
{
    const Xlsx::Worksheet *sheet = worksheetOf(m_xlsxBook.get(), m_sheet, m_sheetName);
    if (!sheet || !piece)
        return;
    const QVector<Xlsx::SheetChart> charts = Xlsx::sheetCharts(*sheet);
    QVector<bool> gone(charts.size(), false);
    bool any = false;
    for (int k = 0; k < charts.size(); ++k) {
        for (const Xlsx::ChartReference &reference : charts.at(k).references)
            for (const Xlsx::ChartCells &block : reference.blocks)
                if (!block.sheet.isEmpty() && !held.contains(block.sheet, Qt::CaseInsensitive))
                    gone[k] = any = true;
    }
    if (!any)
        return;
    // The suite lists the drawing's objects in its order: its charts are those of the sheet, one for one, unless
    // some are of kinds not read here (inside groups, the newer kinds), when none can be told apart.
    std::unique_ptr<QAxObject> shapes(piece->querySubObject("Shapes"));
    const int count = shapes ? shapes->property("Count").toInt() : 0;
    QVector<int> chartShapes;
    for (int i = 1; i <= count; ++i) {
        std::unique_ptr<QAxObject> shape(shapes->querySubObject("Item(int)", i));
        if (shape && shape->property("Type").toInt() == 3)
            chartShapes.append(i);
    }
    if (chartShapes.size() != charts.size())
        return;
    for (int k = charts.size() - 1; k >= 0; --k) {
        if (!gone.at(k))
            continue;
        std::unique_ptr<QAxObject> shape(shapes->querySubObject("Item(int)", chartShapes.at(k)));
        if (shape)
            shape->dynamicCall("Delete()");
    }
}

void SplitObjects::carry(const Xlsx::CellRange &block, Along along, int row, int column, SheetDoc *target, int piece)
{
    Xlsx::Worksheet *to = target && target->m_xlsx ? target->m_xlsx->currentWorksheet() : nullptr;
    if (m_carrier->isEmpty() || (target && !to) || !block.isValid())
        return;
    // Pieces are written one after another: the last one's blocks count no more.
    if (piece != m_piece)
        m_carrier->forget(quint64(std::exchange(m_piece, piece)));
    const Xlsx::CellRange lines = along == Along::Columns
        ? Xlsx::CellRange(1, block.firstColumn(), Xlsx::MaxRows, block.lastColumn())
        : along == Along::Rows ? Xlsx::CellRange(block.firstRow(), 1, block.lastRow(), Xlsx::MaxColumns)
                               : block;
    warn(fresh(m_carrier->carry({}, lines, row - block.firstRow(), column - block.firstColumn(), to, quint64(piece))),
         QStringLiteral("无法转换，已略过"));
}

void SplitObjects::finish()
{
    // A chart whose cells went into no one piece together is named as in no piece, wherever its place went, as
    // the suites' copies leave it.
    m_carrier->forget(quint64(std::exchange(m_piece, 0)));
    const QStringList missed = m_carrier->missed();
    warn(missed, QStringLiteral("不在拆分的区域内，已略过"));
    QStringList unconverted;
    for (const QString &kind : qAsConst(m_leftOut))
        if (!missed.contains(kind))
            unconverted.append(kind);
    warn(fresh(unconverted), QStringLiteral("无法转换，已略过"));
    m_leftOut.clear();
}

QStringList SplitObjects::fresh(const QStringList &kinds)
{
    QStringList fresh;
    for (const QString &kind : kinds) {
        if (!m_named.contains(kind)) {
            m_named.append(kind);
            fresh.append(kind);
        }
    }
    return fresh;
}

void SplitObjects::warn(const QStringList &kinds, const QString &why)
{
    for (const QString &kind : kinds)
        emit m_worker->workerWarning(
            QStringLiteral("<%1>的工作表<%2>中的%3%4").arg(m_filePath, m_sheetName, kind, why));
}
