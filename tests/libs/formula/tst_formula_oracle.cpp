// The evaluator against real suites: every workbook a suite computed and saved (the formula fixtures LibreOffice
// recalculated, the workbooks Excel wrote, an xls LibreOffice wrote) is computed again from its inputs alone, the
// results it stored set aside, and each formula cell that stores a result must come out as the suite stored it.
// One row per workbook; a failure lists every cell that disagrees, so the whole picture shows at once.
#include "testsupport.h"

#include <formulaevaluator.h>
#include <sheetdoc_xls.h>
#include <xlsxcell.h>
#include <xlsxcellreference.h>
#include <xlsxdocument.h>
#include <xlsxformulatext.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Workbooks whose disagreements are known and not yet mended, each with what is missing. A new fixture that does not
// agree yet goes on the list; a listed workbook that agrees fails the test (XPASS): take it off the list.
const QHash<QString, QString> &knownDisagreements()
{
    static const QHash<QString, QString> known = {
        {QStringLiteral("formula/disputed.xlsx"),
         QStringLiteral("LibreOffice's own methods that no suite documents: the smoothing factors of its ETS optimiser "
                        "(its confidence interval even changes from run to run), and its actual/actual ODDLPRICE over "
                        "two quasi-coupon periods")},
    };
    return known;
}

// The workbooks to check, by their path below tests/data: the formula fixtures, the Excel-made ones, and every other
// xlsx or xls below tests/data that a suite wrote with formulas and their results.
QStringList oracleWorkbooks()
{
    const QDir data(TestSupport::testDataDir());
    QStringList found;
    for (const QString &folder : {QStringLiteral("formula"), QStringLiteral("excel-made")}) {
        for (const QString &name : QDir(data.filePath(folder)).entryList({"*.xlsx", "*.xlsm"}, QDir::Files, QDir::Name))
            found << folder + QLatin1Char('/') + name;
    }
    found << QStringLiteral("xls/lo-values.xls");
    return found;
}

// The workbook as the program reads it; an xls through the reader that makes a workbook model of it.
std::unique_ptr<Xlsx::Document> loadWorkbook(const QString &file, SheetDocXls::Extras &extras, QString &error)
{
    const QString path = TestSupport::testDataDir() + QLatin1Char('/') + file;
    std::unique_ptr<Xlsx::Document> document;
    if (file.endsWith(QLatin1String(".xls"))) {
        document = std::make_unique<Xlsx::Document>();
        if (!SheetDocXls::xls_to_document(path, *document, extras))
            error = path + QLatin1String(": does not read");
    } else {
        document = std::make_unique<Xlsx::Document>(path);
        if (!document->isLoadPackage())
            error = path + QLatin1String(": ") + document->loadError();
    }
    return document;
}

QVector<Xlsx::Worksheet *> worksheets(const Xlsx::Document &document)
{
    QVector<Xlsx::Worksheet *> sheets;
    const Xlsx::Workbook *workbook = document.workbook();
    for (int index = 0; index < workbook->sheetCount(); ++index)
        sheets << dynamic_cast<Xlsx::Worksheet *>(workbook->sheet(index)); // null for a chart sheet
    return sheets;
}

// The cells of the array formulas' blocks other than their first, which hold the results the suite stored there.
QVector<Xlsx::CellReference> arrayMembers(const Xlsx::Worksheet *sheet)
{
    QVector<Xlsx::CellReference> members;
    for (const Xlsx::CellReference &at : sheet->storedCells()) {
        const Xlsx::Cell *cell = sheet->cellAt(at.row(), at.column());
        if (!cell || cell->formula().formulaType() != Xlsx::CellFormula::ArrayType)
            continue;
        const Xlsx::CellRange block = cell->formula().reference();
        for (int row = block.firstRow(); block.isValid() && row <= block.lastRow(); ++row) {
            for (int column = block.firstColumn(); column <= block.lastColumn(); ++column) {
                if (row != at.row() || column != at.column())
                    members.append(Xlsx::CellReference(row, column));
            }
        }
    }
    return members;
}

