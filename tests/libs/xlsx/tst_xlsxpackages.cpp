// Packages written by hand in the shapes other producers give them (prefixed namespaces, declarations on inner
// elements, inline strings with escapes and line ends, part names differing in case, strict namespaces): each is
// read, saved and read back by openpyxl with the same cells, every part of what we write well-formed.
#include "testsupport.h"
#include "xlsxdocument.h"
#include "xlsxdurablesaves.h"
#include "xlsxpackage.h"
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

using namespace Xlsx;

class TestXlsxPackages : public QObject
{
    Q_OBJECT
private slots:
    void handWritten_data();
    void handWritten();
    void keptPartsAsStored_data();
    void keptPartsAsStored();
    void damagedDirectoryRefusedAtOnce_data();
    void damagedDirectoryRefusedAtOnce();
    void damagedPartsFailAsStreamed_data();
    void damagedPartsFailAsStreamed();
    void damagedSheetNotLoaded();
    void savesInFlight();

private:
    QTemporaryDir m_dir;
};

namespace {
// Builds the package in sys.argv[1] from `parts`, a minimal one-sheet workbook that the case's Python lines change.
// SHEET and MAIN stand for the sheet part and the main namespace; cells() wraps cell XML into a sheet part.
const char *const packageScript = R"PY(
import sys, zipfile
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPE = "application/vnd.openxmlformats-officedocument."
def sheet_part(cells, prefix=""):
    p = prefix + ":" if prefix else ""
    ns = ' xmlns%s="%s"' % (":" + prefix if prefix else "", MAIN)
    return '<%sworksheet%s xmlns:r="%s"><%ssheetData>%s</%ssheetData></%sworksheet>' % (p, ns, REL, p, cells, p, p)
def rels(*items):
    return '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(
        '<Relationship Id="%s" Type="%s" Target="%s"/>' % item for item in items))
parts = {
    "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="' + TYPE + 'spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + TYPE + 'spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="' + TYPE + 'spreadsheetml.sharedStrings+xml"/>'
        '</Types>',
    "_rels/.rels": rels(("rId1", REL + "/officeDocument", "xl/workbook.xml")),
    "xl/workbook.xml": '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
        '</sheets></workbook>' % (MAIN, REL),
    "xl/_rels/workbook.xml.rels": rels(("rId1", REL + "/worksheet", "worksheets/sheet1.xml"),
                                       ("rId2", REL + "/sharedStrings", "sharedStrings.xml")),
    "xl/sharedStrings.xml": '<sst xmlns="%s"><si><t>shared</t></si></sst>' % MAIN,
    "xl/worksheets/sheet1.xml": sheet_part('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'),
}
%1
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as out:
    for name, data in parts.items():
        out.writestr(name, data.encode("utf-8") if isinstance(data, str) else data)
)PY";

// Every XML part of the package in sys.argv[1] parsed (unbound prefixes fail), no part named twice by the package
// relationships, no strict namespace left; then the cells of each sheet as openpyxl reads them.
const char *const readBackScript = R"PY(
import sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
for name in z.namelist():
    if name.endswith(".xml") or name.endswith(".rels"):
        data = z.read(name)
        ET.fromstring(data)
        assert b"purl.oclc.org/ooxml" not in data, name
targets = [r.get("Target").lstrip("/").lower() for r in ET.fromstring(z.read("_rels/.rels"))]
assert len(targets) == len(set(targets)), targets
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb:
    print(ws.title, [(c.coordinate, c.value) for row in ws.iter_rows() for c in row if c.value is not None])
)PY";
} // namespace

