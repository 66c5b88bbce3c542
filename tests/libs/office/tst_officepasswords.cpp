// Workbook passwords in the office engine: "Open" with Password and WriteResPassword, "SaveAs" encrypting the
// package (xlsx) or the workbook stream (xls) and storing the modify hash. What we write is checked by
// python3-msoffcrypto-tool, openpyxl and xlrd; what we read includes files encrypted by scripts of the test over
// python3-cryptography.
#include <QAxObject>
#include <officetestseam.h>

#include "passwordfixtures.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The first argument picks the job of the script, the rest are its file names and options. Callers
// judge the result by ok(), by the exact exitCode or by the text in output.
TestSupport::ProcessResult runFixtures(const QStringList &args)
{
    return PasswordFixtures::run(QStringLiteral("password_fixtures.py"), args);
}

TestSupport::ProcessResult runXlsFixtures(const QStringList &args)
{
    return PasswordFixtures::run(QStringLiteral("xls_fixtures.py"), args);
}

// What xlrd (after msoffcrypto, for an encrypted file) reads of an xls file: cells of every sheet, the
// FILESHARING hash, whether it was encrypted, its streams; empty when msoffcrypto refuses the password.
QJsonObject describeXls(const QString &file, const QString &password = QString())
{
    return PasswordFixtures::describe(QStringLiteral("xls_fixtures.py"), file, password);
}

// A file that cannot be opened gives an empty array, just as an empty file does. Two missing files
// would therefore compare equal, so make sure the file exists before relying on a comparison of
// bytes.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// initTestCase() makes every shared workbook once, in one temporary directory, and the test slots
// only read those. A slot that writes does so to a copy from copyOf() or to a name no other slot
// uses, so the slots do not depend on each other's order. Keep to this when adding one: a shared
// file that was changed would alter the outcome of later slots.
class TestOfficePasswords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<QAxObject> app;
    // Number of the latest copy, raised by copyOf() and never set back, so that names stay unique
    // for the whole run.
    int copies = 0;

    QString path(const QString &name) const { return dir.filePath(name); }

    // The number goes in front so that the extension survives: the first copy of open.xls is
    // copy1-open.xls. QFile::copy does not overwrite an existing file, hence the fresh number for
    // each call. An empty string means that the copy failed.
    QString copyOf(const QString &name)
    {
        const QString copy = path(QStringLiteral("copy%1-%2").arg(++copies).arg(name));
        return QFile::copy(path(name), copy) ? copy : QString();
    }

    // "Open(" with 4, 5 or 6 Variants, as the password tool calls it.
    QAxObject *open(const QString &file, int variants, const QString &password = QString(),
                    const QString &modifyPassword = QString())
    {
        // The number of Variants is part of what is tested: a password left out is not the same as
        // an empty or wrong one. With 4 both password parameters are ignored, with 5 only the
        // first is passed, and any other number takes the form with 6. The read-only argument is
        // false in all three, so a workbook that comes out read-only is so because of its modify
        // password. The caller owns the returned book and hands it to close(); null means it was
        // not opened.
        QAxObject *books = app->querySubObject("Workbooks");
        if (!books)
            return nullptr;
        if (variants == 4)
            return books->querySubObject("Open(Variant,Variant,Variant,Variant)", file, 0, false, 1);
        if (variants == 5)
            return books->querySubObject("Open(Variant,Variant,Variant,Variant,Variant)", file, 0, false, 1, password);
        return books->querySubObject("Open(Variant,Variant,Variant,Variant,Variant,Variant)", file, 0, false, 1,
                                     password, modifyPassword);
    }

    static bool saveAs(QAxObject *book, const QString &file, int format, const QString &password,
                       const QString &modifyPassword)
    {
        // Both passwords are always passed, so an empty string here means "remove it". To keep the
        // passwords of a workbook, the tests call SaveAs with two Variants instead. toBool() makes
        // an invalid result and a plain false look the same; a test that must tell them apart
        // calls dynamicCall itself.
        return book->dynamicCall("SaveAs(Variant,Variant,Variant,Variant)", file, format, password, modifyPassword)
            .toBool();
    }

    static void close(QAxObject *book)
    {
        // Closes without saving and then deletes the book, so the pointer must not be used again
        // until it is assigned anew. Objects taken from the book have to be released before this
        // call.
        book->dynamicCall("Close(Variant)", 0);
        delete book;
    }

    // Plain file -> the same workbook saved by the engine with these passwords.
    void saveWith(const QString &from, const QString &to, const QString &password, const QString &modifyPassword,
                  int format = 51)
    {
        // The two names are relative to the test directory, while open() and saveAs() take full
        // paths. A failed QVERIFY returns from this helper only: the test is marked as failed, but
        // the calling slot goes on with its next line.
        QAxObject *book = open(path(from), 4);
        QVERIFY(book);
        QVERIFY(saveAs(book, path(to), format, password, modifyPassword));
        close(book);
    }

    // What openpyxl (after msoffcrypto, for an encrypted file) reads; empty when msoffcrypto refuses the password.
    static QJsonObject describe(const QString &file, const QString &password = QString())
    {
        return PasswordFixtures::describe(QStringLiteral("password_fixtures.py"), file, password);
    }

