// The operations of the submenus "大小写", "尾数处理" and "提取本列" (all but the two exports): case conversions in
// place, roundings and extractions into a new column right of the clicked one. They run on the GUI thread.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/ResultCells.h"
#include "workers/TextFunctions.h"
#include "tools/datatools/TextConvert.h"

#include "dialogs/Prompt.h"

#include <GridStore.h>

#include <QLabel>
#include <QRegularExpression>

#include <cmath>

namespace DataTools {

namespace {

constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;

// How an extraction treats a cell, by the type of its value.
enum class Kind { Null, Unsigned, Number, DateTime, Text };

// Types not listed, booleans among them, are handled as Text through their string form. Unsigned
// values are kept apart because their text is digits alone, with no sign or point for a rule to
// treat.
Kind kindOf(const QVariant &value)
{
    if (value.isNull())
        return Kind::Null;
    switch (value.userType()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Kind::Unsigned;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return Kind::DateTime;
    default:
        return Kind::Text;
    }
}

// What an extraction does with a cell of one kind.
enum class Act {
    Skip,     // nothing written
    Copy,     // the value unchanged
    CopyFont, // the value unchanged, and the font
    FontOnly, // only the font
    Rule,     // the rule's text on the value's text, and the font
};

// One row of behaviour for extract: an Act for each kind of cell, with empty texts apart from
// other texts. The six Act fields share one type, so swapped values in an initialiser compile
// without complaint; keep to the order null, unsigned, number, date, text, empty text. The rule is
// called for Act::Rule alone.
struct Extraction
{
    // UTF-8 literals, like status; extract decodes them with fromUtf8.
    const char *header;
    const char *status;
    Act null, unsignedNumber, number, dateTime, text, emptyText;
    QString (*rule)(const QString &text);
};


// Shared body of the table-driven extractions: it inserts the result column, classifies each
// source value, then carries out the Act chosen for that kind. With busy set, isRunning is raised
// before the column is inserted and lowered after the batch has ended.
void extract(DataToolBox *page, int col, int rowCount, const Extraction &how, bool busy)
{
    if (busy)
        page->isRunning = true;
    page->insertResultColumn(col, QString::fromUtf8(how.header));
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QVariant value = cells.source(r);
            Act act = how.text;
            switch (kindOf(value)) {
            case Kind::Null:
                act = how.null;
                break;
            case Kind::Unsigned:
                act = how.unsignedNumber;
                break;
            case Kind::Number:
                act = how.number;
                break;
            case Kind::DateTime:
                act = how.dateTime;
                break;
            case Kind::Text:
                // Text that is present but empty has its own Act, so an operation can skip it or
                // write an empty result.
                act = value.toString().isEmpty() ? how.emptyText : how.text;
                break;
            }
            switch (act) {
            case Act::Skip:
                break;
            case Act::Copy:
                cells.write(r, value);
                break;
            case Act::CopyFont:
                cells.write(r, value);
                cells.copy(r, Qt::FontRole);
                break;
            case Act::FontOnly:
                cells.copy(r, Qt::FontRole);
                break;
            case Act::Rule: {
                const QString result = how.rule(value.toString());
                // A null string from a rule is replaced, so the cell receives an empty text and
                // not a null value.
                cells.write(r, result.isNull() ? QStringLiteral("") : result);
                cells.copy(r, Qt::FontRole);
                break;
            }
            }
        }
    }
    if (busy)
        page->isRunning = false;
    page->labelMessage->setText(QString::fromUtf8(how.status));
}

// Tests one UTF-16 code unit at a time and keeps the order. The halves of a surrogate pair lie
// outside the ranges tested in this file, so the keep rules drop both and the drop rules keep
// both.
template <class Keep>
QString keepOnly(const QString &text, Keep keep)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (keep(c.unicode()))
            result.append(c);
    }
    return result;
}