namespace {

void put(QByteArray &bytes, int at, int size, quint64 value)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

QByteArray little(int size, quint64 value)
{
    QByteArray bytes(size, '\0');
    put(bytes, 0, size, value);
    return bytes;
}

quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A package of one entry "a.xml" holding `data`, stored or deflated: its local header at 0, its data at `dataAt`,
// its directory record at `centralAt`, the directory's end record at `endAt`.
struct TinyZip
{
    QByteArray bytes;
    int dataAt = 0;
    int centralAt = 0;
    int endAt = 0;
};

TinyZip tinyZip(const QByteArray &data = QByteArray("<a/>"), bool deflated = false)
{
    const QByteArray name("a.xml");
    const quint32 crc = crc32Of(data);
    const quint64 method = deflated ? 8 : 0;
    // qCompress gives the inflated size (4 bytes), a zlib header (2) and an Adler-32 sum (4) around the deflate data.
    const QByteArray zlib = deflated ? qCompress(data, 9) : QByteArray();
    const QByteArray stored = deflated ? zlib.mid(6, zlib.size() - 10) : data;
    TinyZip zip;
    QByteArray &b = zip.bytes;
    b += little(4, 0x04034b50) + little(2, 20) + little(2, 0) + little(2, method) + little(4, 0) + little(4, crc)
         + little(4, quint64(stored.size())) + little(4, quint64(data.size())) + little(2, quint64(name.size()))
         + little(2, 0) + name;
    zip.dataAt = b.size();
    b += stored;
    zip.centralAt = b.size();
    b += little(4, 0x02014b50) + little(2, 20) + little(2, 20) + little(2, 0) + little(2, method) + little(4, 0)
         + little(4, crc) + little(4, quint64(stored.size())) + little(4, quint64(data.size()))
         + little(2, quint64(name.size())) + little(2, 0) + little(2, 0) + little(2, 0) + little(2, 0) + little(4, 0)
         + little(4, 0) + name;
    zip.endAt = b.size();
    b += little(4, 0x06054b50) + little(2, 0) + little(2, 0) + little(2, 1) + little(2, 1)
         + little(4, quint64(zip.endAt - zip.centralAt)) + little(4, quint64(zip.centralAt)) + little(2, 0);
    return zip;
}

// Counts the reads the package reader asks of it.
class CountingBuffer : public QBuffer
{
public:
    int reads = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        ++reads;
        return QBuffer::readData(data, size);
    }
};

} // namespace

// A directory record declaring more than the file holds is refused before the zip library walks it (it would read
// the declared bytes one call at a time); the record as made opens.
void TestXlsxPackages::damagedDirectoryRefusedAtOnce_data()
{
    QTest::addColumn<bool>("inDirectory"); // the field is in the directory record, else in the end record
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<bool>("opens");

    QTest::newRow("as made") << true << 30 << 2 << quint64(0) << true;
    QTest::newRow("extra field of 65,535 bytes") << true << 30 << 2 << quint64(0xFFFF) << false;
    QTest::newRow("name past the end") << true << 28 << 2 << quint64(4000) << false;
    QTest::newRow("comment past the end") << true << 32 << 2 << quint64(300) << false;
    QTest::newRow("entry past the end") << true << 42 << 4 << quint64(100000) << false;
    QTest::newRow("more entries than the directory holds") << false << 10 << 2 << quint64(40000) << false;
    QTest::newRow("directory larger than the file") << false << 12 << 4 << quint64(70000) << false;
}

