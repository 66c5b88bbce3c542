#include "tools/extract/CreateWord.h"

#include "dialogs/Prompt.h"
#include "workers/OutputReplace.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <QAxObject>
#include <sheetdoc_replace.h>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMutexLocker>
#include <QPushButton>
#include <QThread>

#include <memory>

// ---- page ----

CreateWord::CreateWord(const AppInfo &info, QWidget *parent)
    : ExcelBaseLine(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    qRegisterMetaType<QList<TaskVarInfo>>("QList<TaskVarInfo>");
    pushButtonTemplate->setIcon(QIcon(QStringLiteral(":/images/button/docx.png")));
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    suffixList << QStringLiteral("docx") << QStringLiteral("doc");
    aboutList << AboutInfo{QStringLiteral("特别说明"), {QStringLiteral("本功能（文档相关功能）只支持调用Office Word, 不支持WPS。")}};
    aboutList << AboutInfo{QStringLiteral("提示缺少文件名列？"),
                           {QStringLiteral("任务信息表的每一行数据都用来生成一个文件，所以每一行都要指定一个生成的文件名。"),
                            QStringLiteral("任务信息表如果是刚加的一列文件名，记得点一下保存文件，再重新导入。")}};
    aboutList << AboutInfo{QStringLiteral("有大括号变量没有替换成功？"),
                           {QStringLiteral("请检查模板表和任务信息表，一般是多空格或换行符导致没匹配成功。"),
                            QStringLiteral("早期版本只支持英文大括号，4.0之后的版本才支持中文大括号。")}};
    aboutList << AboutInfo{QStringLiteral("Word标题、段落是否支持大括号？"),
                           {QStringLiteral("不支持在Word中表格范围外设置大括号变量，您可以设置无边框样式实现。")}};
    ExcelBaseLine::getAboutList();
}

void CreateWord::slotOnPushButtonStartClicked()
{
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("模板"), QStringLiteral("任务信息"), true, false, true))
        return;
    // A document shows what the task table shows: a date as its format writes it, numbers as formatted.
    const QList<TaskVarInfo> taskVarInfoList = readTaskVarList(1, true);
    if (taskVarInfoList.isEmpty())
        return;
    const QString directory = Prompt::existingFolder(this, QStringLiteral("选择文件夹"), desktopPath);
    if (directory.isEmpty())
        return;
    launchWorker(&CreateWord::signalToCreateWord, &WorkerCreateWord::slotToCreateWord, templatePath, directory,
                 taskVarInfoList);
}

// ---- worker ----

std::atomic<int> WorkerCreateWord::pauseAfterCopy{1000};

WorkerCreateWord::WorkerCreateWord(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerCreateWord::slotToCreateWord(QString filePathTmpl, QString directory, QList<TaskVarInfo> taskVarInfoList)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    // The template and the task table are never replaced: an output named like either takes a "-1" name.
    TaskOutputs outputs(directory, {filePathTmpl});
    filledDocuments = 0;
    if (startWord() && createDocuments(filePathTmpl, taskVarInfoList, outputs)) {
        if (filledDocuments > 0 || !running) {
            finishTask(directory);
        } else {
            // Copies of the template alone are no "任务完成": the user is told why nothing was filled in.
            const QString text = QStringLiteral("已生成%1个文件，但没有替换任何变量：模板的Word表格中没有找到任务信息表的"
                                                "列名变量（如{列名}），表格以外的标题、段落中的变量不会替换\n导出位置：%2")
                                     .arg(taskVarInfoList.size())
                                     .arg(directory);
            emit workerWarning(text);
            emit workerFinished(text);
        }
    }
    quitWord();
    if (!running)
        outputs.removeCreated();
}

bool WorkerCreateWord::createDocuments(const QString &filePathTmpl, const QList<TaskVarInfo> &taskVarInfoList,
                                       TaskOutputs &outputs)
{
    emit workerMessage(QStringLiteral("批量创建"));
    const int n = taskVarInfoList.size();
    const QString suffix = QLatin1Char('.') + QFileInfo(filePathTmpl).suffix();
    for (int i = 0; i < n && running; ++i) {
        const TaskVarInfo &task = taskVarInfoList.at(i);
        QString error;
        const QString claimed = outputs.claim({}, task.fileName, suffix, &error);
        if (claimed.isEmpty()) {
            emit workerOnError(error);
            return false;
        }
        const QString path = QDir::toNativeSeparators(claimed);
        // The document is filled in a copy beside its path, which takes the path's place once saved whole: an old
        // file of that name stays byte for byte until then, and a failure or a cancel leaves no copy.
        const QString working = QDir::toNativeSeparators(FileReplace::temporaryPath(claimed));
        QString copyError;
        if (!copyTemplate(filePathTmpl, working, &copyError)) {
            emit workerOnError(QStringLiteral("拷贝模板文件失败：\n") + copyError);
            return false;
        }
        if (pauseAfterCopy > 0)
            QThread::msleep(static_cast<unsigned long>(pauseAfterCopy.load()));

        std::unique_ptr<QAxObject> doc(documents->querySubObject("Open(Variant)", working));
        const auto drop = [&doc, &working](const QString &error, WorkerCreateWord *worker) {
            if (doc)
                doc->dynamicCall("Close(Variant)", 0);
            QFile::remove(working);
            if (!error.isEmpty())
                emit worker->workerOnError(error);
            return false;
        };
        if (!doc)
            return drop(QStringLiteral("打开文档失败：\n") + path, this);
        emit workerShowLog(QStringLiteral("打开：") + task.fileName);
        if (!fillDocument(doc.get(), path, task))
            return drop(QString(), this);

        QMutexLocker locker(&Worker::mutex);
        QString reason;
        if (!saveInPlace(doc.get(), working, &reason)) {
            locker.unlock();
            return drop(saveFailure(path, reason), this);
        }
        doc->dynamicCall("Close(Variant)", -1);
        locker.unlock();
        doc.reset();
        if (!running) {
            QFile::remove(working); // a cancelled document takes no place
            return true;
        }
        if (!OutputReplace::commit(working, claimed, true, &error))
            return drop(error, this);
        outputs.recordCreated(claimed);
        emit workerShowLog(QStringLiteral("关闭：") + task.fileName + QLatin1Char('\n'));
        updateProgress((i + 1) * 100 / n);
    }
    return true;
}