bool isDigit(ushort c) { return c >= '0' && c <= '9'; }
bool isLetter(ushort c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Reaches further than the range used for pinyin: U+9FA6 counts as Chinese here but is passed
// through unread by the pinyin conversions.
bool isChinese(ushort c) { return c >= 0x4E00 && c <= 0x9FEF; }

QString keepDigits(const QString &t) { return keepOnly(t, isDigit); }
QString dropDigits(const QString &t) { return keepOnly(t, [](ushort c) { return !isDigit(c); }); }
QString keepLetters(const QString &t) { return keepOnly(t, isLetter); }
QString dropLetters(const QString &t) { return keepOnly(t, [](ushort c) { return !isLetter(c); }); }
QString keepChinese(const QString &t) { return keepOnly(t, isChinese); }
QString dropChinese(const QString &t) { return keepOnly(t, [](ushort c) { return !isChinese(c); }); }
QString keepLettersDigits(const QString &t) { return keepOnly(t, [](ushort c) { return isDigit(c) || isLetter(c); }); }
// For "a1.5b-2" the result is "1.5;-2".
QString numbersJoined(const QString &t) { return decimalsOfText(t).join(QLatin1Char(';')); }
QString mobilesJoined(const QString &t) { return mobileNumbersOfText(t).join(QLatin1Char(';')); }

// Works in the clicked column itself, with no result column to compare against. Values pass
// through toString, so a number or date that is converted is handed back as a string. Empty cells
// are not written.
void caseConversion(DataToolBox *page, int col, int rowCount, QString (*convert)(const QString &),
                    const QString &status)
{
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QString text = cells.source(r).toString();
            if (!text.isEmpty())
                cells.writeBack(r, convert(text));
        }
    }
    page->labelMessage->setText(status);
}

// Common body of the three roundings; the function passed in sees the value already scaled, so it
// works on whole numbers. The chosen number of decimals also fills the %1 of the header.
void rounding(DataToolBox *page, int col, int rowCount, double (*round)(double), const QString &header,
              const QString &status)
{
    bool ok = false;
    const int digits = Prompt::intInput(page, QStringLiteral("位数设置"), QStringLiteral("请输入保留到小数位数"), 0, 0,
                                        13, 1, &ok);
    // Cancelling the prompt leaves the sheet untouched, because the column is inserted after this
    // point.
    if (!ok)
        return;
    page->isRunning = true;
    page->labelMessage->clear();
    page->insertResultColumn(col, header.arg(digits));
    const ResultCells cells(page, col);
    const double scale = std::pow(10.0, digits);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            // Numbers and numeric texts; booleans, dates and words such as "nan" are not rounded.
            const QVariant source = cells.source(r);
            bool number = false;
            double value = 0;
            switch (source.userType()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                value = source.toDouble(&number);
                break;
            // Numeric texts are rounded too, and their result is written as a double.
            case QMetaType::QString:
                value = numberFromText(source.toString(), &number);
                break;
            default:
                break;
            }
            // Infinities and not-a-number values are passed over here, so their result cells stay
            // unwritten.
            if (!number || !std::isfinite(value))
                continue;
            // A number too large to scale has no decimals left to round.
            const double product = value * scale;
            // With two decimals the scale is 100: 3.14159 becomes 314.159, is rounded to 314 and
            // divided back to 3.14. If the scaling overflows, the value is written as it was.
            cells.write(r, std::isfinite(product) ? round(product) / scale : value);
            cells.copy(r, Qt::FontRole);
            cells.copy(r, Qt::TextAlignmentRole);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(status);
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double v) { return std::round(v); }
// Towards positive infinity, so negative numbers shrink in size: -1.21 at one decimal becomes
// -1.2.
double roundUp(double v) { return std::ceil(v); }
// Towards negative infinity: -1.21 at one decimal becomes -1.3.
double roundDown(double v) { return std::floor(v); }

} // namespace

// QString::toUpper also changes letters beyond ASCII, unlike the title case conversion below.
void toUpperCase(DataToolBox *page, int col, int rowCount)
{
    caseConversion(page, col, rowCount, [](const QString &t) { return t.toUpper(); }, QStringLiteral("转换为大写完成"));
}

void toLowerCase(DataToolBox *page, int col, int rowCount)
{
    caseConversion(page, col, rowCount, [](const QString &t) { return t.toLower(); }, QStringLiteral("转换为小写完成"));
}

// ASCII letters alone change case here, following toTitleCase.
void toTitleCaseColumn(DataToolBox *page, int col, int rowCount)
{
    caseConversion(page, col, rowCount, toTitleCase, QStringLiteral("首字母大写完成"));
}

void roundHalfUp(DataToolBox *page, int col, int rowCount)
{
    rounding(page, col, rowCount, roundHalfAway, QStringLiteral("四舍五入%1位"), QStringLiteral("四舍五入处理完成"));
}

void roundCeiling(DataToolBox *page, int col, int rowCount)
{
    rounding(page, col, rowCount, roundUp, QStringLiteral("向上舍入%1位"), QStringLiteral("向上舍入处理完成"));
}

void roundFloor(DataToolBox *page, int col, int rowCount)
{
    rounding(page, col, rowCount, roundDown, QStringLiteral("向下舍入%1位"), QStringLiteral("向下舍入处理完成"));
}

