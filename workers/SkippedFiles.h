#pragma once
// The files a task passed without doing its work on them. A task that goes on past a file it cannot handle says
// why in a warning at the time; its closing notice then names every such file with that reason, so none is
// hidden among the finished ones.
#include <QMetaObject>
#include <QString>
#include <QStringList>

class Worker;

class SkippedFiles
{
public:
    // Listens to the worker's warnings for as long as it lives: the last one is the reason of the next skip.
    explicit SkippedFiles(Worker *worker);
    ~SkippedFiles();
    SkippedFiles(const SkippedFiles &) = delete;
    SkippedFiles &operator=(const SkippedFiles &) = delete;

    // Forgets the last warning: called before each file, so a skip without a warning of its own gets none.
    void nextFile() { m_lastWarning.clear(); }
    // Records the file as passed, with the last warning as its reason.
    void skip(const QString &fileName);

    bool isEmpty() const { return m_lines.isEmpty(); }
    // "未处理的文件N个：" and a line per file ("name：reason"); empty when none was passed.
    QString note() const;
    // `text`, then the note on a line of its own when there is one.
    QString appendTo(const QString &text) const;

    // One file's line: the name, then "：" and the warning without its "【name】" tag and its "跳过" tail.
    static QString line(const QString &fileName, const QString &warning);

private:
    QStringList m_lines;
    QString m_lastWarning;
    QMetaObject::Connection m_watch;
};
