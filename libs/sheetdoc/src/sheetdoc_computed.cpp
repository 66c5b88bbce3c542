// Formula cells that brought no result of their own, given the value the formula evaluator computes.
#include "SheetDoc.h"
#include "sheetdoc_xls.h"

#include "sheetdoc_p.h"
#include "xls.h"
#include "xlsxformulatext.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"

#include <formulaevaluator.h>

#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

namespace {

const QString evaluationModelName = QStringLiteral("xlsEvaluationModel");

// The xls workbook of `doc` as a workbook model the evaluator reads, made at the first call and kept as a child of
// the document. Formulas whose stored result is an empty text hold none in it, so that the evaluator works them
// out wherever they are read. A file that does not read again gives an empty model.
const Xlsx::Document &xlsEvaluationModel(SheetDoc &doc)
{
    if (auto *kept = doc.findChild<Xlsx::Document *>(evaluationModelName, Qt::FindDirectChildrenOnly))
        return *kept;
    auto *model = new Xlsx::Document;
    model->setObjectName(evaluationModelName);
    SheetDocXls::Extras extras;
    if (SheetDocXls::xls_to_document(doc.m_filePath, *model, extras)) {
        for (const QString &name : model->sheetNames()) {
            auto *sheet = dynamic_cast<Xlsx::Worksheet *>(model->sheet(name));
            if (!sheet)
                continue;
            for (const Xlsx::CellReference &ref : sheet->storedCells()) {
                const Xlsx::Cell *cell = sheet->cellAt(ref.row(), ref.column());
                if (!cell || !cell->hasFormula() || cell->value().userType() != QMetaType::QString
                    || !cell->value().toString().isEmpty())
                    continue;
                const Xlsx::CellFormula formula = cell->formula();
                const Xlsx::Format format = cell->format();
                sheet->writeFormula(ref.row(), ref.column(), formula, format, QVariant());
            }
        }
    }
    if (model->thread() != doc.thread())
        model->moveToThread(doc.thread());
    model->setParent(&doc);
    return *model;
}

// The read-as-empty warnings a document gave, kept with it as a child.
struct ReadWarnings : QObject
{
    std::unordered_set<QString> said;
};

ReadWarnings &readWarnings(SheetDoc &doc)
{
    static const QString name = QStringLiteral("readEmptyWarnings");
    if (auto *kept = doc.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return *static_cast<ReadWarnings *>(kept);
    auto *made = new ReadWarnings;
    made->setObjectName(name);
    if (made->thread() != doc.thread())
        made->moveToThread(doc.thread());
    made->setParent(&doc);
    return *made;
}

// A computed number in a date or time format as the date-time read() gives for it.
QVariant shownValue(const QVariant &value, const Xlsx::Cell *cell, bool date1904)
{
    if (value.userType() != QMetaType::Double || !cell || !cell->format().isDateTimeFormat())
        return value;
    return Formula::serialToDateTime(Xlsx::Workbook::serialInDateSystem(value.toDouble(), date1904, false));
}

} // namespace

QString SheetDocPrivate::uncomputedFormula(const QString &fileName, const QString &sheetName, int row, int col,
                                           const QString &formula, Fate fate)
{
    const QString text = QStringLiteral("文件【%1】工作表【%2】单元格%3的公式“=%4”没有保存的结果，也无法计算")
                             .arg(fileName, sheetName, Xlsx::CellReference(row, col).toString(), formula);
    switch (fate) {
    case Fate::Kept:
        return text + QStringLiteral("，保留公式");
    case Fate::CopiedEmpty:
        return text + QStringLiteral("，复制为空单元格");
    case Fate::ReadEmpty:
        break;
    }
    return text + QStringLiteral("，按空值读取");
}

bool SheetDocPrivate::lacksStoredResult(const SheetDoc &doc, int row, int col, QString *formula)
{
    if (doc.m_fileType == SheetDoc::XlsxType && doc.m_xlsx) {
        const Xlsx::Worksheet *sheet = doc.m_xlsx->currentWorksheet();
        const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, col) : nullptr;
        if (!cell || !cell->hasFormula() || cell->cellType() != Xlsx::Cell::EmptyType)
            return false;
        if (formula)
            *formula = Xlsx::formulaTextAt(sheet, row, col);
        return true;
    }
    if (doc.m_fileType != SheetDoc::XlsType || !doc.m_xlsSheet)
        return false;
    const std::optional<Xls::Cell> cell = doc.m_xlsSheet->cell(row - 1, col - 1);
    std::string text;
    if (!cell || cell->recordType != Xls::RecordType::Formula || cell->type != Xls::ValueType::Text
        || !cell->text().empty() || !doc.m_xlsSheet->formula(row - 1, col - 1, text))
        return false;
    if (formula)
        *formula = QString::fromStdString(text);
    return true;
}

