#include "tools/merge/UnionBook.h"

#include "Base/Prompt.h"
#include "dialogs/NameSetDialog.h"
#include "tools/merge/WorkerUnionBookCom.h"
#include "tools/merge/WorkerUnionBookXlsx.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

namespace {
constexpr int RangeButtonColumn = 6;
const QString DetailText = QStringLiteral("详情");
const QString AdjustText = QStringLiteral("调整");
} // namespace

UnionBook::UnionBook(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    qRegisterMetaType<const QList<WorkBookInfo *> *>("const QList<WorkBookInfo*>*");
    qRegisterMetaType<NameType>("NameType");

    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    // Connected after the mode is preset, so a new page keeps the base's "详情".
    connect(comboBoxMode, &QComboBox::currentTextChanged, this, &UnionBook::relabelRangeButtons);

    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用您电脑的办公软件完成合并，相当于整个Sheet复制，表格内的图片、样式、公式、页面设置等都不会丢失，而且表越多使用调用模式速度越快。"),
          QStringLiteral("普通模式：不依赖办公软件，仅提取单元格内容，支持批量调整行列范围，不支持公式、图片等。")}});
    ExcelBaseSheet::getAboutList();
}

void UnionBook::relabelRangeButtons()
{
    rangeButtonText = comboBoxMode->currentIndex() == 0 ? DetailText : AdjustText;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        if (auto *button = qobject_cast<QPushButton *>(m_tableWidget->cellWidget(row, RangeButtonColumn)))
            button->setText(rangeButtonText);
    }
}

void UnionBook::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    auto *dialog = new NameSetDialog({NameType::SheetName, NameType::FileName, NameType::FileSheetName}, this,
                                     QStringLiteral("请选择合并后的工作表名"));
    connect(dialog, &NameSetDialog::signalOnNameSetDialogAccept, this, &UnionBook::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

QString UnionBook::outputPathFor(const QString &chosen) const
{
    QString path = chosen;
    // The save dialog does not add the suffix everywhere; the output is always an xlsx workbook.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    const auto isInput = [this](const QString &candidate) {
        const QFileInfo info(candidate);
        for (const WorkBookInfo *book : workBookList) {
            const QFileInfo input(book->filePath);
            if (input == info || (info.exists() && input.canonicalFilePath() == info.canonicalFilePath()))
                return true;
        }
        return false;
    };
    if (!isInput(path))
        return path;
    // A listed workbook is never trashed to make room: the output takes the first free name beside it.
    const QFileInfo info(path);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    QString candidate;
    for (int n = 1;; ++n) {
        candidate = stem + QStringLiteral("-%1.").arg(n) + info.suffix();
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink() && !isInput(candidate))
            return candidate;
    }
}

void UnionBook::slotOnDialogAccept(NameType nameType)
{
    const QString proposed = desktopPath + QLatin1Char('/') + windowTitle() + QLatin1Char('-')
        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
    const QString chosen = Prompt::saveFileName(this, QStringLiteral("选择位置"), proposed,
                                                QStringLiteral("Microsoft Excel 2007(*.xlsx)"));
    if (chosen.isEmpty())
        return;
    const QString filePathExport = outputPathFor(chosen);
    if (!Worker::removeFile(filePathExport)) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("导出失败：导出位置存在同名文件且无法删除：\n") + filePathExport,
                            QMessageBox::Ok);
        return;
    }

    // One task, one receiver: a worker of an earlier task never gets this request.
    disconnect(this, &UnionBook::signalToUnionBook, nullptr, nullptr);
    QThread *thread = new QThread;
    Worker *worker = nullptr;
    if (isCom) {
        auto *comWorker = new WorkerUnionBookCom;
        connect(this, &UnionBook::signalToUnionBook, comWorker, &WorkerUnionBookCom::slotToUnionBook);
        worker = comWorker;
    } else {
        auto *xlsxWorker = new WorkerUnionBookXlsx;
        connect(this, &UnionBook::signalToUnionBook, xlsxWorker, &WorkerUnionBookXlsx::slotToUnionBook);
        worker = xlsxWorker;
    }
    worker->moveToThread(thread);
    startWorker(worker, thread);
    emit signalToUnionBook(&workBookList, filePathExport, nameType);
}
