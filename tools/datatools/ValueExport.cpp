// "提取本列唯一值" and "提取本列重复值": the distinct values of the clicked column, or its repeated values with their
// counts, written into a one-sheet workbook that the user names. The page's table stays as it is.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/ValueExport.h"

#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TablePage.h"
#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <xlsxdocument.h>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <memory>

namespace DataTools {

namespace {

// Writes the rows into a new workbook at a path the user chooses: the header (the column title, then
// `headAfterTitle`), then `rows`, which gets the workbook and writes from row 2.
template <class Rows>
void exportValues(DataToolBox *page, int col, const QString &ending, const QString &sheetName,
                  const QStringList &headAfterTitle, Rows rows)
{
    const QString title = page->model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    // The suggested name is cleaned so that a title holding "/" cannot point into another folder.
    const QString suggested =
        desktopPath + QLatin1Char('/') + validName(page->fileBaseName + QStringLiteral("【") + title + ending, 1);
    QString path = TableExport::askSavePath(page, suggested);
    if (path.isEmpty())
        return;
    // The loaded workbook itself is never replaced: the export then takes the first free "-1", "-2" name. A file
    // already at the path stays until the new one is written whole.
    path = TableExport::exportTarget(path, page->filePath.isEmpty() ? QStringList() : QStringList{page->filePath});
    std::unique_ptr<SheetDoc> doc(
        new SheetDoc(FileReplace::temporaryPath(path), nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
    bool trashRefused = false;
    doc->replaceOnSave(path, [&trashRefused](const QString &old) {
        trashRefused = !Worker::removeFile(old);
        return !trashRefused;
    });
    // The cause of a refused save reaches the page's error box; an old file that stays has a box of its own.
    QObject::connect(doc.get(), &SheetDoc::signExcelError, page, &ExcelBase::slotToShowExcelError);
    if (!doc->openSheet(0)) {
        Prompt::warning(page, QStringLiteral("提示"), QStringLiteral("创建导出文件失败：\n") + path);
        return;
    }
    if (doc->m_xlsx)
        doc->m_xlsx->renameSheet(QStringLiteral("Sheet1"), sheetName);
    doc->setHead(QStringList{title} + headAfterTitle, 1);
    rows(doc.get());
    if (doc->save())
        Prompt::information(page, QStringLiteral("提示"), TablePage::exportSucceededText(path));
    else if (trashRefused)
        TableExport::showRefusal(page, TableExport::removeRefusal + path);
    else
        Prompt::warning(page, QStringLiteral("提示"),
                        QStringLiteral("写入文件失败\n如果该文件已打开，请先关闭文件\n") + path);
}

} // namespace

void DistinctValues::reserve(int count)
{
    m_values.reserve(count);
    m_next.reserve(count);
}

void DistinctValues::add(const QVariant &value)
{
    const int index = m_values.size();
    // Only numbers are keyed by value: the text "00123" is never the number 123, whichever comes first.
    bool number = false;
    double asNumber = 0;
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        asNumber = value.toDouble(&number);
        break;
    default:
        break;
    }
    // 0 and -0 stay apart, as their texts would.
    quint64 bits = 0;
    if (number)
        std::memcpy(&bits, &asNumber, sizeof bits);
    int *first = nullptr;
    if (number) {
        const auto found = m_numbers.find(bits);
        first = found == m_numbers.end() ? nullptr : &found.value();
    } else {
        const auto found = m_texts.find(value.toString());
        first = found == m_texts.end() ? nullptr : &found.value();
    }
    if (!first) {
        if (number)
            m_numbers.insert(bits, index);
        else
            m_texts.insert(value.toString(), index);
    } else {
        int i = *first;
        while (true) {
            // Numbers share a chain only when their bits are equal; other values must be of one kind too.
            if (number || (m_values.at(i).userType() == value.userType() && m_values.at(i) == value))
                return;
            if (m_next.at(i) < 0)
                break;
            i = m_next.at(i);
        }
        m_next[i] = index;
    }
    m_next.append(-1);
    m_values.append(value);
}

void exportDistinctValues(DataToolBox *page, int col, int rowCount)
{
    DistinctValues distinct;
    distinct.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const QVariant value = page->model->data(page->model->index(r, col), Qt::DisplayRole);
        if (value.isNull() || value.toString().isEmpty())
            continue;
        distinct.add(value);
    }
    if (distinct.values().isEmpty())
        return;
    exportValues(page, col, QStringLiteral("】唯一值.xlsx"), QStringLiteral("提取唯一值"), {},
                 [&](SheetDoc *doc) {
                     const QList<QVariant> &values = distinct.values();
                     for (int i = 0; i < values.size(); ++i)
                         doc->write(i + 2, 1, values.at(i), Qt::EditRole);
                 });
}

void exportRepeatedValues(DataToolBox *page, int col, int rowCount)
{
    // Counted in a hash; the repeated texts are then put in QString order, the order of an ordered map.
    QHash<QString, int> counts;
    counts.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const QString text = variantToText(page->model->data(page->model->index(r, col), Qt::DisplayRole));
        if (!text.isEmpty())
            ++counts[text];
    }
    if (counts.isEmpty())
        return;
    QStringList repeated;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > 1)
            repeated.append(it.key());
    }
    if (repeated.isEmpty()) {
        Prompt::information(page, QStringLiteral("提示"), QStringLiteral("本列没有发现重复值"));
        return;
    }
    std::sort(repeated.begin(), repeated.end());
    exportValues(page, col, QStringLiteral("】重复值.xlsx"), QStringLiteral("提取重复值"), {QStringLiteral("次数")},
                 [&](SheetDoc *doc) {
                     for (int i = 0; i < repeated.size(); ++i) {
                         doc->write(i + 2, 1, repeated.at(i), Qt::EditRole);
                         doc->write(i + 2, 2, counts.value(repeated.at(i)), Qt::EditRole);
                     }
                 });
}

} // namespace DataTools