bool SheetDocPrivate::xlsFormulaWithEmptyResult(const Xls::Cell &cell)
{
    return cell.recordType == Xls::RecordType::Formula && cell.type == Xls::ValueType::Text && cell.text().empty();
}

bool SheetDocPrivate::computedValue(SheetDoc &doc, int row, int col, QVariant &value)
{
    value = QVariant();
    // An xls formula's tokens are decoded once, into the evaluation model: one it cannot decode holds its cached
    // empty text there, which the evaluator gives back as it is.
    Xls::Cell cell;
    if (doc.m_fileType == SheetDoc::XlsType
            ? !doc.m_xlsSheet || !doc.m_xlsSheet->readCell(row - 1, col - 1, cell) || !xlsFormulaWithEmptyResult(cell)
            : !lacksStoredResult(doc, row, col))
        return false;
    const Xlsx::Worksheet *sheet = doc.m_fileType == SheetDoc::XlsxType
        ? doc.m_xlsx->currentWorksheet()
        : dynamic_cast<const Xlsx::Worksheet *>(
              xlsEvaluationModel(doc).sheet(QString::fromStdString(doc.m_xlsSheet->name())));
    QVariant computed;
    const bool computable = sheet && Formula::formulaResult(sheet, row, col, computed);
    if (sheet)
        warnCircular(doc, *sheet->workbook(), doc.m_fileName);
    if (!computable || !computed.isValid())
        return false;
    value = shownValue(computed, sheet->cellAt(row, col), sheet->workbook()->isDate1904());
    return true;
}

bool SheetDocPrivate::computedArrayMember(const SheetDoc &doc, int row, int col, QVariant &value)
{
    value = QVariant();
    const Xlsx::Worksheet *sheet = doc.m_fileType == SheetDoc::XlsxType && doc.m_xlsx ? doc.m_xlsx->currentWorksheet()
                                                                                     : nullptr;
    // Only a formula of the sheet itself fills its cells as an array: a sheet without formulas is answered without
    // the evaluator, whose state covers every sheet of the workbook.
    QVariant computed;
    if (!sheet || !sheet->hasFormulas() || !Formula::arrayMemberResult(sheet, row, col, computed))
        return false;
    warnCircular(doc, *sheet->workbook(), doc.m_fileName);
    value = shownValue(computed, sheet->cellAt(row, col), sheet->workbook()->isDate1904());
    return true;
}

void SheetDocPrivate::warnCircular(const SheetDoc &warner, const Xlsx::Workbook &workbook, const QString &fileName)
{
    for (const Formula::CircularReference &circular : Formula::takeCircularReferences(workbook))
        emit const_cast<SheetDoc &>(warner).signExcelWarning(
            QStringLiteral("文件【%1】工作表【%2】单元格%3的公式“%4”是循环引用，取保存的结果（没有时为0）")
                .arg(fileName, circular.sheet, circular.cell, circular.formula));
}

void SheetDocPrivate::warnUncomputed(SheetDoc &warner, const SheetDoc &doc, int row, int col, Fate fate)
{
    QString formula;
    lacksStoredResult(doc, row, col, &formula);
    const QString sheetName = doc.m_fileType == SheetDoc::XlsType && doc.m_xlsSheet
        ? QString::fromStdString(doc.m_xlsSheet->name())
        : doc.m_xlsx && doc.m_xlsx->currentWorksheet() ? doc.m_xlsx->currentWorksheet()->sheetName() : QString();
    const QString warning = uncomputedFormula(doc.m_fileName, sheetName, row, col, formula, fate);
    if (fate == Fate::ReadEmpty && !readWarnings(warner).said.insert(warning).second)
        return; // a cell read many times is named once
    emit warner.signExcelWarning(warning);
}

