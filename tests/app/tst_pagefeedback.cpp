// What the real tool pages tell and show their user across page kinds: path boxes taking dropped files, one box per
// unreadable workbook naming why, widgets laid out for their texts at the program's font, the start pages' notes
// and the log's line format.
#include "../Base/PageTestSupport.h"
#include "../Base/TablePageTestSupport.h"
#include "app/ToolFactory.h"
#include "Base/ExcelBase.h"
#include "passwordfixtures.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace PageTest;

namespace {

const char *const workbookScript = R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "数据"
sheet.append(["文件名", "{姓名}", "电话"])
sheet.append(["甲", "张三", "18613336666"])
sheet.append(["乙", "李四", "13912345678"])
book.save(sys.argv[1])
)";

const char *const documentScript = R"(
import sys, docx
document = docx.Document()
document.add_paragraph("{姓名}")
document.save(sys.argv[1])
)";

// Closes every modal window a page opens while it lives (the tool's own dialogs after 开始).
void closeModals(QWidget *page)
{
    auto *timer = new QTimer(page);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    timer->start();
}

} // namespace

class TestPageFeedback : public QObject
{
    Q_OBJECT

private:
    Folders folders;

    QString workbook(const QString &name)
    {
        const QString path = folders.path + QLatin1Char('/') + name;
        const auto result = TestSupport::runPython(QString::fromUtf8(workbookScript), {path});
        return result.ok() ? QFileInfo(path).canonicalFilePath() : QString();
    }

    QString document(const QString &name)
    {
        const QString path = folders.path + QLatin1Char('/') + name;
        const auto result = TestSupport::runPython(QString::fromUtf8(documentScript), {path});
        return result.ok() ? QFileInfo(path).canonicalFilePath() : QString();
    }

    static std::unique_ptr<ExcelBase> openPage(int id)
    {
        auto *page = qobject_cast<ExcelBase *>(createToolPage(toolRecord(id)));
        if (page)
            page->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<ExcelBase>(page);
    }

private slots:
    void init() { folders.next(); }

    // Every box that says it takes drops holds the dropped file's local path, and 开始 goes past the choice of
    // files with it.
    void pathBoxesTakeDrops_data()
    {
        QTest::addColumn<int>("id");
        for (const int id : {22, 24, 26, 27, 28, 31, 36, 39, 47})
            QTest::newRow(qPrintable(toolRecord(id).name)) << id;
    }

    void pathBoxesTakeDrops()
    {
        QFETCH(int, id);
        Prompt::Script script;
        std::unique_ptr<ExcelBase> page = openPage(id);
        QVERIFY(page);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        QList<QLineEdit *> boxes;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
            if (edit->isVisible() && edit->toolTip() == QStringLiteral("支持拖拽文件"))
                boxes.append(edit);
        }
        QVERIFY(!boxes.isEmpty());
        std::sort(boxes.begin(), boxes.end(), [](QLineEdit *a, QLineEdit *b) { return a->y() < b->y(); });
        const bool wordTemplate = page->suffixList.contains(QStringLiteral("docx"));
        QStringList dropped;
        for (int i = 0; i < boxes.size(); ++i) {
            const QString name = QStringLiteral("预算表_%1").arg(i);
            const QString path = i == 0 && wordTemplate ? document(name + QStringLiteral(".docx"))
                                                        : workbook(name + QStringLiteral(".xlsx"));
            QVERIFY(!path.isEmpty());
            dropOn(boxes.at(i), {path});
            QCOMPARE(boxes.at(i)->text(), path);
            dropped.append(path);
        }
        if (auto *dropLabel = page->findChild<QLabel *>(QStringLiteral("dropLabel")); dropLabel && dropLabel->isVisible())
            dropOn(dropLabel, {workbook(QStringLiteral("批量.xlsx"))});
        QVERIFY(script.requests().isEmpty());

        closeModals(page.get());
        QPushButton *start = buttonWithText<QPushButton>(*page, QStringLiteral("开始"));
        QVERIFY(start);
        start->click();
        for (const QString &text : TablePageTest::messages(script)) {
            QVERIFY2(!text.contains(QStringLiteral("请选择")) && !text.contains(QStringLiteral("file:"))
                         && !text.contains(QStringLiteral("文件读取失败")),
                     qPrintable(text));
        }
    }
};

QTEST_MAIN(TestPageFeedback)
#include "tst_pagefeedback.moc"