void TestXlsxPackages::damagedDirectoryRefusedAtOnce()
{
    QFETCH(bool, inDirectory);
    QFETCH(int, at);
    QFETCH(int, size);
    QFETCH(quint64, value);
    QFETCH(bool, opens);

    TinyZip zip = tinyZip();
    if (value != 0)
        put(zip.bytes, (inDirectory ? zip.centralAt : zip.endAt) + at, size, value);
    CountingBuffer device;
    device.setData(zip.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    PackageReader reader;
    QCOMPARE(reader.open(&device), opens);
    if (opens) {
        QCOMPARE(reader.partNames(), QStringList{"a.xml"});
        QByteArray part;
        QVERIFY(reader.read(QStringLiteral("a.xml"), &part));
        QCOMPARE(part, QByteArray("<a/>"));
        return;
    }
    QCOMPARE(reader.errorString(), QStringLiteral("damaged zip package"));
    QVERIFY2(device.reads < 10, qPrintable(QString::number(device.reads)));
    // From a file too.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(zip.bytes) == zip.bytes.size());
    file.close();
    PackageReader fromFile;
    QVERIFY(!fromFile.open(path));
    Document doc(path);
    QVERIFY(!doc.isLoadPackage());
}

// A deflated part is inflated whole in one call when its declared size is modest, else streamed through the zip
// library; a damaged one must fail, or read, exactly as it streams: same result, same bytes, same message.
void TestXlsxPackages::damagedPartsFailAsStreamed_data()
{
    QTest::addColumn<int>("field"); // the field changed in both headers: 14 checksum, 18 deflated size, 22 size;
                                    // -1 a byte of the deflated data, 0 nothing
    QTest::addColumn<qint64>("change"); // added to the field, or xor-ed into the byte
    QTest::addColumn<bool>("reads");

    QTest::newRow("as made") << 0 << qint64(0) << true;
    QTest::newRow("checksum wrong") << 14 << qint64(1) << false;
    QTest::newRow("deflated data changed") << -1 << qint64(0x5A) << false;
    QTest::newRow("deflated size short") << 18 << qint64(-40) << false;
    QTest::newRow("declared size short") << 22 << qint64(-10) << false;
    // The zip library stops where the deflate data ends and checks no sum then: it reads the part as it is.
    QTest::newRow("declared size long") << 22 << qint64(10) << true;
}

void TestXlsxPackages::damagedPartsFailAsStreamed()
{
    QFETCH(int, field);
    QFETCH(qint64, change);
    QFETCH(bool, reads);

    // Texts, numbers and CJK, long enough to be deflated in more than one block of codes.
    QByteArray data("<sheetData>");
    for (int i = 0; i < 3000; ++i)
        data += "<row r=\"" + QByteArray::number(i + 1) + "\"><c t=\"inlineStr\"><is><t>"
                + QStringLiteral("编号%1").arg(i * 7919 % 1000, 5, 10, QLatin1Char('0')).toUtf8() + "</t></is></c></row>";
    data += "</sheetData>";
    TinyZip zip = tinyZip(data, true);
    if (field > 0) {
        for (const int header : {0, zip.centralAt + 2}) { // the directory record's fields lie 2 bytes further on
            const int at = header + field;
            quint64 value = 0;
            for (int i = 0; i < 4; ++i)
                value |= quint64(quint8(zip.bytes.at(at + i))) << (8 * i);
            put(zip.bytes, at, 4, field == 14 ? value ^ quint64(change) : quint64(qint64(value) + change));
        }
    } else if (field < 0) {
        const int at = zip.dataAt + (zip.centralAt - zip.dataAt) / 2;
        zip.bytes[at] = char(zip.bytes.at(at) ^ char(change));
    }
    // Read whole, read streamed (the limit at 0), and through a device each way.
    struct Outcome {
        bool ok = false;
        QByteArray bytes;
        QString error;
    };
    auto outcome = [&](bool whole, bool device) {
        QBuffer file;
        file.setData(zip.bytes);
        file.open(QIODevice::ReadOnly);
        PackageReader reader;
        if (!whole)
            reader.setWholeInflateLimit(0);
        Outcome o;
        if (!reader.open(&file))
            return o;
        if (device) {
            std::unique_ptr<QIODevice> part = reader.openPart(QStringLiteral("a.xml"));
            o.ok = part != nullptr;
            for (char buffer[4096]; o.ok;) {
                const qint64 n = part->read(buffer, sizeof buffer);
                if (n <= 0) {
                    o.ok = n == 0;
                    break;
                }
                o.bytes.append(buffer, int(n));
            }
            o.ok = o.ok && reader.errorString().isEmpty();
        } else {
            o.ok = reader.read(QStringLiteral("a.xml"), &o.bytes);
        }
        o.error = reader.errorString();
        return o;
    };
    const Outcome streamed = outcome(false, false);
    QCOMPARE(streamed.ok, reads);
    if (reads)
        QCOMPARE(streamed.bytes, data);
    else
        QCOMPARE(streamed.error, QStringLiteral("damaged zip entry"));
    for (const bool device : {false, true}) {
        for (const bool whole : {true, false}) {
            const Outcome o = outcome(whole, device);
            QCOMPARE(o.ok, streamed.ok);
            QCOMPARE(o.error, streamed.error);
            if (o.ok)
                QCOMPARE(o.bytes, streamed.bytes);
        }
    }
}

// A sheet part whose checksum is wrong stops the load, from a file as the tools open workbooks; the same package
// with the right one loads.
void TestXlsxPackages::damagedSheetNotLoaded()
{
    const QString path = m_dir.filePath(QStringLiteral("damaged-sheet.xlsx"));
    TABULON_PYTHON(made, QString::fromUtf8(packageScript).arg(QStringLiteral(R"PY(
parts["xl/worksheets/sheet1.xml"] = sheet_part("".join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i * 3)
                                                       for i in range(1, 20001)))
)PY")), {path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    {
        Document doc(path);
        QVERIFY2(doc.isLoadPackage(), qPrintable(doc.loadError()));
        QCOMPARE(doc.read(20000, 1).toInt(), 60000);
    }
    // The checksum sits 16 bytes before the name in the local header, 30 before it in the directory record.
    const QByteArray name("xl/worksheets/sheet1.xml");
    int patched = 0;
    for (int at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
        const int crc = at >= 46 && bytes.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4) ? at - 30
                      : at >= 30 && bytes.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4) ? at - 16
                                                                                         : -1;
        if (crc >= 0) {
            bytes[crc] = char(bytes.at(crc) ^ 0x01);
            ++patched;
        }
    }
    QCOMPARE(patched, 2);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    Document doc(path);
    QVERIFY(!doc.isLoadPackage());
    QCOMPARE(doc.loadError(), QStringLiteral("damaged sheet S: damaged zip entry"));
}

