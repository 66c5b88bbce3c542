// What the real tool pages tell and show their user across page kinds: path boxes taking dropped files, one box per
// unreadable workbook naming why, widgets laid out for their texts at the program's font, the start pages' notes
// and the log's line format.
#include "../Base/PageTestSupport.h"
#include "../Base/TablePageTestSupport.h"
#include "Base/ExcelBase.h"
#include "Base/ExcelBaseList.h"
#include "Base/TaskCycle.h"
#include "Base/UnreadableFiles.h"
#include "app/Startup.h"
#include "app/ToolFactory.h"
#include "tools/compare/VLookupDialog.h"
#include "widgets/DateTimeDelegate.h"
#include "tools/sheets/RenameSheet.h"
#include "tools/stats/GroupStatDialog.h"
#include "passwordfixtures.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTextBrowser>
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

bool insideItemView(const QWidget *widget)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(up) || qobject_cast<const QScrollArea *>(up))
            return true;
    }
    return false;
}

// The widgets of `top` that show less than their text needs at their font: lower or narrower than their least
// size, or reaching out of their parent; tables meant to be read whole that hide rows. As "name: what".
QStringList clippedWidgets(QWidget *top)
{
    QStringList clipped;
    const auto name = [](const QWidget *widget) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            text = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                 widget->objectName(), text);
    };
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        const bool shown = qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                           || qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget);
        if (shown) {
            const QSize least = widget->minimumSizeHint();
            const int needed = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : least.height();
            if (widget->height() < needed)
                clipped << name(widget) + QStringLiteral(": height %1 < %2").arg(widget->height()).arg(needed);
            const bool fixedText = qobject_cast<QAbstractButton *>(widget)
                                   || (qobject_cast<QLabel *>(widget) && !static_cast<QLabel *>(widget)->wordWrap());
            if (fixedText && widget->width() < least.width())
                clipped << name(widget) + QStringLiteral(": width %1 < %2").arg(widget->width()).arg(least.width());
        }
        if (!insideItemView(widget) && widget->parentWidget()
            && !widget->parentWidget()->rect().contains(widget->geometry()))
            clipped << name(widget) + QStringLiteral(": outside its parent");
        if (auto *table = qobject_cast<QTableView *>(widget); table && table->property("showsAllRows").toBool()) {
            if (table->viewport()->height() < table->verticalHeader()->length())
                clipped << name(widget) + QStringLiteral(": rows %1 in %2").arg(table->verticalHeader()->length())
                                              .arg(table->viewport()->height());
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                const int title = table->horizontalHeader()->sectionSizeHint(column);
                if (table->columnWidth(column) < title)
                    clipped << name(widget) + QStringLiteral(": column %1 %2 < %3").arg(column)
                                                  .arg(table->columnWidth(column)).arg(title);
            }
        }
    }
    return clipped;
}

// What a page holds for its next task: listed files, listed sheets, rows of the tables it shows.
int heldItems(QWidget *page)
{
    int held = 0;
    for (const QListWidget *list : page->findChildren<QListWidget *>())
        held += list->isVisible() ? list->count() : 0;
    for (const QTableWidget *table : page->findChildren<QTableWidget *>())
        held += table->isVisible() ? table->rowCount() : 0;
    for (const QTableView *view : page->findChildren<QTableView *>()) {
        if (view->isVisible() && !qobject_cast<const QTableWidget *>(view) && view->model())
            held += view->model()->rowCount();
    }
    return held;
}

