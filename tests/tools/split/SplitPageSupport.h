#pragma once
// What the tests of the split pages share: pages that can hold their task, the settings dialog filled as a user
// fills it, and checks of the workbooks a task wrote.
#include "Base/ExcelBaseSheet.h"
#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "workers/Worker.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>

#include <atomic>

namespace SplitPageSupport {

const QString NormalMode = QStringLiteral("普通模式");
const QString CallMode = QStringLiteral("调用模式");

// Lets a test hold a task at one status line, or at the first progress report of at least `holdAtPercent`, until
// the user has pressed "取消". Records the highest progress reported.
struct Holding
{
    QString holdAt;
    int holdAtPercent = 0;
    std::atomic<bool> held{false};
    std::atomic<int> highest{0};
};

// A page as the factory makes it, which can also hold its task.
template <typename Page>
class Held : public Page, public Holding
{
public:
    explicit Held(int tool) : Page(appInfoList.at(tool - 1)) {}

    void startWorker(QObject *worker, QThread *thread) override
    {
        auto *task = static_cast<Worker *>(worker);
        const auto hold = [this, task] {
            held = true;
            while (task->running)
                QThread::msleep(5);
        };
        QObject::connect(
            task, &Worker::workerComplete, task,
            [this, hold](int percent) {
                highest = qMax(highest.load(), percent);
                if (holdAtPercent > 0 && percent >= holdAtPercent && !held)
                    hold();
            },
            Qt::DirectConnection);
        if (!holdAt.isEmpty()) {
            QObject::connect(
                task, &Worker::workerMessage, task,
                [this, hold](const QString &text) {
                    if (text == holdAt)
                        hold();
                },
                Qt::DirectConnection);
        }
        Page::startWorker(worker, thread);
    }
};

struct Settings
{
    int head = 1;
    int tail = 0;
    int count = 3;
    int exportMode = 1;
    bool formula = false;
};

// Fills the settings dialog as a user would and presses "确定"; the count goes into the box named `countBox`
// ("spinBoxRows" for rows or columns per piece, "spinBoxCount" for pieces, "spinBoxTotal" for totalled rows).
inline void fillDialog(QWidget *dialog, const Settings &settings, const char *countBox)
{
    dialog->findChild<QSpinBox *>("spinBoxHead")->setValue(settings.head);
    dialog->findChild<QSpinBox *>("spinBoxBottom")->setValue(settings.tail);
    dialog->findChild<QSpinBox *>(countBox)->setValue(settings.count);
    dialog->findChild<QRadioButton *>(settings.exportMode == 1 ? "radioButtonBook" : "radioButtonSheet")->click();
    auto *formula = dialog->findChild<QCheckBox *>("checkBoxFormula");
    if (!formula->isHidden())
        formula->setChecked(settings.formula);
    dialog->findChild<QPushButton *>("pushButtonAccept")->click();
}

inline void fillDialog(QWidget *dialog, const Settings &settings, bool rows)
{
    fillDialog(dialog, settings, rows ? "spinBoxRows" : "spinBoxCount");
}

// Narrows the first listed sheet of the page to rows first..last and columns firstCol..lastCol through its "调整"
// button.
inline void narrow(ExcelBaseSheet *page, int first, int last, int firstCol, int lastCol)
{
    TablePageTest::onNextModal([=](QWidget *dialog) {
        dialog->findChild<QSpinBox *>("spinBoxFirstRow")->setValue(first);
        dialog->findChild<QSpinBox *>("spinBoxLastRow")->setValue(last);
        dialog->findChild<QSpinBox *>("spinBoxFirstCol")->setValue(firstCol);
        dialog->findChild<QSpinBox *>("spinBoxLastCol")->setValue(lastCol);
        dialog->findChild<QPushButton *>("pushButtonAccept")->click();
    });
    qobject_cast<QPushButton *>(page->m_tableWidget->cellWidget(0, 6))->click();
}

// The page's log lines without their times.
inline QStringList logOf(ExcelBaseSheet *page)
{
    QStringList lines = PageTest::logLines(page->textBrowserLog);
    for (QString &line : lines)
        line.remove(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")));
    return lines;
}

// The text of the last box shown, or nothing.
inline QString lastBox(const Prompt::Script &prompts)
{
    return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text;
}

// "file|sheet|key|value" checks against describeFolder: key is a cell, "maxRow", "maxCol", "merges",
// "selection", "bold", "width:A", "height:2", "format:B2", "result:B2" (a formula's stored result), or (sheet
// empty) "sheets" or "active".
inline QString check(const QJsonObject &folder, const QString &expectation)
{
    // The value is all after the third bar, so it may hold bars of its own.
    QStringList parts = expectation.split('|').mid(0, 3);
    parts << expectation.section('|', 3);
    const QJsonObject book = folder.value(parts.at(0)).toObject();
    if (book.isEmpty())
        return QStringLiteral("no workbook ") + parts.at(0);
    const QString key = parts.at(2);
    QString actual;
    if (parts.at(1).isEmpty()) {
        const QJsonValue value = book.value(key);
        actual = value.isArray() ? value.toVariant().toStringList().join(',') : value.toVariant().toString();
    } else {
        const QJsonObject sheet = book.value("sheet").toObject().value(parts.at(1)).toObject();
        const auto listed = [&](const char *name) { return sheet.value(name).toVariant().toStringList().join(','); };
        if (key == "merges" || key == "bold")
            actual = listed(key.toLatin1().constData());
        else if (key == "maxRow" || key == "maxCol" || key == "selection")
            actual = sheet.value(key).toVariant().toString();
        else if (key.startsWith("width:"))
            actual = sheet.value("widths").toObject().value(key.mid(6)).toVariant().toString();
        else if (key.startsWith("height:"))
            actual = sheet.value("heights").toObject().value(key.mid(7)).toVariant().toString();
        else if (key.startsWith("format:"))
            actual = sheet.value("formats").toObject().value(key.mid(7)).toString();
        else if (key.startsWith("result:"))
            actual = sheet.value("results").toObject().value(key.mid(7)).toVariant().toString();
        else
            actual = sheet.value("cells").toObject().value(key).toVariant().toString();
    }
    return actual == parts.at(3) ? QString() : expectation + QStringLiteral(" but got ") + actual;
}

// Checks every expectation of `checks` against the workbooks under `folder`; the failures, one a line.
inline QString checkAll(const QString &folder, const QStringList &checks)
{
    const QJsonObject written = SplitFixtures::describeFolder(folder);
    QStringList failures;
    for (const QString &expectation : checks) {
        const QString failure = check(written, expectation);
        if (!failure.isEmpty())
            failures << failure;
    }
    return failures.join('\n');
}

} // namespace SplitPageSupport
