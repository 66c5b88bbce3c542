// Every workbook Excel wrote for the corpus must survive a load and a save through our library: clean for the lint
// tool, the same for openpyxl, and every part we do not model carried through byte for byte.
#include "testsupport.h"
#include "xlsxdocument.h"
#include <QDir>
#include <QTemporaryDir>

// The single slot loads and saves the corpus files one after another and only then checks the
// results: the lint tool gets the list of saved files, and one Python run gets the source and
// target pairs. A file that fails to load or save ends the test before either check.
class TestXlsxCorpus : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
};

// Takes its arguments in pairs, original then ours, and gathers the differences instead of
// stopping at the first; it exits with 1 when there are any. Cell differences name at most three
// cells of the original, so a cell found only in our file still fails but is reported with an
// empty list. KEPT is searched without regard to case anywhere in a part's name; relationship
// parts are left out of the byte comparison.
static const char *const compareScript = R"PY(
import sys, zipfile, re, openpyxl

KEPT = re.compile(r"(charts/|media/|comments|vmlDrawing|tables/|pivot|printerSettings|embeddings/|vbaProject|drawings/.*\.vml)", re.I)

def color(c):
    return None if c is None else (c.type, c.rgb if c.type == "rgb" else c.theme if c.type == "theme" else c.indexed, c.tint)

def cell_facts(c):
    f, fl, b, a = c.font, c.fill, c.border, c.alignment
    return (c.value, c.number_format,
            (f.name, f.sz, f.b, f.i, f.u, f.strike, color(f.color)),
            (fl.fill_type, color(fl.fgColor), color(fl.bgColor)),
            tuple((getattr(b, s).style, color(getattr(b, s).color)) for s in ("left", "right", "top", "bottom")),
            (a.horizontal, a.vertical, a.wrap_text, a.text_rotation, a.indent))

def sheet_facts(ws):
    facts = {"title": ws.title, "state": ws.sheet_state}
    if not hasattr(ws, "iter_rows"):
        return facts
    facts["cells"] = {c.coordinate: cell_facts(c) for c in ws._cells.values()}
    facts["merged"] = sorted(str(r) for r in ws.merged_cells.ranges)
    facts["rows"] = {k: (d.height, d.hidden) for k, d in ws.row_dimensions.items() if d.height or d.hidden}
    facts["cols"] = {k: (d.width, d.hidden) for k, d in ws.column_dimensions.items() if d.customWidth or d.hidden}
    facts["links"] = sorted((h.ref, h.target, h.location) for h in ws._hyperlinks)
    facts["validations"] = sorted((str(v.sqref), v.type, v.formula1) for v in ws.data_validations.dataValidation)
    facts["conditional"] = sorted((str(r.sqref), len(r.rules)) for r in ws.conditional_formatting)
    facts["panes"] = ws.freeze_panes
    return facts

def book_facts(path):
    wb = openpyxl.load_workbook(path, keep_vba=path.endswith(".xlsm"))
    return {"active": wb.active.title if wb.active is not None else None,
            "names": sorted(wb.defined_names.keys()) if hasattr(wb.defined_names, "keys") else None,
            "sheets": [sheet_facts(ws) for ws in wb.worksheets + wb.chartsheets]}

failures = []
args = sys.argv[1:]
for original, ours in zip(args[0::2], args[1::2]):
    name = original.rsplit("/", 1)[-1]
    try:
        a, b = book_facts(original), book_facts(ours)
    except Exception as e:
        failures.append("%s: openpyxl failed: %r" % (name, e))
        continue
    if a != b:
        for sa, sb in zip(a["sheets"], b["sheets"]):
            for key in sa:
                if sa.get(key) != sb.get(key):
                    if key == "cells":
                        diff = [k for k in sa["cells"] if sa["cells"][k] != sb["cells"].get(k)][:3]
                        failures.append("%s: sheet %s cells differ at %s: %s / %s" % (name, sa["title"], diff,
                                        [sa["cells"][k] for k in diff], [sb["cells"].get(k) for k in diff]))
                    else:
                        failures.append("%s: sheet %s differs in %s: %r / %r" % (name, sa["title"], key, sa.get(key), sb.get(key)))
        for key in ("active", "names"):
            if a[key] != b[key]:
                failures.append("%s: %s differs: %r / %r" % (name, key, a[key], b[key]))
        if len(a["sheets"]) != len(b["sheets"]):
            failures.append("%s: sheet count differs" % name)
    za, zb = zipfile.ZipFile(original), zipfile.ZipFile(ours)
    names_b = set(zb.namelist())
    for part in za.namelist():
        if KEPT.search(part) and not part.endswith(".rels"):
            if part not in names_b:
                failures.append("%s: part %s lost" % (name, part))
            elif za.read(part) != zb.read(part):
                failures.append("%s: part %s changed" % (name, part))
print("\n".join(failures))
sys.exit(1 if failures else 0)
)PY";

void TestXlsxCorpus::roundTrip()
{
    const QDir corpus(TestSupport::excelCorpusDir());
    const QStringList files = corpus.entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}, QDir::Files, QDir::Name);
    // Without a floor, an empty or half-filled corpus folder would run the loop few times or not
    // at all and still pass.
    QVERIFY(files.size() >= 60);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // `pairs` alternates source and target, the order the script slices its arguments in;
    // `written` holds the targets alone.
    QStringList pairs, written;
    for (const QString &file : files) {
        const QString source = corpus.filePath(file);
        Xlsx::Document doc(source);
        // Checked before the sheet names, so that a file that failed to load shows the library's
        // own reason.
        QVERIFY2(doc.isLoadPackage(), qPrintable(file + QStringLiteral(": ") + doc.loadError()));
        QVERIFY2(!doc.sheetNames().isEmpty(), qPrintable(file));
        // The target keeps the file's name with its suffix: the script decides by ".xlsm" whether
        // openpyxl is to keep the macros.
        const QString target = out.filePath(file);
        QVERIFY2(doc.saveAs(target), qPrintable(file));
        pairs << source << target;
        written << target;
    }
    TABULON_VERIFY_LINT(written);
    const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(compareScript), pairs, 300000);
    // The differences arrive on the script's standard output and a Python traceback on its error
    // output, so the message joins both.
    QVERIFY2(result.ok(), qPrintable(result.output + result.errors));
}

QTEST_GUILESS_MAIN(TestXlsxCorpus)
#include "tst_xlsxcorpus.moc"