namespace {

bool isAsciiLetter(ushort c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool isDigit(ushort c) { return c >= '0' && c <= '9'; }
bool startsWord(ushort c) { return isAsciiLetter(c) || c == '_' || c == '$'; }
bool inWord(ushort c) { return startsWord(c) || isDigit(c) || c == '.'; }

// The word's letters and digits with its "$" signs left out: one to three letters and, when `digits`, then at
// least one digit and nothing else (a cell, "$B$2"); else nothing after the letters (a column of a range, "B").
bool isCellOrColumn(QStringView word, bool digits)
{
    int letters = 0;
    int numbers = 0;
    for (const QChar ch : word) {
        const ushort c = ch.unicode();
        if (c == '$')
            continue;
        if (isAsciiLetter(c) && numbers == 0)
            ++letters;
        else if (isDigit(c) && letters > 0)
            ++numbers;
        else
            return false;
    }
    return letters >= 1 && letters <= 3 && (digits ? numbers > 0 : numbers == 0);
}

// A row of a whole-row range as it forms a word: "$" and the row's digits ("$3" of "$3:$5").
bool isAbsoluteRow(QStringView word)
{
    if (word.size() < 2 || word.front() != QLatin1Char('$'))
        return false;
    return std::all_of(word.begin() + 1, word.end(), [](QChar ch) { return isDigit(ch.unicode()); });
}

// The length of the error value ("#N/A", "#REF!"...) the text starts with at `at`, 0 when none does.
int errorValueLength(const QString &text, int at)
{
    static const QLatin1String errors[] = {
        QLatin1String("#NULL!"), QLatin1String("#DIV/0!"), QLatin1String("#VALUE!"), QLatin1String("#REF!"),
        QLatin1String("#NAME?"), QLatin1String("#NUM!"),    QLatin1String("#N/A"),   QLatin1String("#GETTING_DATA"),
        QLatin1String("#SPILL!"), QLatin1String("#CALC!"),
    };
    const QStringView rest = QStringView(text).mid(at);
    for (const QLatin1String &error : errors)
        if (rest.startsWith(error, Qt::CaseInsensitive))
            return error.size();
    return 0;
}

bool isBoolean(QStringView word)
{
    QString plain = word.toString();
    plain.remove(QLatin1Char('$'));
    return plain.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || plain.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool SheetDocPrivate::readsOnlyItsSheet(const QString &formula, const QString &sheetName)
{
    // References naming the sheet itself read it as those naming no sheet do (only a reference names a sheet, so
    // a formula without "!" has none).
    const QString named = formula.contains(QLatin1Char('!'))
        ? Xlsx::formulaWithSheetRenamed(formula, sheetName, QString())
        : formula;
    // Quoted texts and error values hold no references: each is left out, a space standing after the code before
    // it.
    QString code;
    code.reserve(named.size() + 1);
    bool quoted = false;
    for (int i = 0; i < named.size(); ++i) {
        const QChar ch = named.at(i);
        if (ch == QLatin1Char('"')) {
            if (!quoted)
                code += QLatin1Char(' ');
            quoted = !quoted;
        } else if (!quoted) {
            if (const int error = ch == QLatin1Char('#') ? errorValueLength(named, i) : 0) {
                code += QLatin1Char(' ');
                i += error - 1;
                continue;
            }
            const ushort c = ch.unicode();
            if (c == '!' || c == '[' || c == '\'')
                return false;
            code += ch;
        }
    }
    if (!quoted)
        code += QLatin1Char(' ');
    // Every word is a function, a cell, a column of a range, or a boolean: anything else is a name.
    const int size = code.size();
    const QChar *const text = code.constData();
    for (int at = 0; at < size;) {
        if (!startsWord(text[at].unicode())) {
            ++at;
            continue;
        }
        const int start = at;
        while (++at < size && inWord(text[at].unicode())) {
        }
        const QStringView word(text + start, at - start);
        int after = at;
        while (after < size && text[after] == QLatin1Char(' '))
            ++after;
        const int before = start - 1;
        if (before >= 0 && text[before].isDigit())
            continue; // the exponent of a number (1E5)
        if (after < size && text[after] == QLatin1Char('('))
            continue;
        if (isCellOrColumn(word, true))
            continue;
        const bool inRange = (before >= 0 && text[before] == QLatin1Char(':'))
            || (after < size && text[after] == QLatin1Char(':'));
        if (inRange && (isCellOrColumn(word, false) || isAbsoluteRow(word)))
            continue;
        if (isBoolean(word))
            continue;
        return false;
    }
    return true;
}
