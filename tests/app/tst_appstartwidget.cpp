// The start page: description lines, example pictures from the "images" folder, notes, and the start button.
#include "app/AppInfo.h"
#include "app/AppStartWidget.h"
#include "app/ToolFactory.h"
#include "dialogs/Prompt.h"
#include "workers/AppFolders.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <memory>

namespace {

// Builds start pages for records of the tool catalogue and checks what their child widgets show,
// finding those by object name. Tests that depend on pictures first lay out a throwaway program
// folder and make it the application root, then construct the page, so each works from its own set
// of images. Colour stands in for picture identity: every readable picture is one flat colour, and
// the pixel at the centre tells which one is showing. Folder and file-name rules are checked
// through the page's static functions, without a page. The last test follows the start button
// through to the window it opens.
const AppInfo &tool(int id)
{
    // Ids count from 1 and the list from 0, so tool(38) reads index 37. The id must lie within the
    // catalogue, since at() does not accept an index past the end.
    return appInfoList.at(id - 1);
}

// With `format` null, QImage::save picks the format from the path's suffix.
void writePicture(const QString &path, const QColor &color, const char *format = nullptr)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    // A failed check here returns from this helper only; the calling test carries on, already
    // marked as failed.
    QVERIFY2(image.save(path, format), qPrintable(path));
}

// The bytes reach the disk when `file` goes out of scope, so the content is complete once the call
// returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an invalid QColor while the label holds no pixmap, which compares unequal to any real
// colour. The centre is sampled because it lies inside the picture whatever size the pixmap was
// scaled to.
QColor shownColour(AppStartWidget &page)
{
    const QPixmap pixmap = page.findChild<QLabel *>(QStringLiteral("labelImage"))->pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return {};
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Returns null when no descendant has both that type and that object name. Most callers use the
// result directly, so renaming a widget of the page means renaming it here too.
template <typename T> T *child(QWidget &page, const char *name)
{
    return page.findChild<T *>(QLatin1String(name));
}

} // namespace

class TestAppStartWidget : public QObject
{
    Q_OBJECT

private:
    // All program folders are made below this directory, which is deleted together with the test
    // object.
    QTemporaryDir root;

    // A fresh program folder whose "images" folder holds `files` (name -> colour; an invalid colour writes junk).
    QString programWithPictures(const QList<QPair<QString, QColor>> &files)
    {
        // Static, so the numbering runs on across tests: program1, program2 and so on. A picture
        // left by an earlier test can't turn up in a later one.
        static int serial = 0;
        const QString program = root.filePath(QStringLiteral("program%1").arg(++serial));
        QDir().mkpath(program + QLatin1String("/images"));
        for (const auto &file : files) {
            const QString path = program + QLatin1String("/images/") + file.first;
            // The suffix is passed as an upper-case format name, so "合并工作簿-示例.JpG" is written as
            // "JPG". The temporary byte array behind constData() lives until the call has
            // returned.
            if (file.second.isValid())
                writePicture(path, file.second, QFileInfo(path).suffix().toUpper().toLatin1().constData());
            else
                writeFile(path, "not a picture");
        }
        // The root stays set after the test ends, so a test that cares about pictures calls this
        // again before it constructs its page.
        setAppRootPath(program);
        return program;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // Gives the tests that lay out no pictures a root inside the temporary directory instead
        // of the folder of an installed program.
        setAppRootPath(root.path());
    }

