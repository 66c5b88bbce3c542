// Listing a workbook's sheets without loading it gives the names, states and used sizes a full SheetDoc read gives.
#include "SheetDoc.h"
#include "sheetdoc_list.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

namespace {

// What SheetDoc gives for every sheet once it is open, in the listing's terms.
QVector<SheetDocList::Sheet> fullListing(const QString &path, const QString &codec, const QString &split)
{
    QVector<SheetDocList::Sheet> sheets;
    // Opened anew on each call and passed no kept workbook, so a call made after a listing under
    // KeepRead is itself the open that may be served by it; listsAsAFullReadDoes() calls this once
    // before and once after for that reason.
    SheetDoc doc(path, nullptr, codec, split);
    const int count = doc.sheetCount();
    for (int i = 0; i < count; ++i) {
        // A chart sheet is recorded as 0x0 without openSheet(), because a failed open here would
        // empty the whole listing.
        if (doc.isChartSheet(i)) {
            sheets.append({doc.sheetName(i), doc.sheetVisible(i), 0, 0, true});
            continue;
        }
        // One sheet that does not open voids the listing, so a failure shows up as an empty result
        // and not as a list that is merely too short.
        if (!doc.openSheet(i))
            return {};
        // The last row and column belong to the sheet opened last, so they are read before the
        // loop moves on.
        sheets.append({doc.sheetName(i), doc.sheetVisible(i), doc.lastValidRow(), doc.lastValidCol()});
    }
    return sheets;
}

// Flattens a listing into one string, so that a failed QCOMPARE prints both sides readably. A
// visible sheet Data of 12 rows and 3 columns gives "Data 12x3", a hidden chart sheet C gives "C
// (hidden) 0x0 chart", and an empty listing gives an empty string.
QString describe(const QVector<SheetDocList::Sheet> &sheets)
{
    QStringList parts;
    for (const SheetDocList::Sheet &s : sheets)
        parts.append(QStringLiteral("%1%2 %3x%4%5").arg(s.name, s.visible ? QString() : QStringLiteral(" (hidden)"))
                         .arg(s.rows)
                         .arg(s.columns)
                         .arg(s.chart ? QStringLiteral(" chart") : QString()));
    return parts.join(QStringLiteral("; "));
}

} // namespace