bool WorkerCreateWord::fillDocument(QAxObject *doc, const QString &path, const TaskVarInfo &task)
{
    std::unique_ptr<QAxObject> tables(doc->querySubObject("Tables"));
    if (!tables) {
        emit workerOnError(QStringLiteral("获取表格失败：\n") + path);
        return false;
    }
    const int count = tables->property("Count").toInt();
    bool filled = false;
    for (int k = 1; k <= count && running; ++k) {
        std::unique_ptr<QAxObject> table(doc->querySubObject("Tables(int)", k));
        if (!table) {
            emit workerOnError(QStringLiteral("定位表格失败"));
            return false;
        }
        std::unique_ptr<QAxObject> cell(table->querySubObject("Cell(int, int)", 1, 1));
        if (!cell)
            continue;
        for (int visited = 0; cell && visited < maxCells && running; ++visited) {
            {
                std::unique_ptr<QAxObject> range(cell->querySubObject("Range"));
                if (range && fillCell(range.get(), task.vars))
                    filled = true;
            }
            // The next cell is a child of this one: taken out before this one goes.
            QAxObject *next = cell->querySubObject("Next");
            if (next)
                next->setParent(nullptr);
            cell.reset(next);
        }
    }
    if (filled)
        ++filledDocuments;
    return true;
}

// A byte copy of the template that keeps its modification time, as a desktop copy does: the checked save then
// tells the saved document from the copy without waiting for the file clock.
bool WorkerCreateWord::copyTemplate(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = target.errorString();
        return false;
    }
    // A copy that fails half way is not left behind.
    const auto fail = [&target, error](const QString &why) {
        *error = why;
        target.remove();
        return false;
    };
    char buffer[65536];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(source.errorString());
        if (n == 0)
            break;
        if (target.write(buffer, n) != n)
            return fail(target.errorString());
    }
    if (!target.flush())
        return fail(target.errorString());
    target.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

namespace {

// A value as the word processor's replacement text: its caret written twice, line breaks and tabs by their codes.
QString replacementText(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('^'), QLatin1String("^^"));
    text.replace(QLatin1String("\r\n"), QLatin1String("^l"));
    text.replace(QLatin1Char('\r'), QLatin1String("^l"));
    text.replace(QLatin1Char('\n'), QLatin1String("^l"));
    text.replace(QLatin1Char('\t'), QLatin1String("^t"));
    return text;
}

} // namespace

// A cell that is a placeholder takes the value; placeholders inside a longer text are replaced within it. Keys are
// taken in their map order, matched with case. The replacing is the word processor's own, inside the runs that hold
// the placeholder (however many they are): paragraphs, nested tables and run formats stay.
bool WorkerCreateWord::fillCell(QAxObject *range, const QMap<QString, QVariant> &vars)
{
    QString text = range->property("Text").toString();
    text.remove(QLatin1Char('\r'));
    text.remove(QChar(0x0007));
    if (text.isEmpty())
        return false;
    std::unique_ptr<QAxObject> find;
    bool replaced = false;
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        if (!text.contains(it.key()))
            continue;
        if (!find)
            find.reset(range->querySubObject("Find"));
        if (!find)
            return replaced;
        replaced = true;
        const QString value = variantToText(it.value());
        // FindText, MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward,
        // Wrap (stop at the range's end), Format, ReplaceWith, Replace (all).
        QList<QVariant> args{it.key(), true, false, false, false, false, true, 0, false, replacementText(value), 2};
        find->dynamicCall("Execute(const QVariant &, const QVariant &, const QVariant &, const QVariant &, "
                          "const QVariant &, const QVariant &, const QVariant &, const QVariant &, "
                          "const QVariant &, const QVariant &, const QVariant &)",
                          args);
        // A value that looks like a placeholder is not expanded further once a whole cell took it.
        if (text == it.key())
            return true;
        text.replace(it.key(), value);
    }
    return replaced;
}