void TestXlsxPackages::handWritten_data()
{
    QTest::addColumn<QString>("change"); // Python lines changing `parts`
    QTest::addColumn<QStringList>("texts"); // column A of the first sheet as our library reads it
    QTest::addColumn<QString>("seen"); // the sheets as openpyxl reads our saved copy

    // Inline strings decoded as shared strings are, and line ends as an XML reader hands them over; the same cells
    // through the fast row scanner and through the general reader (a comment in the rows sends them there).
    const QString inlineCells = QStringLiteral(R"PY(
cells = ['<c r="%s1" t="inlineStr"><is>%s</is></c>' % ("ABCDEFG"[i], t) for i, t in enumerate([
    '<t>_x005F_x000a_</t>', '<t>a\r\nb</t>', '<t>tab_x0009_end</t>', '<t>&#32534;&#x53F7; &amp; &lt;</t>',
    '<r><t>ri</t></r><r><rPr><b/></rPr><t>_x0041_ch</t></r>', '<t>lone\rCR</t>', '<t xml:space="preserve"> x&#13;&#10;y </t>'])]
cells.append('<c r="H1" t="str"><v>c\r\nd</v></c>')
cells.append('<c r="I1" t="inlineStr"><is><t>&#x1F600;</t><rPh sb="0" eb="1"><t>ignored</t></rPh></is></c>')
parts["xl/worksheets/sheet1.xml"] = sheet_part('%1<row r="1">' + "".join(cells) + '</row>')
)PY");
    const QStringList inlineTexts = {QStringLiteral("_x000a_"), QStringLiteral("a\nb"), QStringLiteral("tab\tend"),
                                     QStringLiteral("编号 & <"), QStringLiteral("riAch"),
                                     QStringLiteral("lone\nCR"), QStringLiteral(" x\r\ny "), QStringLiteral("c\nd"),
                                     QStringLiteral("😀")};
    // openpyxl leaves _x000D_ undecoded (spreadsheet programs decode it).
    const QString inlineSeen = QStringLiteral("S [('A1', '_x000a_'), ('B1', 'a\\nb'), ('C1', 'tab\\tend'), "
                                              "('D1', '编号 & <'), ('E1', 'riAch'), ('F1', 'lone\\nCR'), "
                                              "('G1', ' x_x000D_\\ny '), ('H1', 'c\\nd'), ('I1', '😀')]");
    QTest::newRow("inline strings, fast scanner") << inlineCells.arg(QString()) << inlineTexts << inlineSeen;
    QTest::newRow("inline strings, general reader") << inlineCells.arg(QStringLiteral("<!-- rows -->")) << inlineTexts
                                                    << inlineSeen;

    // References whose row digits are spelt otherwise than the row's (leading zeros), next to the usual ones, and
    // values of eight characters and more, read as written.
    QTest::newRow("cell references and long values") << QStringLiteral(R"PY(
parts["xl/worksheets/sheet1.xml"] = sheet_part('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
    '<row r="2"><c r="A02"><v>7</v></c><c r="B2"><v>1</v></c></row><row r="3"><c r="A3"><v>12345678</v></c></row>'
    '<row r="4"><c r="A4" s="0" t="n"><v>-1234.56</v></c></row><row r="5"><c r="A5"><v>123456789</v></c></row>'
    '<row r="0006"><c r="A6"><v>0.5</v></c></row>')
)PY") << QStringList{QStringLiteral("shared"), QStringLiteral("7"), QStringLiteral("12345678"),
                     QStringLiteral("-1234.56"), QStringLiteral("123456789"), QStringLiteral("0.5")}
                                                      << QStringLiteral("S [('A1', 'shared'), ('A2', 7), ('B2', 1), "
                                                                        "('A3', 12345678), ('A4', -1234.56), "
                                                                        "('A5', 123456789), ('A6', 0.5)]");

    // Every part with a prefix for the main namespace, rich text runs included, and a namespace declared on
    // calcPr and on a sheet entry for their own attributes.
    QTest::newRow("prefixed parts") << QStringLiteral(R"PY(
parts["xl/workbook.xml"] = ('<x:workbook xmlns:x="%s" xmlns:r="%s"><x:workbookPr/><x:sheets>'
    '<x:sheet xmlns:q="urn:q" q:note="kept" name="S" sheetId="1" r:id="rId1"/></x:sheets>'
    '<x:calcPr xmlns:xcalcf="http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures" calcId="191029" '
    'xcalcf:extra="1"/></x:workbook>' % (MAIN, REL))
parts["xl/sharedStrings.xml"] = ('<x:sst xmlns:x="%s"><x:si><x:t>plain</x:t></x:si><x:si><x:r><x:rPr><x:b/></x:rPr>'
    '<x:t>Bo</x:t></x:r><x:r><x:t>ld</x:t></x:r></x:si></x:sst>' % MAIN)
parts["xl/worksheets/sheet1.xml"] = sheet_part('<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row>'
    '<x:row r="2"><x:c r="A2" t="s"><x:v>1</x:v></x:c></x:row><x:row r="3"><x:c r="A3"><x:v>12345</x:v></x:c>'
    '</x:row><x:row r="4"><x:c r="A4" t="inlineStr"><x:is><x:t>in</x:t></x:is></x:c></x:row>', "x").replace(
    "<x:sheetData>", '<x:sheetFormatPr defaultRowHeight="15"/><x:sheetData>')
)PY") << QStringList{QStringLiteral("plain"), QStringLiteral("Bold"), QStringLiteral("12345"),
                     QStringLiteral("in")}
                                    << QStringLiteral("S [('A1', 'plain'), ('A2', 'Bold'), ('A3', 12345), "
                                                      "('A4', 'in')]");

    // Two sheet parts whose names differ only in case, each named by its own relationship.
    QTest::newRow("part names differing in case") << QStringLiteral(R"PY(
parts["xl/workbook.xml"] = ('<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Upper" sheetId="1" r:id="rId1"/>'
    '<sheet name="Lower" sheetId="2" r:id="rId3"/></sheets></workbook>' % (MAIN, REL))
parts["xl/_rels/workbook.xml.rels"] = rels(("rId1", REL + "/worksheet", "worksheets/Sheet1.xml"),
                                           ("rId2", REL + "/sharedStrings", "sharedStrings.xml"),
                                           ("rId3", REL + "/worksheet", "worksheets/sheet1.xml"))
parts["xl/sharedStrings.xml"] = '<sst xmlns="%s"><si><t>upper</t></si><si><t>lower</t></si></sst>' % MAIN
parts["xl/worksheets/Sheet1.xml"] = sheet_part('<row r="1"><c r="A1" t="s"><v>0</v></c></row>')
parts["xl/worksheets/sheet1.xml"] = sheet_part('<row r="1"><c r="A1" t="s"><v>1</v></c></row>')
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace("</Types>",
    '<Override PartName="/xl/worksheets/Sheet1.xml" ContentType="' + TYPE + 'spreadsheetml.worksheet+xml"/></Types>')
)PY") << QStringList{QStringLiteral("upper")}
                                                  << QStringLiteral("Upper [('A1', 'upper')]\nLower [('A1', 'lower')]");

    // The ISO strict namespaces and relationship types throughout, properties included.
    QTest::newRow("strict package") << QStringLiteral(R"PY(
SMAIN = "http://purl.oclc.org/ooxml/spreadsheetml/main"
SREL = "http://purl.oclc.org/ooxml/officeDocument/relationships"
parts["_rels/.rels"] = rels(("rId1", SREL + "/officeDocument", "xl/workbook.xml"),
                            ("rId2", SREL + "/extendedProperties", "docProps/app.xml"))
parts["docProps/app.xml"] = ('<Properties xmlns="http://purl.oclc.org/ooxml/officeDocument/extendedProperties">'
    '<Application>Microsoft Excel</Application></Properties>')
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace("</Types>",
    '<Override PartName="/docProps/app.xml" ContentType="' + TYPE + 'extended-properties+xml"/></Types>')
parts["xl/workbook.xml"] = ('<workbook xmlns="%s" xmlns:r="%s" conformance="strict"><workbookPr/>'
    '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="191029"/></workbook>' % (SMAIN, SREL))
parts["xl/_rels/workbook.xml.rels"] = rels(("rId1", SREL + "/worksheet", "worksheets/sheet1.xml"),
                                           ("rId2", SREL + "/sharedStrings", "sharedStrings.xml"))
parts["xl/sharedStrings.xml"] = '<sst xmlns="%s"><si><t>strict</t></si></sst>' % SMAIN
parts["xl/worksheets/sheet1.xml"] = sheet_part('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2.5</v></c>'
    '<c r="C1" t="d"><v>2024-03-01T08:30:00</v></c></row>').replace(MAIN, SMAIN).replace(REL, SREL)
)PY") << QStringList{QStringLiteral("strict")}
                                    << QStringLiteral("S [('A1', 'strict'), ('B1', 2.5), ('C1', 45352.354166666664)]");
}

