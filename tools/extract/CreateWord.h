#pragma once
// Word documents from a template and a task table: one copy of the Word template per task row, its table cells'
// placeholders ({列名}) filled with the row's values through the word processor. Call mode only.
#include "Base/ExcelBaseLine.h"
#include "workers/WorkerCom.h"

#include <atomic>

class CreateWord : public ExcelBaseLine
{
    Q_OBJECT

public:
    CreateWord(const AppInfo &info, QWidget *parent = nullptr);

signals:
    void signalToCreateWord(QString filePathTmpl, QString directory, QList<TaskVarInfo> taskVarInfoList);

public slots:
    void slotOnPushButtonStartClicked() override;
};

class WorkerCreateWord : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerCreateWord(QObject *parent = nullptr);

    // The pause after each copy of the template, in milliseconds (tests and benchmarks shorten it).
    static std::atomic<int> pauseAfterCopy;
    // Cells visited per table at most.
    static constexpr int maxCells = 1999;
    // A byte copy of a template to a new file `to` (never over a file there) keeping the template's modification
    // time; false with the reason. Not synced: the copy is opened and saved (synced) at once.
    static bool copyTemplate(const QString &from, const QString &to, QString *error);

public slots:
    void slotToCreateWord(QString filePathTmpl, QString directory, QList<TaskVarInfo> taskVarInfoList);

private:
    bool createDocuments(const QString &filePathTmpl, const QList<TaskVarInfo> &taskVarInfoList,
                         class TaskOutputs &outputs);
    bool fillDocument(QAxObject *doc, const QString &path, const TaskVarInfo &task);
    // True when the cell held a placeholder it replaced.
    bool fillCell(QAxObject *range, const QMap<QString, QVariant> &vars);

    // Documents of the task in which some placeholder was replaced.
    int filledDocuments = 0;
};
