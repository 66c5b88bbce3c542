// Feeds arbitrary bytes to the word processor as a document file: opens it, walks every table's cells along
// "Next" reading their texts, sets the first cell's text and saves.
#include <QAxObject>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first call and kept for all later inputs. QCoreApplication holds argc by
    // reference, so argc must live as long as app does.
    static int argc = 1;
    static char name[] = "fuzz_docx";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.docx"));
    {
        // The inner scope closes the file, flushing its buffer, before Word opens it by path.
        // WriteOnly truncates, so a shorter input keeps no tail of the last one.
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QAxObject word(QStringLiteral("Word.Application"));
    std::unique_ptr<QAxObject> documents(word.querySubObject("Documents"));
    std::unique_ptr<QAxObject> doc(documents ? documents->querySubObject("Open(Variant)", input) : nullptr);
    if (!doc)
        return 0;
    std::unique_ptr<QAxObject> tables(doc->querySubObject("Tables"));
    const int count = tables ? tables->property("Count").toInt() : 0;
    // Word collections count from 1, hence k runs from 1 to count inclusive.
    for (int k = 1; k <= count; ++k) {
        std::unique_ptr<QAxObject> table(doc->querySubObject("Tables(int)", k));
        if (!table)
            continue;
        (void)table->querySubObject("Rows")->property("Count");
        (void)table->querySubObject("Columns")->property("Count");
        (void)table->querySubObject("Range")->property("Text");
        std::unique_ptr<QAxObject> cell(table->querySubObject("Cell(int, int)", 1, 1));
        if (cell) {
            std::unique_ptr<QAxObject> range(cell->querySubObject("Range"));
            range->dynamicCall("SetText(const QString &)", QStringLiteral("a\r\nb\tc"));
        }
        // A null Next empties cell and ends the walk; the cap of 2000 bounds it on a huge table or
        // a chain that never ends.
        for (int visited = 0; cell && visited < 2000; ++visited) {
            (void)cell->querySubObject("Range")->property("Text");
            QAxObject *next = cell->querySubObject("Next");
            // querySubObject makes next a child of cell, so without detaching it, the reset below
            // would delete both and leave cell dangling.
            if (next)
                next->setParent(nullptr);
            cell.reset(next);
        }
    }
    doc->dynamicCall("Save()");
    doc->dynamicCall("Close(Variant)", 0);
    return 0;
}