void TestXlsxPackages::handWritten()
{
    QFETCH(QString, change);
    QFETCH(QStringList, texts);
    QFETCH(QString, seen);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString source = m_dir.filePath(tag + QStringLiteral(".xlsx"));
    TABULON_PYTHON(made, QString::fromUtf8(packageScript).arg(change), {source});
    Document doc(source);
    QVERIFY2(doc.isLoadPackage(), qPrintable(doc.loadError()));
    QVERIFY(doc.selectSheet(0));
    QStringList read;
    const bool inRow = texts.size() > 1 && doc.read(1, 2).isValid(); // the inline cases hold one row
    for (int i = 1; i <= texts.size(); ++i)
        read.append(doc.read(inRow ? 1 : i, inRow ? i : 1).toString());
    QCOMPARE(read, texts);
    const QString saved = m_dir.filePath(tag + QStringLiteral("-saved.xlsx"));
    QVERIFY(doc.saveAs(saved));
    TABULON_VERIFY_LINT(saved);
    Document reread(saved);
    QVERIFY(reread.selectSheet(0));
    for (int i = 1; i <= texts.size(); ++i)
        QCOMPARE(reread.read(inRow ? 1 : i, inRow ? i : 1).toString(), texts.at(i - 1));
    TABULON_PYTHON(result, QString::fromUtf8(readBackScript), {saved});
    QCOMPARE(result.output.trimmed(), seen);
}

