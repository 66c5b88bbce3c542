#pragma once
// Shared by the page-setup tools' tests: a workbook as users have them and what of it those tools must leave alone,
// file digests, and the notices of one task of a worker recorded.
#include "tests/support/testsupport.h"
#include "workers/Worker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

namespace PrintFixtures {

// A workbook as users have them: IDs stored as text, a 1904 date system, a boolean, an error, a formula without a
// stored result, a hidden row, a hidden column and a hidden sheet.
inline const char *awkwardScript = R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = "数据"
ws.append(["00123", "110101199003077777", True, "#N/A", "=SUM(1,2)"])
ws["A2"] = datetime.datetime(2024, 5, 3)
ws["A2"].number_format = "yyyy-mm-dd"
ws["A3"] = "藏"
ws.row_dimensions[3].hidden = True
ws.column_dimensions["F"].hidden = True
ws["F1"] = 7
other = wb.create_sheet("隐藏")
other["A1"] = "x"
other.sheet_state = "hidden"
wb.save(sys.argv[1])
)PY";

// Everything of a workbook the page-setup copy must leave alone, as openpyxl reads it.
inline const char *contentScript = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.epoch.year)
for ws in wb.worksheets:
    print(ws.title, ws.sheet_state)
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print(c.coordinate, c.data_type, repr(c.value), c.number_format)
    print([r for r, d in ws.row_dimensions.items() if d.hidden], [k for k, d in ws.column_dimensions.items() if d.hidden])
)PY";

// Copies of workbooks that a fixture script writes (its arguments: the kind, the path), each made once.
class Maker
{
public:
    explicit Maker(const char *script)
        : m_script(QString::fromUtf8(script))
    {
    }

    // A copy of the fixture of that kind at `path` (its suffix chooses the format).
    QString place(const QString &kind, const QString &path)
    {
        const QString suffix = QFileInfo(path).suffix();
        const QString key = kind + QLatin1Char('.') + suffix;
        if (!m_made.contains(key)) {
            const QString made = m_dir.filePath(QString::number(m_made.size()) + QLatin1Char('.') + suffix);
            const TestSupport::ProcessResult result = TestSupport::runPython(m_script, {kind, made});
            if (!result.ok())
                qWarning().noquote() << result.errors;
            m_made.insert(key, made);
        }
        QFile::remove(path);
        QFile::copy(m_made.value(key), path);
        return path;
    }

private:
    QString m_script;
    QTemporaryDir m_dir;
    QHash<QString, QString> m_made;
};

inline QByteArray hashOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// One target per input: the input itself when overwriting, else its name in the folder.
inline QStringList targetsFor(const QStringList &inputs, const QString &folder, bool cover)
{
    QStringList targets;
    for (const QString &input : inputs)
        targets << (cover ? input : folder + QLatin1Char('/') + QFileInfo(input).fileName());
    return targets;
}

struct Outcome
{
    QStringList errors, warnings, logs, messages, finished;
    QList<int> progress;
};

// Records a worker's notices while it runs in the test's thread; `during` runs at each log line (and each warning
// with `atWarnings`), where a test cancels.
class Recorder
{
public:
    explicit Recorder(Worker &worker, const std::function<void(Worker &, const QString &)> &during = {},
                      bool atWarnings = false)
        : m_errors(&worker, &Worker::workerOnError)
        , m_warnings(&worker, &Worker::workerWarning)
        , m_logs(&worker, &Worker::workerShowLog)
        , m_messages(&worker, &Worker::workerMessage)
        , m_finished(&worker, &Worker::workerFinished)
        , m_progress(&worker, &Worker::workerComplete)
    {
        if (!during)
            return;
        const auto call = [&worker, during](const QString &line) { during(worker, line); };
        QObject::connect(&worker, &Worker::workerShowLog, &worker, call, Qt::DirectConnection);
        if (atWarnings)
            QObject::connect(&worker, &Worker::workerWarning, &worker, call, Qt::DirectConnection);
    }

    Outcome outcome() const
    {
        const auto texts = [](const QSignalSpy &spy) {
            QStringList list;
            for (const QList<QVariant> &call : spy)
                list << call.at(0).toString();
            return list;
        };
        QList<int> progress;
        for (const QList<QVariant> &call : m_progress)
            progress << call.at(0).toInt();
        return {texts(m_errors), texts(m_warnings), texts(m_logs), texts(m_messages), texts(m_finished), progress};
    }

private:
    QSignalSpy m_errors, m_warnings, m_logs, m_messages, m_finished, m_progress;
};

} // namespace PrintFixtures