QTableView *visibleTable(QWidget *page)
{
    for (QTableView *candidate : page->findChildren<QTableView *>()) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// The page's status label: the one beside its progress bar.
QLabel *statusLabel(QWidget *page)
{
    auto *bar = page->findChild<QProgressBar *>();
    if (!bar)
        return nullptr;
    for (QHBoxLayout *row : page->findChildren<QHBoxLayout *>()) {
        const int at = row->indexOf(bar);
        if (at > 0)
            return qobject_cast<QLabel *>(row->itemAt(at - 1)->widget());
    }
    return nullptr;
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

    // The page in the program's look, shown.
    static std::unique_ptr<ExcelBase> shownPage(int id)
    {
        std::unique_ptr<ExcelBase> page = openPage(id);
        if (!page)
            return page;
        TablePageTest::wearProgramLook(page.get());
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            page.reset();
        return page;
    }

private slots:
    // The program's hint look of text fields.
    void initTestCase() { installPlaceholderLook(qApp); }

    void init() { folders.next(); }

    // Every box that says it takes drops holds the dropped file's local path (the first of two dropped, said so),
    // and 开始 goes past the choice of files with it.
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
        TablePageTest::wearProgramLook(page.get());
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
            // The box's row reaches down to its taller browse button: a drop there fills the box too.
            QLineEdit *box = boxes.at(i);
            const QPoint boxTop = box->mapTo(page.get(), QPoint(0, 0));
            int rowBottom = boxTop.y() + box->height();
            for (QPushButton *button : page->findChildren<QPushButton *>()) {
                const int top = button->mapTo(page.get(), QPoint(0, 0)).y();
                if (button->isVisible() && button->text() == QStringLiteral("浏览") && top <= boxTop.y() + box->height()
                    && top + button->height() >= boxTop.y())
                    rowBottom = qMax(rowBottom, top + button->height());
            }
            const QString lower = i == 0 && wordTemplate ? document(name + QStringLiteral("-2.docx"))
                                                         : workbook(name + QStringLiteral("-2.xlsx"));
            drop(page.get(), {lower}, QPoint(boxTop.x() + box->width() / 2, rowBottom - 1));
            QVERIFY2(box->text() == lower,
                     qPrintable(QStringLiteral("row bottom %1, box bottom %2: %3")
                                    .arg(rowBottom).arg(boxTop.y() + box->height()).arg(box->text())));
            dropped.append(lower);
            // Two files on a box that takes one: the first is taken, and the page says so.
            const QString second = i == 0 && wordTemplate ? document(name + QStringLiteral("-3.docx"))
                                                          : workbook(name + QStringLiteral("-3.xlsx"));
            dropOn(box, {lower, second});
            QCOMPARE(box->text(), lower);
            QCOMPARE(TablePageTest::messages(script),
                     QStringList{QStringLiteral("提示|只处理第一个文件：") + QFileInfo(lower).fileName()});
            script.clearRequests();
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

    // A file that does not open gives one box naming why, on every page kind that loads tables.
    void oneBoxPerUnreadableFile_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QList<QPair<int, QString>> pages{{1, QStringLiteral("sheets")},
                                               {25, QStringLiteral("view")},
                                               {17, QStringLiteral("two")},
                                               {24, QStringLiteral("line")}};
        for (const auto &page : pages) {
            const QByteArray tool = toolRecord(page.first).name.toUtf8();
            QTest::newRow(tool + " text") << page.first << page.second << QStringLiteral("假表格.xlsx")
                                          << QStringLiteral("不是表格文件");
            QTest::newRow(tool + " encrypted") << page.first << page.second << QStringLiteral("加密.xlsx")
                                               << QStringLiteral("文件有密码保护");
            QTest::newRow(tool + " truncated") << page.first << page.second << QStringLiteral("截断.xlsx")
                                               << QStringLiteral("文件损坏");
        }
    }

    void oneBoxPerUnreadableFile()
    {
        QFETCH(int, id);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = folders.path + QLatin1Char('/') + name;
        if (reason == QStringLiteral("不是表格文件")) {
            QVERIFY(!makeFile(path, "名称,金额\n甲,1\n").isEmpty());
        } else if (reason == QStringLiteral("文件有密码保护")) {
            const QString plain = folders.path + QStringLiteral("/plain.xlsx");
            QVERIFY(PasswordFixtures::run(QStringLiteral("password_fixtures.py"), {QStringLiteral("plain"), plain}).ok());
            QVERIFY(PasswordFixtures::run(QStringLiteral("password_fixtures.py"),
                                          {QStringLiteral("agile"), plain, path, QStringLiteral("123")})
                        .ok());
        } else {
            const QString whole = workbook(QStringLiteral("whole.xlsx"));
            QFile source(whole);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(!makeFile(path, source.readAll().left(int(source.size() / 2))).isEmpty());
        }
        const QString good = workbook(QStringLiteral("好.xlsx"));

        Prompt::Script script;
        std::unique_ptr<ExcelBase> page = openPage(id);
        QVERIFY(page);
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        closeModals(page.get());
        if (kind == QStringLiteral("line")) {
            QList<QLineEdit *> boxes;
            for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
                if (edit->toolTip() == QStringLiteral("支持拖拽文件"))
                    boxes.append(edit);
            }
            std::sort(boxes.begin(), boxes.end(), [](QLineEdit *a, QLineEdit *b) { return a->y() < b->y(); });
            QCOMPARE(boxes.size(), 2);
            dropOn(boxes.at(0), {path});
            dropOn(boxes.at(1), {good});
            buttonWithText<QPushButton>(*page, QStringLiteral("开始"))->click();
        } else {
            // The left half takes the first table of a two-table page.
            drop(page.get(), {path}, QPoint(page->width() / 4, page->height() / 2));
        }
        QTRY_VERIFY(!script.requests().isEmpty());
        QTest::qWait(kind == QStringLiteral("sheets") ? 300 : 50);
        const QStringList boxes = TablePageTest::messages(script);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(name + QStringLiteral("：") + reason), qPrintable(boxes.first()));
    }

    // A shown table's columns show their titles and texts whole (phone numbers, company names, date-times), up to
    // a cap; the sheet's narrow widths do not cut them.
    void shownTablesFitTheirTexts()
    {
        const QString path = folders.path + QStringLiteral("/客户.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, datetime, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["公司名称", "电话", "登记时间", "备注"])
sheet.append(["合肥科大讯飞信息科技股份有限公司", "18613336666", datetime.datetime(2023, 8, 8, 14, 30), "x" * 300])
sheet.append(["安徽省合肥市蜀山区某某商贸有限责任公司", 13912345678, datetime.datetime(2023, 12, 31, 9, 5), "短"])
for column in "ABCD":
    sheet.column_dimensions[column].width = 8
book.save(sys.argv[1])
)"), {path});
        Prompt::Script script;
        std::unique_ptr<ExcelBase> page = openPage(25);
        QVERIFY(page);
        TablePageTest::wearProgramLook(page.get());
        page->resize(1000, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        drop(page.get(), {path}, QPoint(page->width() / 2, page->height() / 2));
        QTableView *view = nullptr;
        for (QTableView *candidate : page->findChildren<QTableView *>()) {
            if (candidate->isVisible())
                view = candidate;
        }
        QVERIFY2(view, qPrintable(TablePageTest::messages(script).join(QLatin1Char('\n'))));
        QTRY_COMPARE(view->model()->rowCount(), 2);
        QTest::qWait(20);
        const int cap = qRound(400 * dpiScale());
        QStyleOptionViewItem option;
        option.initFrom(view);
        for (int column = 0; column < 4; ++column) {
            int needed = view->horizontalHeader()->sectionSizeHint(column);
            for (int row = 0; row < 2; ++row) {
                const QModelIndex index = view->model()->index(row, column);
                needed = qMax(needed, view->itemDelegate(index)->sizeHint(option, index).width());
            }
            QVERIFY2(view->columnWidth(column) >= qMin(needed, cap),
                     qPrintable(QStringLiteral("column %1: %2 < %3").arg(column).arg(view->columnWidth(column)).arg(needed)));
        }
        // The long note is cut at the cap, then takes what the pane has left: no room stays empty beside a cut text.
        QVERIFY(view->columnWidth(3) >= cap);
        int total = 0;
        for (int column = 0; column < 4; ++column)
            total += view->columnWidth(column);
        QCOMPARE(total, view->viewport()->width());
    }

    // A workbook that did not open is named in the batch tools' messages with the reason its bytes show: encrypted
    // only when it is, damaged, or no workbook at all.
    void encryptedWorkbooksNamed()
    {
        const QString plain = workbook(QStringLiteral("明文.xlsx"));
        const QString encrypted = folders.path + QStringLiteral("/加密.xlsx");
        QVERIFY(PasswordFixtures::run(QStringLiteral("password_fixtures.py"),
                                      {QStringLiteral("agile"), plain, encrypted, QStringLiteral("123")})
                    .ok());
        const QString damaged = makeFile(folders.path + QStringLiteral("/截断.xlsx"), QByteArray("PK\x03\x04") + "broken");
        QCOMPARE(UnreadableFiles::reasonNote(encrypted), QStringLiteral("\n文件有密码保护"));
        const QString text = makeFile(folders.path + QStringLiteral("/假表格.xlsx"), "编号,姓名\n");
        QCOMPARE(UnreadableFiles::reasonNote(damaged), QStringLiteral("\n文件损坏"));
        QCOMPARE(UnreadableFiles::reasonNote(text), QStringLiteral("\n不是表格文件"));
    }

    // A long step text does not widen the window: its size stays what it was before the task.
    void windowsKeepTheirSize_data()
    {
        QTest::addColumn<int>("id");
        for (const int id : {34, 22, 24, 1, 25, 17, 57})
            QTest::newRow(qPrintable(toolRecord(id).name)) << id;
    }

    void windowsKeepTheirSize()
    {
        QFETCH(int, id);
        std::unique_ptr<ExcelBase> page = shownPage(id);
        QVERIFY(page);
        const QSize before = page->size();
        const int leastBefore = page->minimumSizeHint().width();
        QLabel *status = statusLabel(page.get());
        QVERIFY(status);
        status->setText(QStringLiteral("正在处理：") + QStringLiteral("很长的文件名称").repeated(30)
                        + QStringLiteral(".xlsx 提取合并单元格"));
        QTest::qWait(50);
        QCOMPARE(page->size(), before);
        QCOMPARE(page->minimumSizeHint().width(), leastBefore);
        // ...and the status still has room to be read beside the bar.
        QVERIFY2(status->width() >= status->fontMetrics().horizontalAdvance(QStringLiteral("正在处理：很长的")),
                 qPrintable(QString::number(status->width())));
    }

    // The status beside the bar takes what its row leaves free on every page kind (the other widgets of the row at
    // their own width), whatever its text, and tells the whole text in its tooltip.
    void statusTakesTheRowsFreeWidth_data()
    {
        QTest::addColumn<int>("id");
        // A list, a two-path, a template (批量替换内容), a sheet-table, a table and a two-table page, the most
        // crowded controls (提取Word表格) and a table page with tool rows above its table (隔行背景色).
        for (const int id : {34, 22, 36, 1, 25, 23, 57, 61})
            QTest::newRow(qPrintable(toolRecord(id).name)) << id;
    }

    void statusTakesTheRowsFreeWidth()
    {
        QFETCH(int, id);
        std::unique_ptr<ExcelBase> page = openPage(id);
        QVERIFY(page);
        TablePageTest::wearProgramLook(page.get());
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QLabel *status = statusLabel(page.get());
        QVERIFY(status);
        // A page says what it waits for from its first moment.
        QVERIFY2(!status->text().isEmpty(), "no status on a new page");
        QProgressBar *bar = page->findChild<QProgressBar *>();
        QVERIFY(bar);
        bar->show(); // as during a task
        const QString text = QStringLiteral("任务：") + QStringLiteral("正在处理很长的文件名称").repeated(20);
        status->setText(text);
        QHBoxLayout *row = nullptr;
        for (QHBoxLayout *candidate : status->parentWidget()->findChildren<QHBoxLayout *>()) {
            if (candidate->indexOf(status) >= 0)
                row = candidate;
        }
        QVERIFY(row);

        const int defaultWidth = page->width();
        // At the window's default width and at its narrowest.
        for (const int width : {defaultWidth, page->minimumSizeHint().width()}) {
            page->resize(width, page->height());
            QTest::qWait(30);
            status->grab();
            QCOMPARE(status->toolTip(), text);
            // For a person to look at: TABULON_PAGE_SHOTS=<folder> keeps a picture of each page.
            if (qEnvironmentVariableIsSet("TABULON_PAGE_SHOTS"))
                page->grab().save(qEnvironmentVariable("TABULON_PAGE_SHOTS") +
                                  QStringLiteral("/status-%1-%2.png").arg(id).arg(page->width()));
            int others = 0;
            int shown = 0;
            for (int i = 0; i < row->count(); ++i) {
                QWidget *widget = row->itemAt(i)->widget();
                if (widget && widget != status && widget->isVisible()) {
                    others += widget->width();
                    ++shown;
                }
            }
            const QString where = QStringLiteral("status %1 in a row of %2 on a page of %3")
                                      .arg(status->width()).arg(row->geometry().width()).arg(page->width());
            // All the row's free width, and the row is as wide as the page: no options or buttons crowd it.
            QVERIFY2(status->width() >= row->geometry().width() - others - shown * row->spacing() - 2, qPrintable(where));
            QVERIFY2(row->geometry().width() >= page->width() - 20, qPrintable(where));
            QVERIFY2(status->width() >= page->width() / 2, qPrintable(where));
            // One line high: the page's spare height goes to its list or table, not between the status and the
            // buttons.
            QCOMPARE(status->height(), status->sizeHint().height());
            QVERIFY2(bar->width() <= qMax(bar->sizeHint().width(), bar->minimumWidth()) + 2,
                     qPrintable(QStringLiteral("bar %1").arg(bar->width())));
        }
    }

    // The start button is as wide as its longest text from the start: "取消" and "正在取消…" during a task move
    // nothing beside it (the mode box, the overwrite box).
    void startButtonKeepsItsWidth_data()
    {
        QTest::addColumn<int>("id");
        // A list, a template, a two-path, a sheet-table page and the lookup pages with their own cancel.
        for (const int id : {34, 36, 22, 28, 1, 23, 24})
            QTest::newRow(qPrintable(toolRecord(id).name)) << id;
    }

    void startButtonKeepsItsWidth()
    {
        QFETCH(int, id);
        std::unique_ptr<ExcelBase> page = shownPage(id);
        QVERIFY(page);
        QPushButton *start = nullptr;
        for (const QString &text : {QStringLiteral("执行"), QStringLiteral("开始"), QStringLiteral("引用")}) {
            if (!start)
                start = buttonWithText<QPushButton>(*page, text);
        }
        QVERIFY(start);
        const QString idle = start->text();
        const QRect before = start->geometry();
        const QRect mode = page->comboBoxMode->geometry();
        for (const QString &text : {QStringLiteral("取消"), QStringLiteral("正在取消…"), idle}) {
            start->setText(text);
            QTest::qWait(20);
            QCOMPARE(start->geometry(), before);
            QCOMPARE(page->comboBoxMode->geometry(), mode);
            QVERIFY2(start->width() >= start->sizeHint().width(), qPrintable(text));
        }
    }

    // Every dropped file and folder is accounted for on the batch pages: a folder gives its own files, a folder
    // with none at its top level is named in the log, and files dropped again are named, not listed twice.
    void droppedFoldersAndRepeatsAccountedFor_data()
    {
        QTest::addColumn<int>("id");
        for (const int id : {34, 36})
            QTest::newRow(qPrintable(toolRecord(id).name)) << id;
    }

    void droppedFoldersAndRepeatsAccountedFor()
    {
        QFETCH(int, id);
        const QString full = folders.path + QStringLiteral("/有表");
        const QString nested = folders.path + QStringLiteral("/只有子文件夹");
        QVERIFY(QDir().mkpath(full) && QDir().mkpath(nested + QStringLiteral("/下层")));
        QVERIFY(!workbook(QStringLiteral("有表/客户.xlsx")).isEmpty());
        QVERIFY(!workbook(QStringLiteral("只有子文件夹/下层/深处.xlsx")).isEmpty());
        Prompt::Script script;
        std::unique_ptr<ExcelBase> page = openPage(id);
        QVERIFY(page);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        auto *list = page->findChild<QListWidget *>();
        QVERIFY(list);
        auto *log = page->findChild<QTextBrowser *>();
        QVERIFY(log);
        // On the batch's drop area (below the template row of a template page).
        QWidget *area = page->findChild<QLabel *>(QStringLiteral("dropLabel"));
        QVERIFY(area && area->isVisible());
        const QPoint where(page->width() / 2, area->mapTo(page.get(), QPoint(0, 0)).y() + 20);
        drop(page.get(), {full, nested}, where);
        QCOMPARE(list->count(), 1);
        QCOMPARE(logTexts(log).mid(logTexts(log).size() - 2),
                 (QStringList{QStringLiteral("以下文件夹中没有文件（子文件夹中的文件不导入）："),
                              QStringLiteral("只有子文件夹")}));
        drop(page.get(), {full}, where);
        QCOMPARE(list->count(), 1);
        QCOMPARE(logTexts(log).mid(logTexts(log).size() - 2),
                 (QStringList{QStringLiteral("以下文件已导入："), QStringLiteral("客户.xlsx")}));
        QVERIFY(script.requests().isEmpty());
    }

    // 清空 asks before it lets go of what a page holds: answered no, all stays; yes, the page is empty again.
    void clearAsksFirst_data()
    {
        QTest::addColumn<int>("id");
        for (const int id : {34, 36, 1, 25, 23})
            QTest::newRow(qPrintable(toolRecord(id).name)) << id;
    }

    void clearAsksFirst()
    {
        QFETCH(int, id);
        const QString path = workbook(QStringLiteral("客户.xlsx"));
        QVERIFY(!path.isEmpty());
        Prompt::Script script;
        std::unique_ptr<ExcelBase> page = openPage(id);
        QVERIFY(page);
        page->resize(1000, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QPushButton *clear = buttonWithText<QPushButton>(*page, QStringLiteral("清空"));
        QVERIFY(clear);
        // Nothing held: nothing to ask.
        clear->click();
        QVERIFY(script.requests().isEmpty());

        const int clearY = clear->mapTo(page.get(), QPoint(0, 0)).y();
        // The batch list of a template page lies below its 清空; the first table of a two-table page on the left.
        const QPoint where(page->width() / 4, clearY < page->height() / 2 ? clearY + clear->height() + 30
                                                                        : page->height() / 2);
        drop(page.get(), {path}, where);
        QTRY_VERIFY(heldItems(page.get()) > 0);
        QTest::qWait(50);
        const int held = heldItems(page.get());
        script.clearRequests();

        script.answerButton(QMessageBox::No);
        QTRY_VERIFY(clear->isEnabled());
        clear->click();
        QCOMPARE(script.requests().size(), 1);
        QVERIFY2(script.requests().first().text.startsWith(QStringLiteral("清空后")), qPrintable(script.requests().first().text));
        QCOMPARE(heldItems(page.get()), held);

        script.answerButton(QMessageBox::Yes);
        clear->click();
        QCOMPARE(script.requests().size(), 2);
        QTRY_COMPARE(heldItems(page.get()), 0);
        QVERIFY(!statusLabel(page.get())->text().isEmpty());
    }

    // Every line of a page's log carries its time: a text starting with a blank line or spanning lines leaves no
    // time alone and no line without one.
    void logLinesCarryTheirTime()
    {
        std::unique_ptr<ExcelBase> page = openPage(34);
        QVERIFY(page);
        auto *list = dynamic_cast<ExcelBaseList *>(page.get());
        QVERIFY(list);
        QTextBrowser *log = list->textBrowserLog;
        auto *cycle = page->findChild<TaskCycle *>();
        QVERIFY(cycle);
        cycle->appendLog(QStringLiteral("\n开始读取：a.csv"));
        cycle->appendWarning(QStringLiteral("【a.csv】不是GBK编码\r\n已按UTF-8编码读取\n"));
        cycle->appendRedLine(QStringLiteral("以下文件已导入：\nb.csv"));
        const QStringList lines = logLines(log);
        const QStringList texts{QStringLiteral("开始读取：a.csv"), QStringLiteral("【a.csv】不是GBK编码"),
                                QStringLiteral("已按UTF-8编码读取"), QStringLiteral("以下文件已导入："),
                                QStringLiteral("b.csv")};
        QCOMPARE(lines.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY2(isStamped(lines.at(i), texts.at(i)), qPrintable(lines.at(i)));
    }

    // A table shows values as the sheet does: booleans as TRUE and FALSE, numbers (a formula's result too) to the
    // right, texts that look like numbers to the left; a merged title taken as the header is named.
    void tablesShowValuesAsTheSheetDoes()
    {
        const QString path = folders.path + QStringLiteral("/销售.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet["A1"] = "销售表"
sheet.merge_cells("A1:D1")
sheet.append(["是否", "金额", "编号", "两倍"])
sheet.append([True, 12.5, "00123", "=B3*2"])
sheet.append([False, 7, "00456", "=B4*2"])
book.save(sys.argv[1])
)"), {path});
        Prompt::Script script;
        std::unique_ptr<ExcelBase> page = openPage(18);
        QVERIFY(page);
        page->resize(1000, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        drop(page.get(), {path}, QPoint(page->width() / 2, page->height() / 2));
        QTableView *view = nullptr;
        QTRY_VERIFY(view = visibleTable(page.get()));
        QTRY_COMPARE(view->model()->rowCount(), 3);
        QVERIFY2(statusLabel(page.get())->text().contains(QStringLiteral("合并的标题【销售表】")),
                 qPrintable(statusLabel(page.get())->text()));
        const auto horizontal = [view](int row, int column) {
            return Qt::Alignment(view->model()->index(row, column).data(Qt::TextAlignmentRole).toUInt())
                   & Qt::AlignHorizontal_Mask;
        };
        for (int row : {1, 2}) {
            QCOMPARE(DateTimeDelegate::displayText(view->model()->index(row, 0).data()),
                     row == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            QCOMPARE(horizontal(row, 1), Qt::AlignRight);
            QCOMPARE(horizontal(row, 2), Qt::AlignLeft);
            QCOMPARE(horizontal(row, 3), Qt::AlignRight);
        }
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The dialogs users found clipped, at the program's look: every text whole, the examples whole.
    void dialogsFitTheirTexts_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("lookup settings") << QStringLiteral("lookup");
        QTest::newRow("group statistics settings") << QStringLiteral("group");
        QTest::newRow("rename") << QStringLiteral("rename");
        QTest::newRow("end box") << QStringLiteral("done");
    }

    void dialogsFitTheirTexts()
    {
        QFETCH(QString, dialog);
        QWidget parent;
        TablePageTest::wearProgramLook(&parent);
        std::unique_ptr<QWidget> shown;
        if (dialog == QStringLiteral("lookup")) {
            shown.reset(new VLookupDialog({QStringLiteral("姓名"), QStringLiteral("身份证号")},
                                                   {QStringLiteral("姓名"), QStringLiteral("基本工资-引用首个"),
                                                    QStringLiteral("电话")},
                                                   &parent));
        } else if (dialog == QStringLiteral("group")) {
            shown.reset(new GroupStatDialog(GroupStatInfo(), &parent));
        } else if (dialog == QStringLiteral("rename")) {
            shown.reset(new RenameSheetDialog(RenameSheetInfo(), &parent));
        } else {
            Prompt::Request request;
            request.title = QStringLiteral("提示");
            request.text = QStringLiteral("完成");
            shown.reset(Prompt::createMessageBox(&parent, request));
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QTest::qWait(20);
        const QStringList clipped = clippedWidgets(shown.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        if (dialog == QStringLiteral("done")) {
            // Wide enough for its title beside the title bar's buttons.
            const int title = QFontMetrics(shown->font()).horizontalAdvance(QStringLiteral("提示"));
            QVERIFY2(shown->width() >= title + 150, qPrintable(QString::number(shown->width())));
        }
    }
};

QTEST_MAIN(TestPageFeedback)
#include "tst_pagefeedback.moc"