// Parts the library keeps without modelling them are written back as the package stored them (method and
// compressed bytes), not inflated and deflated again; a strict package's are converted, so they are written fresh.
void TestXlsxPackages::keptPartsAsStored_data()
{
    QTest::addColumn<QString>("change"); // Python lines changing `parts`
    QTest::addColumn<bool>("asStored"); // the kept parts' compressed bytes come out as they went in
    const QString kept = QStringLiteral(R"PY(
parts["_rels/.rels"] = rels(("rId1", REL + "/officeDocument", "xl/workbook.xml"),
                            ("rId2", PKG + "/metadata/core-properties", "docProps/core.xml"))
parts["docProps/core.xml"] = ('<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/'
    'metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>%s</dc:creator>'
    '</cp:coreProperties>' % ("someone " * 200))
parts["xl/_rels/workbook.xml.rels"] = rels(("rId1", REL + "/worksheet", "worksheets/sheet1.xml"),
                                           ("rId2", REL + "/sharedStrings", "sharedStrings.xml"),
                                           ("rId3", REL + "/customXml", "../customXml/item1.xml"))
parts["customXml/item1.xml"] = '<data xmlns="%s">%s</data>' % (NS, "<v>1234567890</v>" * 300)
)PY");
    QTest::newRow("transitional") << kept << true;
    QTest::newRow("strict") << QStringLiteral(R"PY(
NS = "http://purl.oclc.org/ooxml/spreadsheetml/main"
SREL = "http://purl.oclc.org/ooxml/officeDocument/relationships"
%1
parts["_rels/.rels"] = parts["_rels/.rels"].replace(REL + "/officeDocument", SREL + "/officeDocument")
)PY").arg(kept) << false;
}