private slots:
    void initTestCase()
    {
        // The order of the steps matters: plain.xlsx and plain.xls are the sources of the other
        // fixtures, the engine has to exist before saveWith(), and the truncated files are cut
        // from what the engine saved. If a check fails in this slot, QtTest does not run the test
        // slots.
        QVERIFY(dir.isValid());
        QVERIFY(runFixtures({QStringLiteral("plain"), path("plain.xlsx")}).ok());
        QVERIFY(runFixtures({QStringLiteral("xlsm"), path("plain.xlsx"), path("macro.xlsm")}).ok());
        QVERIFY(runFixtures({QStringLiteral("agile"), path("plain.xlsx"), path("agile.xlsx"), "abc"}).ok());
        // After the password come the hash, the key length in bits and the spin count. agile.xlsx
        // leaves them out and so gets the script's own defaults, which lets the two files cover
        // different parameters of the same scheme.
        QVERIFY(runFixtures({QStringLiteral("agile"), path("plain.xlsx"), path("agile-sha1.xlsx"), "abc", "SHA1",
                             "192", "500"})
                    .ok());
        QVERIFY(runFixtures({QStringLiteral("standard"), path("plain.xlsx"), path("standard.xlsx"), "abc"}).ok());
        // Only a modify password here: the package is not encrypted, so it opens without any
        // password, but read-only.
        QVERIFY(runFixtures({QStringLiteral("reservation"), path("plain.xlsx"), path("reservation.xlsx"), "m1"}).ok());
        // Hostile forms: an absurd spin count, a cipher and a hash nobody knows, a package cut short.
        QVERIFY(runFixtures({"agile", path("plain.xlsx"), path("spin.xlsx"), "abc", "SHA256", "128", "4294967295"}).ok());
        // Each of these files is meant to be refused for one reason: the cipher here, the hash in
        // md4.xlsx, the cut in cut.xlsx. Their 500 rounds are the same as in agile-sha1.xlsx,
        // which does open, so the spin count cannot be what causes the refusal.
        QVERIFY(runFixtures({"agile", path("plain.xlsx"), path("des.xlsx"), "abc", "SHA256", "128", "500", "DES"}).ok());
        QVERIFY(runFixtures({"agile", path("plain.xlsx"), path("md4.xlsx"), "abc", "MD4", "128", "500"}).ok());
        QVERIFY(runFixtures({"agile", path("plain.xlsx"), path("cut.xlsx"), "abc", "SHA256", "128", "500", "AES", "1"})
                    .ok());
        // xls: three sheets made by xlwt; the same encrypted by the test's own script in the three RC4 forms, with
        // a modify password too; one with a modify password only; hostile FILEPASS records.
        QVERIFY(runXlsFixtures({"plain", path("plain.xls")}).ok());
        for (const char *form : {"cryptoapi", "cryptoapi40", "rc4"})
            QVERIFY(runXlsFixtures({"protect", path("plain.xls"), path(QStringLiteral("%1.xls").arg(form)), "abc", "m1",
                                    form})
                        .ok());
        // The empty fourth argument means no open password: reserved.xls stays unencrypted and
        // carries only the modify hash.
        QVERIFY(runXlsFixtures({"protect", path("plain.xls"), path("reserved.xls"), "", "m1", "cryptoapi"}).ok());
        // These are derived from cryptoapi.xls, so the loop above has to run first. The kind
        // becomes part of the file name, and the rows of openWithPasswords_data() rely on that.
        for (const char *kind : {"headersize", "saltsize", "hashsize", "xor", "version", "cut"})
            QVERIFY(runXlsFixtures({"hostile", path("cryptoapi.xls"), path(QStringLiteral("hostile-%1.xls").arg(kind)),
                                    kind})
                        .ok());
        Office::TestSeam::reset();
        app = std::make_unique<QAxObject>("Excel.Application");
        // Three files for each format: open password only, modify password only, and both. "abc"
        // always opens and "m1" always allows changes, so the tables and slots below can use the
        // same two passwords everywhere.
        saveWith("plain.xlsx", "open.xlsx", "abc", "");
        saveWith("plain.xlsx", "modify.xlsx", "", "m1");
        saveWith("plain.xlsx", "both.xlsx", "abc", "m1");
        saveWith("plain.xls", "open.xls", "abc", "", 56);
        saveWith("plain.xls", "modify.xls", "", "m1", 56);
        saveWith("plain.xls", "both.xls", "abc", "m1", 56);
        const QByteArray encryptedXls = bytesOf(path("open.xls"));
        QFile truncatedXls(path("truncated.xls"));
        QVERIFY(truncatedXls.open(QIODevice::WriteOnly));
        // Two thirds of an xls and half of an xlsx are kept, so of 9000 bytes 6000 or 4500 remain.
        // This cuts the compound file itself, unlike cut.xlsx and hostile-cut.xls, which the
        // script makes. The two QFile objects are closed when this slot returns, which is before
        // any test reads the files.
        truncatedXls.write(encryptedXls.left(encryptedXls.size() * 2 / 3));
        const QByteArray encrypted = bytesOf(path("open.xlsx"));
        QFile truncated(path("truncated.xlsx"));
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        truncated.write(encrypted.left(encrypted.size() / 2));
    }

    void cleanupTestCase()
    {
        // QtTest calls this slot even when initTestCase() failed, and then the engine may never
        // have been created.
        if (app)
            app->dynamicCall("Quit()");
        app.reset();
    }

    // An encrypted package we wrote is opened by msoffcrypto with its password only (verifier and integrity HMAC
    // checked), holds the data-space storage, and gives openpyxl the cells of the plain workbook.
    void encryptedSaveOpensElsewhere()
    {
        const QJsonObject plain = describe(path("plain.xlsx"));
        // Needed before the comparisons below: if both descriptions lacked "cells", two undefined
        // values would compare equal and the test would pass without having read anything.
        QVERIFY(!plain.isEmpty());
        for (const char *file : {"open.xlsx", "both.xlsx"}) {
            const QJsonObject opened = describe(path(file), "abc");
            QVERIFY2(!opened.isEmpty(), file);
            QVERIFY(opened.value("encrypted").toBool());
            QCOMPARE(opened.value("cells"), plain.value("cells"));
            // The "\x06" literals are kept apart from the text that follows because a hex escape
            // takes in every hex digit after it: in "\x06DataSpaces" the D and the first a would
            // become part of the number.
            const QVariantList streams = opened.value("streams").toVariant().toList();
            for (const char *stream : {"EncryptionInfo", "EncryptedPackage", "\x06" "DataSpaces/DataSpaceMap",
                                       "\x06" "DataSpaces/Version",
                                       "\x06" "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
                                       "\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06" "Primary"})
                QVERIFY2(streams.contains(QString::fromLatin1(stream)), stream);
            QVERIFY(describe(path(file), "abd").isEmpty());
        }
        // A fileSharing element that is missing becomes an empty object here, so the check passes
        // both without the element and with one that has no hash.
        QVERIFY(!describe(path("open.xlsx"), "abc").value("fileSharing").toObject().contains("hashValue"));
        // Salts and keys are fresh each time: the same workbook and password never give the same bytes.
        saveWith("plain.xlsx", "again.xlsx", "abc", "");
        QVERIFY(bytesOf(path("again.xlsx")) != bytesOf(path("open.xlsx")));
    }

    // An xls we encrypted is decrypted by msoffcrypto with its password only, and xlrd reads every cell of its
    // three sheets (formula included) as in the plain file; no summary stream is left in the clear.
    void encryptedXlsOpensElsewhere()
    {
        const QJsonObject plain = describeXls(path("plain.xls"));
        // A refused password gives an empty object, while other trouble shows as a "failed" key,
        // so both are ruled out before cells are compared. "cells" holds one entry per sheet,
        // hence the 3 below.
        QVERIFY(!plain.isEmpty() && !plain.contains("failed"));
        QCOMPARE(plain.value("cells").toObject().size(), 3);
        for (const char *file : {"open.xls", "both.xls"}) {
            const QJsonObject opened = describeXls(path(file), "abc");
            QVERIFY2(!opened.isEmpty() && !opened.contains("failed"), file);
            QVERIFY(opened.value("encrypted").toBool());
            QCOMPARE(opened.value("cells"), plain.value("cells"));
            // Matching a part of the name covers both SummaryInformation and
            // DocumentSummaryInformation, whatever control character stands in front.
            for (const QJsonValue &stream : opened.value("streams").toArray())
                QVERIFY2(!stream.toString().contains("SummaryInformation"), qPrintable(stream.toString()));
            QVERIFY(describeXls(path(file), "abd").isEmpty());
            QVERIFY(describeXls(path(file), "ABC").isEmpty());
        }
        // isNull() is true for an explicit JSON null only, not for a missing key. The script
        // therefore has to write the fileSharing key even when the workbook has no such record.
        QVERIFY(describeXls(path("open.xls"), "abc").value("fileSharing").isNull());
        QCOMPARE(describeXls(path("modify.xls")).value("cells"), plain.value("cells"));
        QVERIFY(!describeXls(path("modify.xls")).value("encrypted").toBool());
        // A fresh salt each time.
        saveWith("plain.xls", "again.xls", "abc", "", 56);
        QVERIFY(bytesOf(path("again.xls")) != bytesOf(path("open.xls")));
    }

    // The xls modify hash is the 16-bit one the documents give, computed here by the test's script; an empty
    // Password and WriteResPassword give a plain file again.
    void xlsModifyHashIsTheDocumentedOne()
    {
        const TestSupport::ProcessResult expected = runXlsFixtures({"hash", "m1"});
        QVERIFY(expected.ok());
        QCOMPARE(describeXls(path("modify.xls")).value("fileSharing").toInt(), expected.output.trimmed().toInt());
        QCOMPARE(describeXls(path("both.xls"), "abc").value("fileSharing").toInt(), expected.output.trimmed().toInt());
        QAxObject *book = open(path("both.xls"), 6, "abc", "m1");
        QVERIFY(book);
        // SaveAs without password arguments keeps both passwords, and the next call clears both
        // with empty strings. The keeping save has to come first, while the book still has the
        // passwords it was opened with.
        QVERIFY(book->dynamicCall("SaveAs(Variant,Variant)", path("kept.xls"), 56).toBool());
        QVERIFY(saveAs(book, path("cleared.xls"), 56, "", ""));
        close(book);
        const QJsonObject kept = describeXls(path("kept.xls"), "abc");
        QVERIFY(kept.value("encrypted").toBool());
        QCOMPARE(kept.value("fileSharing").toInt(), expected.output.trimmed().toInt());
        const QJsonObject cleared = describeXls(path("cleared.xls"));
        QVERIFY(!cleared.value("encrypted").toBool());
        QVERIFY(cleared.value("fileSharing").isNull());
        QCOMPARE(cleared.value("cells"), describeXls(path("plain.xls")).value("cells"));
        // The salted hash of an xlsx cannot become the 16-bit one without the password: saved as xls, it is
        // refused rather than dropped, and given again it is written.
        book = open(path("modify.xlsx"), 6, "", "m1");
        QVERIFY(book);
        QVERIFY(!book->dynamicCall("SaveAs(Variant,Variant)", path("fromxlsx.xls"), 56).toBool());
        // A refused save must not leave a file behind, not even an empty one. This name is used
        // nowhere else, so the file can only come from the call above.
        QVERIFY(!QFile::exists(path("fromxlsx.xls")));
        QVERIFY(saveAs(book, path("fromxlsx.xls"), 56, "", "m1"));
        close(book);
        QCOMPARE(describeXls(path("fromxlsx.xls")).value("fileSharing").toInt(), expected.output.trimmed().toInt());
    }

    // The modify hash: SHA-512 over a 16-byte salt and the password, 100000 rounds, as the test computes it.
    void modifyHashIsTheDocumentedOne()
    {
        // The script answers 0 for a hash that fits the password and 4 for one that does not.
        // Comparing with exactly 4, instead of just "not ok", keeps a crash of the script from
        // passing as a mismatch.
        QCOMPARE(runFixtures({"modifyhash", path("modify.xlsx"), "m1"}).exitCode, 0);
        QCOMPARE(runFixtures({"modifyhash", path("modify.xlsx"), "m2"}).exitCode, 4);
        // An empty WriteResPassword removes it; a left-out one keeps it.
        QAxObject *book = open(path("modify.xlsx"), 6, "", "m1");
        QVERIFY(book);
        QVERIFY(book->dynamicCall("SaveAs(Variant,Variant)", path("kept.xlsx"), 51).toBool());
        QVERIFY(saveAs(book, path("removed.xlsx"), 51, "", ""));
        close(book);
        QCOMPARE(runFixtures({"modifyhash", path("kept.xlsx"), "m1"}).exitCode, 0);
        QVERIFY(describe(path("removed.xlsx")).value("fileSharing").toObject().isEmpty());
        TABULON_VERIFY_LINT(path("removed.xlsx"));
    }

    void openWithPasswords_data()
    {
        // The rule behind the rows: a missing or wrong open password gives no workbook, and
        // neither does a wrong modify password. A modify password left out gives a read-only
        // workbook, and passwords the file does not need are ignored. For both.xlsx, "abc" with
        // "m1" is writable, "abc" alone read-only, and "abc" with "m2" null. A new row needs a
        // file made in initTestCase() whose first cell holds 00123, unless null is expected.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("variants");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("modifyPassword");
        QTest::addColumn<QString>("expected"); // "null", "writable" or "read-only"
        const struct {
            const char *tag, *file;
            int variants;
            const char *password, *modifyPassword, *expected;
        } rows[] = {
            {"plain, 4", "plain.xlsx", 4, "", "", "writable"},
            {"plain, needless password", "plain.xlsx", 6, "x", "y", "writable"},
            {"open, 4", "open.xlsx", 4, "", "", "null"},
            {"open, right", "open.xlsx", 5, "abc", "", "writable"},
            {"open, wrong", "open.xlsx", 5, "abd", "", "null"},
            {"open, case", "open.xlsx", 5, "ABC", "", "null"},
            {"open, empty", "open.xlsx", 5, "", "", "null"},
            {"open, 6", "open.xlsx", 6, "abc", "", "writable"},
            {"modify, 4", "modify.xlsx", 4, "", "", "read-only"},
            {"modify, 5", "modify.xlsx", 5, "", "", "read-only"},
            {"modify, right", "modify.xlsx", 6, "", "m1", "writable"},
            {"modify, wrong", "modify.xlsx", 6, "", "m2", "null"},
            {"both, right", "both.xlsx", 6, "abc", "m1", "writable"},
            {"both, no modify", "both.xlsx", 5, "abc", "", "read-only"},
            {"both, wrong open", "both.xlsx", 6, "abd", "m1", "null"},
            {"both, wrong modify", "both.xlsx", 6, "abc", "m2", "null"},
            {"agile fixture, right", "agile.xlsx", 5, "abc", "", "writable"},
            {"agile fixture, wrong", "agile.xlsx", 5, "abd", "", "null"},
            {"agile fixture, none", "agile.xlsx", 4, "", "", "null"},
            {"agile SHA-1 192-bit fixture", "agile-sha1.xlsx", 5, "abc", "", "writable"},
            {"agile SHA-1 fixture, wrong", "agile-sha1.xlsx", 5, "abd", "", "null"},
            {"standard fixture, right", "standard.xlsx", 5, "abc", "", "writable"},
            {"standard fixture, wrong", "standard.xlsx", 5, "abd", "", "null"},
            {"legacy modify, right", "reservation.xlsx", 6, "", "m1", "writable"},
            {"legacy modify, wrong", "reservation.xlsx", 6, "", "m2", "null"},
            {"legacy modify, none", "reservation.xlsx", 4, "", "", "read-only"},
            {"absurd spin count", "spin.xlsx", 5, "abc", "", "null"},
            {"unknown cipher", "des.xlsx", 5, "abc", "", "null"},
            {"unknown hash", "md4.xlsx", 5, "abc", "", "null"},
            {"package cut short", "cut.xlsx", 5, "abc", "", "null"},
            {"compound file cut short", "truncated.xlsx", 5, "abc", "", "null"},
            {"xls plain, needless password", "plain.xls", 6, "x", "y", "writable"},
            {"xls open, 4", "open.xls", 4, "", "", "null"},
            {"xls open, right", "open.xls", 5, "abc", "", "writable"},
            {"xls open, wrong", "open.xls", 5, "abd", "", "null"},
            {"xls open, empty", "open.xls", 5, "", "", "null"},
            {"xls modify, 4", "modify.xls", 4, "", "", "read-only"},
            {"xls modify, right", "modify.xls", 6, "", "m1", "writable"},
            {"xls modify, wrong", "modify.xls", 6, "", "m2", "null"},
            {"xls both, right", "both.xls", 6, "abc", "m1", "writable"},
            {"xls both, no modify", "both.xls", 5, "abc", "", "read-only"},
            {"xls both, wrong modify", "both.xls", 6, "abc", "m2", "null"},
            {"xls script CryptoAPI, right", "cryptoapi.xls", 6, "abc", "m1", "writable"},
            {"xls script CryptoAPI, wrong", "cryptoapi.xls", 6, "abd", "m1", "null"},
            {"xls script CryptoAPI, none", "cryptoapi.xls", 4, "", "", "null"},
            {"xls script CryptoAPI, no modify", "cryptoapi.xls", 5, "abc", "", "read-only"},
            {"xls script CryptoAPI 40-bit, right", "cryptoapi40.xls", 6, "abc", "m1", "writable"},
            {"xls script CryptoAPI 40-bit, wrong", "cryptoapi40.xls", 6, "abd", "m1", "null"},
            {"xls script Office 97 RC4, right", "rc4.xls", 6, "abc", "m1", "writable"},
            {"xls script Office 97 RC4, wrong", "rc4.xls", 6, "abd", "m1", "null"},
            {"xls script modify only, right", "reserved.xls", 6, "", "m1", "writable"},
            {"xls script modify only, wrong", "reserved.xls", 6, "", "m2", "null"},
            {"xls script modify only, none", "reserved.xls", 4, "", "", "read-only"},
            {"xls absurd header size", "hostile-headersize.xls", 5, "abc", "", "null"},
            {"xls absurd salt size", "hostile-saltsize.xls", 5, "abc", "", "null"},
            {"xls verifier hash of the wrong length", "hostile-hashsize.xls", 5, "abc", "", "null"},
            {"xls XOR obfuscation", "hostile-xor.xls", 5, "abc", "", "null"},
            {"xls unknown version", "hostile-version.xls", 5, "abc", "", "null"},
            {"xls stream cut short", "hostile-cut.xls", 5, "abc", "", "null"},
            {"xls compound file cut short", "truncated.xls", 5, "abc", "", "null"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.tag) << QString::fromLatin1(row.file) << row.variants << QString::fromLatin1(row.password)
                                   << QString::fromLatin1(row.modifyPassword) << QString::fromLatin1(row.expected);
    }

    // The cells come through, and a workbook opened without its modify password cannot be saved over its file.
    void openWithPasswords()
    {
        QFETCH(QString, file);
        QFETCH(int, variants);
        QFETCH(QString, password);
        QFETCH(QString, modifyPassword);
        QFETCH(QString, expected);
        // The test saves over the file it opened, so it works on a copy. The bytes taken before
        // opening are the measure for "nothing was changed", both for a refused open and for a
        // refused save.
        const QString copy = copyOf(file);
        QVERIFY(!copy.isEmpty());
        const QByteArray before = bytesOf(copy);
        QAxObject *book = open(copy, variants, password, modifyPassword);
        if (expected == QLatin1String("null")) {
            QVERIFY(!book);
            QCOMPARE(bytesOf(copy), before);
            return;
        }
        QVERIFY(book);
        std::unique_ptr<QAxObject> sheets(book->querySubObject("Worksheets"));
        std::unique_ptr<QAxObject> sheet(sheets ? sheets->querySubObject("Item(int)", 1) : nullptr);
        std::unique_ptr<QAxObject> cell(sheet ? sheet->querySubObject("Cells(int,int)", 1, 1) : nullptr);
        QVERIFY(cell);
        // The leading zeros show that the cell came through as text; read as a number it would be
        // 123.
        QCOMPARE(cell->property("Value").toString(), QStringLiteral("00123"));
        // Released from the innermost outwards while the book still exists. Left to the end of the
        // slot, the unique_ptrs would delete these objects after close() had deleted the book they
        // came from.
        cell.reset();
        sheet.reset();
        sheets.reset();
        const bool xls = file.endsWith(QLatin1String(".xls"));
        // Whether the book is writable is found by trying: saving over its own file must succeed
        // for "writable" and fail for "read-only". No passwords are passed, so a successful save
        // has to keep those of the file.
        const bool saved = book->dynamicCall("SaveAs(Variant,Variant)", copy, xls ? 56 : 51).toBool();
        close(book);
        QCOMPARE(saved, expected == QLatin1String("writable"));
        if (!saved)
            QCOMPARE(bytesOf(copy), before);
        // Saved over itself, it keeps its passwords.
        if (saved && (file == "open.xlsx" || file == "agile.xlsx" || file == "standard.xlsx"))
            QCOMPARE(describe(copy, "abc").value("cells"), describe(path("plain.xlsx")).value("cells"));
        // "abc" picks the rows whose file is encrypted; plain.xls is opened with "x" and is left
        // out. The modify hash must survive exactly when there was one: open.xls has an empty
        // modifyPassword and a null fileSharing, both.xls was opened with "m1" and must still have
        // its record.
        if (saved && xls && password == QLatin1String("abc")) {
            const QJsonObject again = describeXls(copy, "abc");
            QVERIFY(again.value("encrypted").toBool());
            QCOMPARE(again.value("cells"), describeXls(path("plain.xls")).value("cells"));
            QVERIFY(describeXls(copy, "abd").isEmpty());
            QCOMPARE(again.value("fileSharing").isNull(), modifyPassword.isEmpty());
        }
    }

    // A macro workbook stays one: FileFormat 52 before and after, its VBA part byte for byte.
    void macroWorkbookKeepsItsProject()
    {
        const QString copy = copyOf("macro.xlsm");
        QAxObject *book = open(copy, 4);
        QVERIFY(book);
        QCOMPARE(book->property("FileFormat").toInt(), 52);
        // SaveAs 52 without passwords, under a new name: a macro workbook the checker and openpyxl accept.
        const QString plain = path(QStringLiteral("kept-%1.xlsm").arg(copies));
        QVERIFY(book->dynamicCall("SaveAs(Variant,Variant)", plain, 52).toBool());
        QCOMPARE(book->property("FileFormat").toInt(), 52);
        TABULON_VERIFY_LINT(plain);
        const QJsonObject original = describe(path("macro.xlsm"));
        const QJsonObject kept = describe(plain);
        // Checked first because two packages without a VBA part would also compare equal.
        QVERIFY(!kept.value("vba").toString().isEmpty());
        QCOMPARE(kept.value("vba"), original.value("vba"));
        QCOMPARE(kept.value("cells"), original.value("cells"));
        // Besides the extension, it is the content type of the workbook part that marks a package
        // as a macro workbook, so it is checked here and again after the encrypted save.
        QCOMPARE(kept.value("type").toString(), QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
        QVERIFY(saveAs(book, copy, 52, "abc", "m9"));
        close(book);
        const QJsonObject saved = describe(copy, "abc");
        QVERIFY(!saved.isEmpty());
        QCOMPARE(saved.value("vba"), original.value("vba"));
        QCOMPARE(saved.value("type").toString(), QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
        // The copy was saved over itself with two new passwords, so opening it again needs both.
        // This shows that the format is still recognised as 52 once the package is encrypted.
        book = open(copy, 6, "abc", "m9");
        QVERIFY(book);
        QCOMPARE(book->property("FileFormat").toInt(), 52);
        close(book);
    }

    // A save that fails leaves the file as it was, in both formats.
    void failedSaveChangesNothing()
    {
        const QString copy = copyOf("open.xlsx");
        const QByteArray before = bytesOf(copy);
        QAxObject *book = open(copy, 5, "abc");
        QVERIFY(book);
        // Set right before the call it is meant for, so that the opening above is not affected.
        // The save asks for both passwords to be removed: had it gone through, the file would have
        // changed and the comparison below would show it.
        Office::TestSeam::failNext(QStringLiteral("SaveAs"));
        // isValid() is stricter than saveAs(), since a plain false would not pass here. The bytes
        // are compared only after close(), so a write made while closing would be noticed as well.
        QVERIFY(!book->dynamicCall("SaveAs(Variant,Variant,Variant,Variant)", copy, 51, "", "").isValid());
        close(book);
        QCOMPARE(bytesOf(copy), before);

        const QString xls = path("old.xls");
        // The path goes in as an argument instead of being pasted into the script, so backslashes
        // or quotes in it need no escaping.
        QVERIFY(TestSupport::runPython("import sys, xlwt\nb = xlwt.Workbook()\nb.add_sheet('S').write(0, 0, 'x')\n"
                                       "b.save(sys.argv[1])\n",
                                       {xls})
                    .ok());
        const QByteArray xlsBefore = bytesOf(xls);
        book = open(xls, 4);
        QVERIFY(book);
        QCOMPARE(book->property("FileFormat").toInt(), 56);
        Office::TestSeam::failNext(QStringLiteral("SaveAs"));
        // The save would have encrypted a plain file, so unchanged bytes prove that nothing was
        // written.
        QVERIFY(!saveAs(book, xls, 56, "abc", ""));
        close(book);
        QCOMPARE(bytesOf(xls), xlsBefore);
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOfficePasswords)
#include "tst_officepasswords.moc"
