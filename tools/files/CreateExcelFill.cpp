#include "tools/files/CreateExcelFill.h"
#include "tools/extract/CreateWord.h"

#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace CreateExcelFill {

QString plainBraces(QString text)
{
    text.replace(QChar(0xFF5B), QLatin1Char('{'));
    text.replace(QChar(0xFF5D), QLatin1Char('}'));
    return text;
}

QString cellKey(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([^\\}]+)\\}"));
    QString rest = plainBraces(text);
    QString key;
    for (QRegularExpressionMatch match = placeholder.match(rest); match.hasMatch(); match = placeholder.match(rest)) {
        key += match.captured(0);
        rest.remove(match.capturedStart(0), match.capturedLength(0));
    }
    return key;
}

bool fillFromRow(const QString &cellText, const QMap<QString, QVariant> &vars, QVariant *value)
{
    if (cellText.isEmpty())
        return false;
    QString text = plainBraces(cellText);
    bool replaced = false;
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        if (text == it.key()) {
            *value = it.value();
            return true;
        }
        if (text.contains(it.key())) {
            text.replace(it.key(), variantToText(it.value()));
            replaced = true;
        }
    }
    if (replaced)
        *value = text;
    return replaced;
}

QVariant fillFromGroupRow(const QString &cellText, const QString &key, const QMap<QString, QVariant> &vars)
{
    QString text = plainBraces(cellText);
    if (text.count(QLatin1Char('{')) == 1 && text.count(QLatin1Char('}')) == 1) {
        const QVariant value = vars.value(key);
        if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
            return value;
        return text.replace(key, variantToText(value));
    }
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        text.replace(it.key(), variantToText(it.value()));
    return text;
}

bool TemplateCopies::copy(Worker *worker, const QString &templatePath, const QString &path)
{
    // A plain byte copy: the copy is opened and saved through a synced save right after, so a temporary file and a
    // sync of its own would only cost time.
    QString error;
    if (!WorkerCreateWord::copyTemplate(templatePath, path, &error)) {
        emit worker->workerOnError(QStringLiteral("拷贝文件失败：\n") + path + QLatin1Char('\n') + error);
        return false;
    }
    m_created.append(path);
    return true;
}

void TemplateCopies::removeIfCancelled(const Worker &worker) const
{
    if (worker.running)
        return;
    for (const QString &path : m_created)
        if (QFileInfo(path).isFile())
            QFile::remove(path);
}

} // namespace CreateExcelFill