// Unsigned numbers are all digits already and are copied with their type. Signed and floating
// values go through their text and lose sign and point, so -12.5 gives "125". Dates get no result.
void extractDigits(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"提取[0-9]数字", "提取[0-9]数字完成", Act::Skip, Act::Copy, Act::Rule, Act::Skip, Act::Rule, Act::Rule,
             keepDigits},
            false);
}

// An unsigned number would have nothing left, so it is skipped. Other numbers keep what is not a
// digit, such as the minus sign of -12.
void removeDigits(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"去除[0-9]数字", "去除[0-9]数字完成", Act::Skip, Act::Skip, Act::Rule, Act::Skip, Act::Rule, Act::Rule,
             dropDigits},
            false);
}

// Numeric cells are copied as numbers, which keeps their type; texts give their numbers joined by
// semicolons. A date passes on its font and no value.
void extractDecimals(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"提取小数", "提取小数完成", Act::Skip, Act::CopyFont, Act::CopyFont, Act::FontOnly, Act::Rule, Act::Rule,
             numbersJoined},
            false);
}

// A numeric cell is a number from end to end, so just the font is carried over. In texts the signs
// and points belonging to a number go with it.
void removeDecimals(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"去除小数", "去除小数完成", Act::Skip, Act::FontOnly, Act::FontOnly, Act::FontOnly, Act::Rule, Act::Rule,
             textWithoutNumbers},
            false);
}

// Limited to texts that are not empty. Skipping numeric cells also keeps the exponent letter of a
// value such as 1e+20 out of the result.
void extractLetters(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"提取字母", "提取字母完成", Act::Skip, Act::Skip, Act::Skip, Act::Skip, Act::Rule, Act::Skip, keepLetters},
            false);
}

// Numbers and dates are copied unchanged and keep their type; the rule sees texts alone. The
// source font is taken over for those texts, not for the copies.
void removeLetters(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"去除字母", "去除字母完成", Act::Skip, Act::Copy, Act::Copy, Act::Copy, Act::Rule, Act::Skip, dropLetters},
            false);
}

void extractChinese(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"提取中文", "提取中文完成", Act::Skip, Act::Skip, Act::Skip, Act::Skip, Act::Rule, Act::Skip, keepChinese},
            false);
}

// The same plan as removeLetters with another rule: typed values are copied, texts are filtered
// and empty texts are skipped.
void removeChinese(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"去除中文", "去除中文完成", Act::Skip, Act::Copy, Act::Copy, Act::Copy, Act::Rule, Act::Skip, dropChinese},
            false);
}

// Numbers and dates are filtered through their text form as well, so a date shown as 2024-01-31
// gives "20240131". This is the extraction that passes busy as true, which holds isRunning for its
// duration.
void extractLettersDigits(DataToolBox *page, int col, int rowCount)
{
    extract(page, col, rowCount,
            {"提取字母数字", "提取字母数字完成", Act::Skip, Act::Rule, Act::Rule, Act::Rule, Act::Rule, Act::Skip,
             keepLettersDigits},
            true);
}

// Written apart from extract because the result is a QVariant holding a number, while an
// Extraction rule can return text alone. Numeric cells are copied with their type.
void extractFirstNumbers(DataToolBox *page, int col, int rowCount)
{
    page->insertResultColumn(col, QStringLiteral("首个有效数"));
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QVariant value = cells.source(r);
            switch (kindOf(value)) {
            case Kind::Null:
            case Kind::DateTime:
                break;
            case Kind::Unsigned:
            case Kind::Number:
                cells.write(r, value);
                break;
            case Kind::Text:
                // A text without a number yields an invalid QVariant, which is still passed to
                // write, and the font is copied all the same.
                cells.write(r, firstNumberOfText(value.toString()));
                cells.copy(r, Qt::FontRole);
                break;
            }
        }
    }
    page->labelMessage->setText(QStringLiteral("提取完成"));
}

void extractMobileNumbers(DataToolBox *page, int col, int rowCount)
{
    page->insertResultColumn(col, QStringLiteral("提取手机号"));
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QVariant value = cells.source(r);
            if (kindOf(value) == Kind::Null)
                continue;
            const QString text = value.toString();
            // Cheap tests before the regular expression: fewer than eleven characters cannot hold
            // a mobile number, and neither can a text without a suitable "1". A row that passes
            // may still have no match; it then gets an empty result with alignment and font.
            if (text.size() <= 10 || mobileSearchStart(text) < 0)
                continue;
            cells.write(r, mobilesJoined(text));
            cells.align(r, centred);
            cells.copy(r, Qt::FontRole);
        }
    }
    page->labelMessage->setText(QStringLiteral("提取手机号完成"));
}

} // namespace DataTools
