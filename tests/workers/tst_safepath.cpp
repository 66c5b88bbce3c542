// Paths built from workbook content must stay inside the chosen folder.
#include "workers/SafePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks isInsideFolder, which judges a finished path, and pathInFolder, which builds one from a
// name. Both work on one folder tree made in initTestCase, with links that lead out of the export
// folder. The tests only ask about paths and write nothing, so the rows do not influence each
// other.
class TestSafePath : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir box;
    QString exportFolder;

private slots:
    void initTestCase()
    {
        QVERIFY(box.isValid());
        exportFolder = box.filePath(QStringLiteral("export"));
        QVERIFY(QDir().mkpath(exportFolder + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(box.filePath(QStringLiteral("outside"))));
        // A neighbour whose path begins with the same characters as the export folder: a bare
        // comparison of prefixes would take it for a path inside.
        QVERIFY(QDir().mkpath(box.filePath(QStringLiteral("export-2"))));
        QVERIFY(QFile::link(box.filePath(QStringLiteral("outside")), exportFolder + QStringLiteral("/escape")));
        // The target does not exist, so the link cannot be resolved to a real folder, and it still
        // has to be refused.
        QVERIFY(QFile::link(box.filePath(QStringLiteral("nowhere")), exportFolder + QStringLiteral("/dangling")));
    }

    void inside_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");
        QTest::newRow("new file") << "a.xlsx" << true;
        QTest::newRow("new file in new folders") << "x/y/a.xlsx" << true;
        QTest::newRow("existing folder") << "sub" << true;
        QTest::newRow("up and back in") << "sub/../a.xlsx" << true;
        // Inside means strictly below: the folder itself does not count.
        QTest::newRow("the folder itself") << "." << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("up and out") << "../outside/a.xlsx" << false;
        QTest::newRow("sibling sharing the prefix") << "../export-2/a.xlsx" << false;
        QTest::newRow("through a link out") << "escape/a.xlsx" << false;
        QTest::newRow("dangling link") << "dangling/a.xlsx" << false;
        // "new" does not exist. The first ".." cancels it and the second leaves the export folder,
        // so the path ends at the neighbour "outside".
        QTest::newRow("missing parts then up") << "new/../../outside" << false;
    }
    void inside()
    {
        QFETCH(QString, relative);
        QTEST(isInsideFolder(exportFolder + QLatin1Char('/') + relative, exportFolder), "inside");
    }

    void absoluteAndMissing()
    {
        QVERIFY(!isInsideFolder(QStringLiteral("/etc/passwd"), exportFolder));
        // With a folder that does not exist nothing counts as inside.
        QVERIFY(!isInsideFolder(exportFolder + QStringLiteral("/a"), box.filePath(QStringLiteral("missing"))));
        QVERIFY(!isInsideFolder(QString(), exportFolder));
    }

    void pathInFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "合计.xlsx" << 1 << "合计.xlsx";
        // Each slash turns into a blank, so the whole text becomes one file name and no longer
        // climbs.
        QTest::newRow("separators become spaces") << "../../etc/passwd" << 1 << ".. .. etc passwd";
        // The same name ends differently by type: type 1 falls back to a default name, while type
        // 2 gives no path at all.
        QTest::newRow("parent as file name") << ".." << 1 << "工作簿";
        QTest::newRow("parent as sheet name") << ".." << 2 << "";
        // The name is harmless as text, but an entry of that name is a link out of the folder, so
        // no path is returned.
        QTest::newRow("a link's name") << "escape" << 1 << "";
    }
    void pathInFolder()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, fileName);
        // The leading :: is needed because this slot has the same name as the function under test
        // and hides it.
        const QString path = ::pathInFolder(exportFolder, name, type);
        QCOMPARE(path, fileName.isEmpty() ? QString() : exportFolder + QLatin1Char('/') + fileName);
    }
};

QTEST_GUILESS_MAIN(TestSafePath)
#include "tst_safepath.moc"