// Sets what SheetDocList::listSheets() gives against what SheetDoc gives for the same file, then
// checks when a workbook kept by a listing may stand in for reading the file. The kept read is
// state outside this object, shared by listings and later opens, so the tests that make one drop
// it before they end; otherwise it could serve an open in the next row. The fixtures are made once
// in m_dir and used by every row.
class TestSheetDocList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile script(TestSupport::testDataDir() + QStringLiteral("/sheetdoc/listing_fixtures.py"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        TABULON_PYTHON(made, QString::fromUtf8(script.readAll()),
                       {m_dir.path(), TestSupport::testDataDir() + QStringLiteral("/xls")});
        // Our own writer: a sheet with formatted empty cells around the data, and one of formatted cells only.
        Xlsx::Document own;
        QVERIFY(own.addSheet(QStringLiteral("Data")));
        Xlsx::Format bold;
        bold.setFontBold(true);
        // The values run from 11 in A1 to 123 in C12, so the data ends at row 12, column 3.
        for (int row = 1; row <= 12; ++row)
            for (int col = 1; col <= 3; ++col)
                QVERIFY(own.write(row, col, row * 10 + col));
        // H40 has a format but no value: a reader that took formats for data would report 40x8
        // here, not 12x3.
        QVERIFY(own.write(40, 8, QVariant(), bold));
        QVERIFY(own.addSheet(QStringLiteral("Formats")));
        QVERIFY(own.selectSheet(QStringLiteral("Formats")));
        // B3 and D6 are the sheet's only cells and neither has a value, so the sheet has cells but
        // no data.
        QVERIFY(own.write(3, 2, QVariant(), bold));
        QVERIFY(own.write(6, 4, QVariant(), bold));
        QVERIFY(own.addSheet(QStringLiteral("Texts")));
        QVERIFY(own.selectSheet(QStringLiteral("Texts")));
        QVERIFY(own.write(2, 5, QStringLiteral("文字")));
        // An empty string just right of the text in E2. No size is written down for it; the
        // listing has to treat F2 as the full read does.
        QVERIFY(own.write(2, 6, QString()));
        QVERIFY(own.saveAs(m_dir.filePath(QStringLiteral("own.xlsx"))));
    }

    void listsAsAFullReadDoes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("split");
        QTest::addColumn<bool>("light"); // the light listing must take the file
        const QString utf8 = QStringLiteral("UTF-8"), comma = QStringLiteral(",");
        for (const char *name : {"openpyxl.xlsx", "crafted.xlsx", "own.xlsx"})
            QTest::newRow(name) << m_dir.filePath(QLatin1String(name)) << utf8 << comma << true;
        for (const char *name : {"xlwt.xls", "records.xls"})
            QTest::newRow(name) << m_dir.filePath(QLatin1String(name)) << utf8 << comma << true;
        QTest::newRow("blanked.xls") << m_dir.filePath(QStringLiteral("blanked.xls")) << utf8 << comma << false;
        QTest::newRow("LibreOffice xls") << TestSupport::testDataDir() + QStringLiteral("/xls/lo-values.xls") << utf8
                                         << comma << true;
        QTest::newRow("utf8.csv") << m_dir.filePath(QStringLiteral("utf8.csv")) << utf8 << comma << true;
        QTest::newRow("gbk.csv") << m_dir.filePath(QStringLiteral("gbk.csv")) << QStringLiteral("GBK") << comma << true;
        // Under the wrong codec the text is misread, and the listing must then arrive at the same
        // result as the equally misled full read.
        QTest::newRow("gbk.csv read as UTF-8") << m_dir.filePath(QStringLiteral("gbk.csv")) << utf8 << comma << true;
        QTest::newRow("semicolon.csv") << m_dir.filePath(QStringLiteral("semicolon.csv")) << utf8
                                       << QStringLiteral(";") << true;
        // Must still count as one sheet, since the test refuses an empty full listing.
        QTest::newRow("empty.csv") << m_dir.filePath(QStringLiteral("empty.csv")) << utf8 << comma << true;
        const QDir corpus(TestSupport::excelCorpusDir());
        // One row for each workbook in the corpus folder, in name order; a folder without any adds
        // no rows.
        for (const QString &name : corpus.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QStringLiteral("excel-made ") + name))
                << corpus.filePath(name) << utf8 << comma << true;
    }

    void listsAsAFullReadDoes()
    {
        QFETCH(QString, path);
        QFETCH(QString, codec);
        QFETCH(QString, split);
        QFETCH(bool, light);
        const QVector<SheetDocList::Sheet> full = fullListing(path, codec, split);
        QVERIFY2(!full.isEmpty(), "the full read lists no sheet");
        QVector<SheetDocList::Sheet> listed;
        const bool listedLightly = SheetDocList::listSheets(path, codec, split, &listed);
        // With light false both outcomes pass: a refusal is not compared, but a listing that is
        // given must still be right.
        if (light)
            QVERIFY(listedLightly);
        if (listedLightly)
            QCOMPARE(describe(listed), describe(full));
        // Read whole and kept for the next open: the same listing, and the open gives what a fresh read gives.
        {
            // KeepRead has to live only while the listing runs. The workbook it keeps outlasts
            // this block, for the open that follows.
            const SheetDocList::KeepRead keep;
            QVector<SheetDocList::Sheet> kept;
            QCOMPARE(SheetDocList::listSheets(path, codec, split, &kept), listedLightly);
            // If the file was refused, both listings are empty and compare equal.
            QCOMPARE(describe(kept), describe(listed));
        }
        QCOMPARE(describe(fullListing(path, codec, split)), describe(full));
        // Clears whatever the open above did not use up, so the next row starts with a fresh read.
        SheetDocList::dropKept();
    }

    // A kept workbook serves one open of its file, on any thread, and only while the file is as it was listed;
    // without KeepRead nothing is kept.
    void keptWorkbookServesOneOpenOfTheSameFile()
    {
        const auto write = [](const QString &path, const QString &text) {
            Xlsx::Document doc;
            return doc.addSheet(QStringLiteral("表")) && doc.write(1, 1, text) && doc.saveAs(path);
        };
        const auto firstCell = [](const QString &path) {
            SheetDoc doc(path);
            return doc.openSheet(0) ? doc.read(1, 1).toString() : QStringLiteral("unreadable");
        };
        // The file is spoilt under the same size and time: only a kept read still opens it.
        const auto spoil = [](const QString &path) {
            // Taken before the open below, which truncates the file.
            const qint64 size = QFileInfo(path).size();
            const QDateTime time = QFileInfo(path).lastModified();
            QFile file(path);
            // The flush comes before the time is set, since a write reaching the disk later would
            // give the file a new time again.
            if (size <= 0 || !file.open(QIODevice::WriteOnly) || file.write(QByteArray(int(size), 'x')) != size
                || !file.flush())
                return false;
            return file.setFileTime(time, QFileDevice::FileModificationTime);
        };
        const QString path = m_dir.filePath(QStringLiteral("kept.xlsx"));
        QVector<SheetDocList::Sheet> listed;

        QVERIFY(write(path, QStringLiteral("old")));
        QVERIFY(SheetDocList::listSheets(path, QStringLiteral("UTF-8"), QStringLiteral(","), &listed));
        QVERIFY(spoil(path));
        // The control case: it also proves that spoil() really makes the file unreadable, on which
        // the later checks rest.
        QCOMPARE(firstCell(path), QStringLiteral("unreadable")); // nothing kept without KeepRead

        // Listed on another thread, opened on this one: the kept read serves the first open only.
        QVERIFY(write(path, QStringLiteral("old")));
        std::thread lister([&] {
            const SheetDocList::KeepRead keep;
            SheetDocList::listSheets(path, QStringLiteral("UTF-8"), QStringLiteral(","), &listed);
        });
        // Joined before `listed` is looked at, as the thread writes to it by reference.
        lister.join();
        QCOMPARE(listed.size(), 1);
        QVERIFY(spoil(path));
        {
            SheetDoc doc(path);
            QVERIFY(doc.openSheet(0));
            QCOMPARE(doc.read(1, 1).toString(), QStringLiteral("old"));
            // The workbook was read on a thread that has ended. A QObject left there would get no
            // queued events and could not take a parent living on another thread, so it has to
            // arrive here and belong to the document.
            QCOMPARE(doc.m_xlsx->thread(), QThread::currentThread());
            QCOMPARE(doc.m_xlsx->parent(), &doc);
        }
        QCOMPARE(firstCell(path), QStringLiteral("unreadable"));

        // A file written again after the listing is read again; so is one whose kept read was dropped.
        const SheetDocList::KeepRead keep;
        QVERIFY(write(path, QStringLiteral("old")));
        QVERIFY(SheetDocList::listSheets(path, QStringLiteral("UTF-8"), QStringLiteral(","), &listed));
        // Longer than one second, so the times differ even on a file system that stores whole
        // seconds.
        QTest::qWait(1100); // a modification time of its own
        QVERIFY(write(path, QStringLiteral("changed")));
        // A kept read served in spite of the rewrite would give "old".
        QCOMPARE(firstCell(path), QStringLiteral("changed"));
        QVERIFY(write(path, QStringLiteral("old")));
        QVERIFY(SheetDocList::listSheets(path, QStringLiteral("UTF-8"), QStringLiteral(","), &listed));
        QVERIFY(spoil(path));
        // Size and time still match and KeepRead is still alive, so without this call the kept
        // "old" would be served.
        SheetDocList::dropKept();
        QCOMPARE(firstCell(path), QStringLiteral("unreadable"));
    }

    void leavesToTheFullReadWhatItCannotList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a zip") << QStringLiteral("broken.xlsx") << QByteArray("not a workbook");
        // The content would do as CSV; it is the suffix that rules it out.
        QTest::newRow("unknown kind") << QStringLiteral("notes.txt") << QByteArray("a,b\n");
        QTest::newRow("missing") << QStringLiteral("missing.xlsx") << QByteArray();
        QTest::newRow("xls damaged in its second sheet") << QStringLiteral("damaged.xls") << QByteArray();
        QTest::newRow("xls that is none") << QStringLiteral("text.xls") << QByteArray("not a workbook");
    }

    void leavesToTheFullReadWhatItCannotList()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        // Rows without content write nothing, so the path is taken as the folder has it, or stays
        // missing.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVector<SheetDocList::Sheet> listed;
        QVERIFY(!SheetDocList::listSheets(path, QStringLiteral("UTF-8"), QStringLiteral(","), &listed));
        // Nothing may be left from sheets read before the failure, as a caller would take them for
        // the whole workbook.
        QVERIFY(listed.isEmpty());
        // Again with keeping switched on, as that reads the workbook whole and must refuse the
        // same files.
        const SheetDocList::KeepRead keep;
        QVERIFY(!SheetDocList::listSheets(path, QStringLiteral("UTF-8"), QStringLiteral(","), &listed));
        QVERIFY(listed.isEmpty());
    }
};

QTEST_MAIN(TestSheetDocList)
#include "tst_sheetdoc_list.moc"