// Takes every formula's stored result away (members of shared formulas get their own text, the other cells of an
// array formula's block are emptied), so that nothing the evaluator reads can fall back on what the suite computed.
void forgetResults(Xlsx::Worksheet *sheet)
{
    struct Kept
    {
        int row, column;
        Xlsx::CellFormula formula;
        Xlsx::Format format;
    };
    QVector<Kept> formulas;
    for (const Xlsx::CellReference &at : sheet->storedCells()) {
        const Xlsx::Cell *cell = sheet->cellAt(at.row(), at.column());
        if (!cell || !cell->hasFormula())
            continue;
        const Xlsx::CellFormula formula = cell->formula();
        const QString text = Xlsx::formulaTextAt(sheet, at.row(), at.column());
        formulas.append({at.row(), at.column(),
                         formula.formulaType() == Xlsx::CellFormula::SharedType
                             ? Xlsx::CellFormula(text)
                             : Xlsx::CellFormula(text, formula.reference(), formula.formulaType()),
                         cell->format()});
    }
    const QVector<Xlsx::CellReference> members = arrayMembers(sheet);
    // Writing into a block drops its array formula, which is written again after.
    for (const Xlsx::CellReference &at : members) {
        if (sheet->hasCell(at.row(), at.column()))
            QVERIFY(sheet->writeBlank(at.row(), at.column(), sheet->cellFormat(at.row(), at.column())));
    }
    for (const Kept &kept : qAsConst(formulas))
        QVERIFY(sheet->writeFormula(kept.row, kept.column, kept.formula, kept.format, QVariant()));
    for (const Kept &kept : qAsConst(formulas)) {
        const Xlsx::Cell *cell = sheet->cellAt(kept.row, kept.column);
        QVERIFY(cell && cell->formula() == kept.formula && !cell->value().isValid());
    }
}

struct Result
{
    enum Kind { None, Number, Text, Boolean, Error };
    Kind kind = None;
    double number = 0;
    QString text; // a text, or an error's spelling
};

bool isErrorText(const QString &text)
{
    static const QStringList errors = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A",
                                       "#GETTING_DATA", "#SPILL!", "#CALC!"};
    return errors.contains(text);
}

// A result as the evaluator hands it out: errors come as their texts.
Result computedResult(const QVariant &value)
{
    Result result;
    switch (value.userType()) {
    case QMetaType::Bool:
        result.kind = Result::Boolean;
        result.number = value.toBool();
        break;
    case QMetaType::QString:
        result.text = value.toString();
        result.kind = isErrorText(result.text) ? Result::Error : Result::Text;
        break;
    case QMetaType::UnknownType:
        break;
    default:
        if (value.canConvert<double>()) {
            result.kind = Result::Number;
            result.number = value.toDouble();
        }
        break;
    }
    return result;
}

// A result as the file stored it: an error cell is an error whatever its text.
Result storedResult(const Xlsx::Cell &cell, bool errorCell)
{
    Result result = computedResult(cell.value());
    if (cell.cellType() == Xlsx::Cell::ErrorType || (errorCell && result.kind == Result::Text))
        result.kind = Result::Error;
    return result;
}

QString describe(const Result &result)
{
    switch (result.kind) {
    case Result::None: return QStringLiteral("nothing");
    case Result::Number: return QString::number(result.number, 'g', 17);
    case Result::Text:
        // A long text shows its start and its length.
        if (result.text.size() > 60)
            return QStringLiteral("\"%1...\" (%2 characters)").arg(result.text.left(40)).arg(result.text.size());
        return QLatin1Char('"') + result.text + QLatin1Char('"');
    case Result::Boolean: return result.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Result::Error: return result.text;
    }
    return QString();
}

// Numbers agree to 15 significant digits (two integers exactly); texts exactly, errors by their code.
bool agree(const Result &stored, const Result &computed)
{
    if (stored.kind != computed.kind)
        return false;
    switch (stored.kind) {
    case Result::Number: {
        const double a = stored.number, b = computed.number;
        if (a == b)
            return true;
        // Two integers differ however large they are (18-digit IDs); 87.99999999999997 shows as 88.
        if (std::floor(a) == a && std::floor(b) == b)
            return false;
        return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    }
    case Result::Text:
    case Result::Error:
        return stored.text == computed.text;
    case Result::Boolean:
        return stored.number == computed.number;
    case Result::None:
        return true;
    }
    return false;
}

