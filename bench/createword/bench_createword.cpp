// The Word documents from a template as one fresh process: "create TEMPLATE TASK FOLDER" reads the task table's
// rows as the page does and runs the tool's worker over them with the pause after each copy switched off; exits 0
// when it finished. run.sh times it beside a python3-docx script and compares the documents.
#include "tools/extract/CreateWord.h"

#include <SheetDoc.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || QByteArray(argv[1]) != "create") {
        std::fprintf(stderr, "usage: bench_createword create TEMPLATE TASK FOLDER\n");
        return 2;
    }
    // The task table as the page reads it: titles in the first row, "文件名" naming each document.
    QList<TaskVarInfo> tasks;
    {
        SheetDoc task(QString::fromLocal8Bit(argv[3]), nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        if (!task.openSheet(0))
            return 1;
        QStringList titles;
        for (int c = 1; c <= task.m_cols; ++c)
            titles << task.readText(1, c);
        for (int r = 2; r <= task.m_rows; ++r) {
            TaskVarInfo info;
            for (int c = 1; c <= task.m_cols; ++c) {
                if (titles.at(c - 1) == QStringLiteral("文件名"))
                    info.fileName = task.readText(r, c);
                else
                    info.vars.insert(QLatin1Char('{') + titles.at(c - 1) + QLatin1Char('}'), task.readText(r, c));
            }
            tasks << info;
        }
    }
    WorkerCreateWord::pauseAfterCopy = 0;
    WorkerCreateWord worker;
    bool finished = false;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToCreateWord(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[4]), tasks);
    return finished ? 0 : 1;
}
