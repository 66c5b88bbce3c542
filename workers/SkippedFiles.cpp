/*
 * Gathers the files a task passed over and words them for its closing notice. A connection to the
 * worker's warnings keeps the latest text, and skip turns it into a finished line at once, so
 * nextFile can clear it before the next file without losing a recorded reason.
 */
#include "workers/SkippedFiles.h"

#include "workers/Worker.h"

SkippedFiles::SkippedFiles(Worker *worker)
{
    // Warnings come from the worker's own thread, where the task runs.
    m_watch = QObject::connect(
        worker, &Worker::workerWarning, worker, [this](const QString &text) { m_lastWarning = text; },
        Qt::DirectConnection);
}

SkippedFiles::~SkippedFiles()
{
    // The lambda holds this, so a later warning would write into a destroyed object.
    QObject::disconnect(m_watch);
}

void SkippedFiles::skip(const QString &fileName)
{
    m_lines.append(line(fileName, m_lastWarning));
}

QString SkippedFiles::note() const
{
    if (m_lines.isEmpty())
        return QString();
    // The lines go in last, so a "%1" in a file name is not taken for a place marker.
    return QStringLiteral("未处理的文件%1个：\n%2").arg(m_lines.size()).arg(m_lines.join(QLatin1Char('\n')));
}

QString SkippedFiles::appendTo(const QString &text) const
{
    if (m_lines.isEmpty())
        return text;
    return text.isEmpty() ? note() : text + QLatin1Char('\n') + note();
}

// For a.xlsx, "【a.xlsx】中的工作表受保护，已跳过该文件" becomes "a.xlsx：工作表受保护".
QString SkippedFiles::line(const QString &fileName, const QString &warning)
{
    const QString tag = QStringLiteral("【%1】").arg(fileName);
    QStringList reasons;
    for (const QString &part : warning.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString text = part.trimmed();
        if (text.startsWith(tag)) {
            text.remove(0, tag.size());
            // "【a.xlsx】中的…" reads "a.xlsx：…" once the name leads the line.
            for (const QString &in : {QStringLiteral("中的"), QStringLiteral("中")}) {
                // The longer "中的" is tried first; "中" alone would leave "的" behind.
                if (text.startsWith(in)) {
                    text.remove(0, in.size());
                    break;
                }
            }
        }
        // The warning's own "跳过…" is what the notice's heading already says.
        for (const QString &tail : {QStringLiteral("，已跳过该文件"), QStringLiteral("，跳过该文件"),
                                    QStringLiteral("，已跳过")}) {
            if (text.endsWith(tail)) {
                text.chop(tail.size());
                break;
            }
        }
        // A part that only says the file was skipped gives no reason.
        if (!text.isEmpty() && !text.startsWith(QStringLiteral("跳过")) && !text.startsWith(QStringLiteral("已跳过")))
            reasons.append(text);
    }
    return reasons.isEmpty() ? fileName : fileName + QStringLiteral("：") + reasons.join(QStringLiteral("，"));
}