void TestXlsxPackages::keptPartsAsStored()
{
    QFETCH(QString, change);
    QFETCH(bool, asStored);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString source = m_dir.filePath(tag + QStringLiteral("-kept.xlsx"));
    const QString saved = m_dir.filePath(tag + QStringLiteral("-kept-saved.xlsx"));
    // core.xml stored as it is, the custom XML deflated at the highest level (our writer would pick others).
    QString script = QString::fromUtf8(packageScript)
                         .arg(QStringLiteral("NS = \"urn:custom\"\n") + change)
                         .replace(QStringLiteral("out.writestr(name, data"),
                                  QStringLiteral("out.writestr(name, compress_type=zipfile.ZIP_STORED if "
                                                 "name.startswith('docProps') else zipfile.ZIP_DEFLATED, "
                                                 "compresslevel=9, data=data"));
    TABULON_PYTHON(made, script, {source});
    Document doc(source);
    QVERIFY2(doc.isLoadPackage(), qPrintable(doc.loadError()));
    QVERIFY(doc.write(2, 1, QStringLiteral("changed")));
    QVERIFY(doc.saveAs(saved));
    TABULON_VERIFY_LINT(saved);
    TABULON_PYTHON(compared, QStringLiteral(R"PY(
import sys, zipfile
def raw(path, name):
    z = zipfile.ZipFile(path)
    info = z.getinfo(name)
    with open(path, "rb") as f:
        f.seek(info.header_offset + 26)
        skip = int.from_bytes(f.read(2), "little") + int.from_bytes(f.read(2), "little")
        f.seek(skip, 1)
        return info.compress_type, f.read(info.compress_size), z.read(name)
for name in ("docProps/core.xml", "customXml/item1.xml"):
    before, after = raw(sys.argv[1], name), raw(sys.argv[2], name)
    print(name, before[:2] == after[:2], b"purl.oclc.org" in after[2], before[2] == after[2])
)PY"), {source, saved});
    // Written as stored, the bytes stay; converted, the namespace changes and the part is deflated by us.
    const QString same = asStored ? QStringLiteral("True False True") : QStringLiteral("False False False");
    QCOMPARE(compared.output.trimmed(), QStringLiteral("docProps/core.xml %1\ncustomXml/item1.xml %2")
                                            .arg(asStored ? same : QStringLiteral("False False True"), same));
}

namespace {
bool writePackage(const QString &path, const QByteArray &text)
{
    PackageWriter writer(path);
    return writer.isOpen() && writer.writePart(QStringLiteral("a.txt"), text) && writer.commit();
}
QByteArray partOf(const QString &path)
{
    PackageReader reader;
    QByteArray bytes;
    return reader.open(path) && reader.read(QStringLiteral("a.txt"), &bytes) ? bytes : QByteArray();
}
} // namespace

// Saves whose flush runs later: a new file is whole and in place when its writer commits; a file that replaces one
// already there is written and flushed before it takes its place, so the old one's permissions stay; a failed flush
// removes the file and names it.
void TestXlsxPackages::savesInFlight()
{
    const QString fresh = m_dir.filePath(QStringLiteral("in-flight-new.zip"));
    const QString kept = m_dir.filePath(QStringLiteral("in-flight-kept.zip"));
    const QString failing = m_dir.filePath(QStringLiteral("in-flight-failing.zip"));
    QVERIFY(writePackage(kept, "old"));
    QVERIFY(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        DurableSaves saves;
        QVERIFY(writePackage(fresh, "new"));
        QCOMPARE(partOf(fresh), QByteArray("new"));
        QVERIFY(writePackage(kept, "replaced"));
        QCOMPARE(partOf(kept), QByteArray("replaced"));
        DurableSaves::failFlushOf(failing);
        QVERIFY(writePackage(failing, "lost"));
        QCOMPARE(saves.wait(), QStringList{failing});
    }
    QCOMPARE(partOf(fresh), QByteArray("new"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QCOMPARE(QFile::permissions(kept) & others, QFileDevice::Permissions());
    QVERIFY(!QFileInfo::exists(failing));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("in-flight-*")}, QDir::Files).size(), 2);
}

QTEST_GUILESS_MAIN(TestXlsxPackages)
#include "tst_xlsxpackages.moc"