// Their results change from one computation to the next.
bool isVolatile(const QString &formula)
{
    static const QRegularExpression call(QStringLiteral("\\b(TODAY|NOW|RAND|RANDBETWEEN)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return call.match(formula).hasMatch();
}

struct Checked
{
    int cells = 0;
    QStringList disagreements;
};

// Every formula cell of the sheet that stores a result, computed on `bare`, the same sheet without the stored results.
void checkSheet(const Xlsx::Worksheet *sheet, const Xlsx::Worksheet *bare, const QSet<qint64> &errorCells,
                Checked &checked)
{
    for (const Xlsx::CellReference &at : sheet->storedCells()) {
        const Xlsx::Cell *found = sheet->cellAt(at.row(), at.column());
        if (!found || !found->hasFormula())
            continue;
        const Xlsx::Cell cell = *found;
        const Result stored = storedResult(cell, errorCells.contains(SheetDocXls::cellKey(at.row(), at.column())));
        const QString formula = Xlsx::formulaTextAt(sheet, at.row(), at.column());
        if (stored.kind == Result::None || formula.isEmpty() || isVolatile(formula))
            continue;
        ++checked.cells;
        // The value as a reader gets it, the cell's kind of formula (an array formula's block) taken into account;
        // with no stored result to fall back on, a formula the evaluator cannot compute gives nothing.
        const Result computed = computedResult(Formula::cellValue(bare, at.row(), at.column(), 0, false, false));
        QString verdict;
        if (!Formula::isValidFormula(formula))
            verdict = QStringLiteral("does not parse");
        else if (computed.kind == Result::None)
            verdict = QStringLiteral("not computed (an unknown function or name?)");
        else if (!agree(stored, computed))
            verdict = QStringLiteral("computed ") + describe(computed);
        if (!verdict.isEmpty())
            checked.disagreements << QStringLiteral("  %1!%2 =%3: stored %4, %5")
                                         .arg(sheet->sheetName(), at.toString(), formula, describe(stored), verdict);
    }
    // The other cells of an array formula's block: their values as a reader gets them.
    for (const Xlsx::CellReference &at : arrayMembers(sheet)) {
        const Xlsx::Cell *found = sheet->cellAt(at.row(), at.column());
        if (!found)
            continue;
        const Result stored = storedResult(*found, false);
        if (stored.kind == Result::None)
            continue;
        ++checked.cells;
        const Result computed = computedResult(Formula::cellValue(bare, at.row(), at.column(), 0, false, false));
        if (!agree(stored, computed))
            checked.disagreements << QStringLiteral("  %1!%2 (in an array formula's block): stored %3, computed %4")
                                         .arg(sheet->sheetName(), at.toString(), describe(stored), describe(computed));
    }
}

} // namespace

class TestFormulaOracle : public QObject
{
    Q_OBJECT

private slots:
    void storedResultsRecomputed_data();
    void storedResultsRecomputed();
};

void TestFormulaOracle::storedResultsRecomputed_data()
{
    QTest::addColumn<QString>("file");
    // Workbooks without formulas have nothing to tell, nor have those that ask to be computed on opening: the
    // results they store are not the suite's (dynamic_array01.xlsx stores 0 for AVERAGE(TIMEVALUE({"12:00","12:00"}))).
    for (const QString &file : oracleWorkbooks()) {
        SheetDocXls::Extras extras;
        QString error;
        const std::unique_ptr<Xlsx::Document> document = loadWorkbook(file, extras, error);
        const QVector<Xlsx::Worksheet *> sheets = worksheets(*document);
        const bool formulas = std::any_of(sheets.cbegin(), sheets.cend(), [](auto s) { return s && s->hasFormulas(); });
        if (!error.isEmpty() || (formulas && !document->workbook()->calculatesOnLoad()))
            QTest::newRow(qPrintable(file)) << file;
    }
    // Every workbook named in the list of known disagreements must still be among them.
    for (auto it = knownDisagreements().cbegin(); it != knownDisagreements().cend(); ++it)
        QVERIFY2(oracleWorkbooks().contains(it.key()), qPrintable(it.key()));
}

void TestFormulaOracle::storedResultsRecomputed()
{
    QFETCH(QString, file);
    SheetDocXls::Extras extras;
    QString error;
    const std::unique_ptr<Xlsx::Document> document = loadWorkbook(file, extras, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SheetDocXls::Extras bareExtras;
    const std::unique_ptr<Xlsx::Document> bare = loadWorkbook(file, bareExtras, error);
    const QVector<Xlsx::Worksheet *> sheets = worksheets(*document), bareSheets = worksheets(*bare);
    for (Xlsx::Worksheet *sheet : bareSheets) {
        if (sheet)
            forgetResults(sheet);
    }
    if (QTest::currentTestFailed())
        return;
    Checked checked;
    for (int index = 0; index < sheets.size(); ++index) {
        if (sheets.at(index))
            checkSheet(sheets.at(index), bareSheets.at(index), extras.errorCells.value(index), checked);
    }
    QVERIFY2(checked.cells > 0, "no formula of the workbook stores a result");
    qInfo("%s: %d formula cells, %d disagree", qPrintable(file), checked.cells, int(checked.disagreements.size()));
    const QString report = QStringLiteral("%1: %2 of %3 formula cells disagree with the results the suite stored:\n%4")
                               .arg(file)
                               .arg(checked.disagreements.size())
                               .arg(checked.cells)
                               .arg(checked.disagreements.join(QLatin1Char('\n')));
    if (knownDisagreements().contains(file)) {
        if (!checked.disagreements.isEmpty())
            qInfo("%s", qPrintable(report));
        QEXPECT_FAIL("", qPrintable(file + QLatin1String(": ") + knownDisagreements().value(file)), Abort);
        QVERIFY(checked.disagreements.isEmpty()); // passes unexpectedly once the workbook agrees
    }
    // QFAIL, unlike QVERIFY2, does not cut a long message short.
    if (!checked.disagreements.isEmpty())
        QFAIL(qPrintable(report));
}

QTEST_GUILESS_MAIN(TestFormulaOracle)
#include "tst_formula_oracle.moc"