    void descriptionLines_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("first line") << 1 << 0 << 0 << 0 << "1.第一步：将需要合并的表格文件拖入窗口";
        QTest::newRow("four lines, one column") << 2 << 3 << 3 << 0
                                                << "4.本功能支持合并模式较多，首次使用建议观看一次网盘演示视频";
        QTest::newRow("twelfth line ends the column") << 20 << 11 << 11 << 0 << "12.生日提取年月";
        QTest::newRow("thirteenth line opens the next") << 20 << 12 << 0 << 1 << "13.日期与文本互转";
        QTest::newRow("last of four columns") << 20 << 47 << 11 << 3 << "48.提取首个有效数";
    }

    void descriptionLines()
    {
        QFETCH(int, id);
        QFETCH(int, line);
        AppStartWidget page(tool(id), nullptr);
        auto *box = child<QGroupBox>(page, "groupBox");
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        QVERIFY(grid);
        // One grid item for each description; an extra item would also shift the indices used
        // below.
        QCOMPARE(grid->count(), tool(id).descriptions.size());
        // itemAt() counts items in the order they were added, so this also requires the labels to
        // be added in the order of the descriptions.
        auto *label = qobject_cast<QLabel *>(grid->itemAt(line)->widget());
        QVERIFY(label);
        QTEST(label->text(), "text");
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(line, &row, &column, &rowSpan, &columnSpan);
        QTEST(row, "row");
        QTEST(column, "column");
    }

    // A last path component of lib or lib64, in either case, is dropped before "images" is added;
    // a lib further up the path stays.
    void pictureFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("images");
        QTest::newRow("program folder") << "/opt/tabulon" << "/opt/tabulon/images";
        QTest::newRow("lib") << "/opt/tabulon/lib" << "/opt/tabulon/images";
        QTest::newRow("Lib64") << "/opt/tabulon/Lib64" << "/opt/tabulon/images";
        QTest::newRow("lib inside the path only") << "/opt/lib/tabulon" << "/opt/lib/tabulon/images";
    }

    void pictureFolder()
    {
        QFETCH(QString, program);
        QTEST(AppStartWidget::picturesFolder(program), "images");
    }

    // A file belongs to a tool when its name begins with the tool's name and its suffix is png,
    // jpg or bmp in any case. The other entries each miss one condition: the name stands later,
    // the name differs, or the suffix is gif or txt.
    void picturesBelongByNamePrefix()
    {
        const QString program = programWithPictures({
            {"合并工作簿1.png", Qt::red},       {"合并工作簿2.PNG", Qt::green},  {"合并工作簿-示例.JpG", Qt::blue},
            {"合并工作簿3.bmp", Qt::yellow},    {"示例-合并工作簿.png", Qt::red}, {"合并工作表1.png", Qt::red},
            {"合并工作簿4.gif", QColor()},       {"合并工作簿.txt", QColor()},
        });
        // A folder whose name fits the pattern must not be taken for a picture.
        QDir().mkpath(program + QStringLiteral("/images/合并工作簿5.png"));
        QStringList names;
        for (const QString &path : AppStartWidget::picturePaths(program + QLatin1String("/images"),
                                                                QStringLiteral("合并工作簿")))
            names << QFileInfo(path).fileName();
        // Sorted so that the test does not depend on the order in which the paths are returned.
        names.sort();
        QCOMPARE(names, (QStringList{"合并工作簿-示例.JpG", "合并工作簿1.png", "合并工作簿2.PNG", "合并工作簿3.bmp"}));
        QVERIFY(AppStartWidget::picturePaths(root.filePath("none"), QStringLiteral("合并工作簿")).isEmpty());
    }

    void onePicture()
    {
        // The second file fits the name but can't be decoded, so it must not count: with one
        // usable picture there is nothing to leaf through, and the arrows stay away.
        programWithPictures({{"合并工作簿.png", Qt::red}, {"合并工作簿2.png", QColor()}});
        AppStartWidget page(tool(1), nullptr);
        page.show();
        QCOMPARE(shownColour(page), QColor(Qt::red));
        QVERIFY(child<QLabel>(page, "labelTitle")->isHidden());
        for (const char *name : {"pushButtonLeft", "pushButtonRight", "leftFrame", "rightFrame"})
            QVERIFY2(!child<QWidget>(page, name)->isVisible(), name);
    }

    void threePicturesWrapAround()
    {
        programWithPictures({{"批量清除公式a.png", Qt::red}, {"批量清除公式b.png", Qt::green},
                             {"批量清除公式c.png", Qt::blue}});
        AppStartWidget page(tool(38), nullptr);
        page.show();
        auto *left = child<QPushButton>(page, "pushButtonLeft");
        auto *right = child<QPushButton>(page, "pushButtonRight");
        QVERIFY(left->isVisible() && right->isVisible());
        QCOMPARE(left->size(), QSize(32, 32));

        const QColor first = shownColour(page);
        QTest::mouseClick(right, Qt::LeftButton);
        const QColor second = shownColour(page);
        QTest::mouseClick(right, Qt::LeftButton);
        const QColor third = shownColour(page);
        // Only that the three differ is required, not which comes first; the later comparisons
        // refer back to the colours seen here.
        QCOMPARE((QSet<QRgb>{first.rgb(), second.rgb(), third.rgb()}).size(), 3);
        QTest::mouseClick(right, Qt::LeftButton);
        QCOMPARE(shownColour(page), first); // past the last comes the first
        QTest::mouseClick(left, Qt::LeftButton);
        QCOMPARE(shownColour(page), third); // before the first comes the last
        QTest::mouseClick(left, Qt::LeftButton);
        QCOMPARE(shownColour(page), second);
    }

    // The expected texts are written without line breaks or spaces, as the test strips these from
    // what the page shows.
    void notesWithoutPictures_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notesText");
        QTest::newRow("two lines") << 22 << "说明：" << "本功能仅用于格式、数据位置完全相同的表格对比例如找出一个文件哪些地方被修改过";
        QTest::newRow("own title") << 61 << "隔行背景色："
                                   << "方法1：使用办公软件中的套用表格样式，然后任意单元格右键→表格→转换为区域。"
                                      "方法2：使用本功能快速设置。";
    }

    void notesWithoutPictures()
    {
        QFETCH(int, id);
        // The images folder exists and holds a picture, but for no tool tested here, so the page
        // has to fall back to the notes.
        programWithPictures({{"其他工具.png", Qt::red}});
        AppStartWidget page(tool(id), nullptr);
        page.show();
        auto *title = child<QLabel>(page, "labelTitle");
        QVERIFY(title->isVisible());
        // The label holds rich text; passing it through a document leaves the words alone for the
        // comparison.
        QTextDocument titleText;
        titleText.setHtml(title->text());
        QTEST(titleText.toPlainText(), "title");
        // Colour is lost in the plain text, so it is looked up in the markup itself.
        QVERIFY(title->text().contains(QLatin1String("color:#ff0000")));
        QTextDocument notes;
        notes.setHtml(child<QLabel>(page, "labelImage")->text());
        QString plain = notes.toPlainText();
        // Breaks, non-breaking spaces and ordinary spaces are removed so that only the wording
        // counts, not the indentation or wrapping.
        plain.remove(QLatin1Char('\n')).remove(QChar(QChar::Nbsp)).remove(QLatin1Char(' '));
        QTEST(plain, "notesText");
        QVERIFY(!child<QWidget>(page, "pushButtonLeft")->isVisible());
    }

    // A tool without notes shows no "说明：" heading of its own.
    void noNotesNoHeading()
    {
        programWithPictures({{"其他工具.png", Qt::red}});
        AppStartWidget page(tool(1), nullptr);
        page.show();
        QVERIFY(child<QLabel>(page, "labelTitle")->isHidden());
        QVERIFY(child<QLabel>(page, "labelImage")->isHidden());
    }

    void recordWithoutToolClosesItself_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("id 0") << 0 << "合并工作簿";
        QTest::newRow("no name") << 1 << "";
    }

    void recordWithoutToolClosesItself()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        AppInfo info = tool(1);
        info.id = id;
        info.name = name;
        QWidget parent;
        auto *page = new AppStartWidget(info, &parent);
        // Showing a parent also shows its children, except those hidden explicitly. A page still
        // invisible after this has therefore closed itself.
        parent.show();
        QVERIFY(!page->isVisible());
    }

    void startButtonOpensPageOrSaysNotAvailable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("hasPage");
        QTest::newRow("merge workbooks has its page") << 1 << true;
        QTest::newRow("batch printing has its page") << 33 << true;
        // Every tool of the catalogue has its page now: a record beyond it stands for a tool without one.
        QTest::newRow("an id the factory has no page for") << 62 << false;
    }

    void startButtonOpensPageOrSaysNotAvailable()
    {
        QFETCH(int, id);
        QFETCH(bool, hasPage);
        // No record exists for id 62, so the first one is copied and given that id. Its name stays
        // filled in, which keeps this apart from the records that make a page close itself.
        AppInfo info = tool(hasPage ? id : 1);
        info.id = id;
        const std::unique_ptr<QWidget> made(createToolPage(info));
        QCOMPARE(made != nullptr, hasPage);
        AppStartWidget page(info, nullptr);
        page.show();
        Prompt::Script prompts;
        // Taken after `made` and `page` exist, so neither counts as a window opened by the click.
        const QWidgetList before = QApplication::topLevelWidgets();
        QTest::mouseClick(child<QPushButton>(page, "pushButtonStart"), Qt::LeftButton);
        QWidgetList opened;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!before.contains(widget) && widget->isVisible())
                opened << widget;
        }
        if (hasPage) {
            QVERIFY(prompts.requests().isEmpty());
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first()->windowTitle(), tool(id).name);
            // Nothing in the test owns the opened window; the attribute makes the close() below
            // delete it.
            QVERIFY(opened.first()->testAttribute(Qt::WA_DeleteOnClose));
            opened.first()->close();
        } else {
            QVERIFY(prompts.requests().isEmpty());
            QVERIFY(opened.isEmpty());
        }
    }
};

QTEST_MAIN(TestAppStartWidget)
#include "tst_appstartwidget.moc"
