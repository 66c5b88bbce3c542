// The operations of the "日期时间格式" submenu and the age and delayed-retirement operations of the "身份证号"
// submenu. They run on the GUI thread and write a new column right of the clicked one.
#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/ResultCells.h"
#include "workers/TextFunctions.h"
#include "tools/datatools/DateConvert.h"

#include "dialogs/Prompt.h"

#include <GridStore.h>

#include <QLabel>

namespace DataTools {

namespace {

// These are plain ints, so textToDate has to wrap `centred` in Qt::Alignment itself when it sets a
// cell directly.
constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int rightCentred = Qt::AlignRight | Qt::AlignVCenter;

// These texts serve both as the choices shown and as the keys by which askOriAge finds the chosen
// one again, so they must stay distinct from one another.
const QString men60 = QStringLiteral("男性职工（原法定60岁退休）");
const QString cadre55 = QStringLiteral("女性干部（原法定55岁退休）");
const QString worker50 = QStringLiteral("女性职工（原法定50岁退休）");


// Double counts as a number here too, so a caller that treats Double in its own way has to test
// for it first, as numberToText does.
bool isNumber(int type)
{
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
           || type == QMetaType::ULongLong || type == QMetaType::Double;
}

// The moment a Double (its text of at most 14 characters) or a String holds; `parsable` tells whether the value
// is of those kinds at all.
QDateTime parsedValue(const QVariant &value, bool *parsable)
{
    // A Double 20240503 has an eight-character text and is read just as the typed text would be.
    // Integer kinds are not parsable here, so they come back as an invalid moment.
    const int type = value.userType();
    *parsable = type == QMetaType::QString || (type == QMetaType::Double && value.toString().size() <= 14);
    return *parsable ? parseDateTime(value.toString()) : QDateTime();
}

// Runs a result-column operation: busy, the column, `row` for every row, the status text.
template <class Row>
void run(DataToolBox *page, int col, int rowCount, const QString &header, const QString &status, Row row)
{
    // The flag goes up before the column is inserted and comes down after the last row, so it
    // covers every change made to the grid in between.
    page->isRunning = true;
    page->insertResultColumn(col, header);
    const ResultCells cells(page, col);
    {
        // The batch has a block of its own so that it ends right after the last row, before
        // isRunning falls and the status text appears. Without the braces it would stay open until
        // the function returns.
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r)
            row(cells, r);
    }
    page->isRunning = false;
    page->labelMessage->setText(status);
}

// The former retirement age chosen in the person-type dialog; 0 when the user cancelled or nothing fits.
int askOriAge(DataToolBox *page, bool idBased)
{
    // `items` and `ages` run in parallel, so any change to one must be made at the same position
    // in the other. The ID-based lists leave out men, because idRow tells a man by his number.
    // Choosing worker50 gives index 1 and 50 in the ID-based lists, and index 2 and again 50 in
    // the full ones.
    const QStringList items = idBased ? QStringList{cadre55, worker50} : QStringList{men60, cadre55, worker50};
    const QList<int> ages = idBased ? QList<int>{55, 50} : QList<int>{60, 55, 50};
    const QString chosen = Prompt::itemChoice(
        page, QStringLiteral("选择"),
        idBased ? QStringLiteral("请选择性别及人员类型（男性身份证号自动识别）") : QStringLiteral("请选择性别及人员类型"),
        items, 0);
    // 0 is in neither list of ages, so idDelay and dateDelay can take it as the sign to stop
    // before a column is inserted.
    if (chosen.isEmpty())
        return 0;
    const int index = items.indexOf(chosen);
    // indexOf gives -1 for a text that is not among the items, and QList::at must not be called
    // with that.
    if (index < 0) {
        Prompt::warning(page, QStringLiteral("错误"), QStringLiteral("获取选项失败"));
        return 0;
    }
    return ages.at(index);
}

QString retirementAgeText(int months, int oriAge)
{
    // Whole years of the delay go into the age and the rest is told in months: 60 with 14 months
    // gives "61岁2个月", while 60 with 12 months gives just "61岁", because a remainder of 0 adds
    // nothing.
    return QStringLiteral("%1岁%2")
        .arg(oriAge + months / 12)
        .arg(months % 12 != 0 ? QString::number(months % 12) + QStringLiteral("个月") : QString());
}

// An ID-based row: empty cells left alone, invalid numbers given their check text, valid ones handed to `valid`
// with the birthday and the man's or the chosen former retirement age.
template <class Valid>
void idRow(const ResultCells &cells, int r, int chosenAge, Valid valid)
{
    const QString text = cells.source(r).toString();
    if (text.isEmpty())
        return;
    // The check comes before any part of the number is used. For a number that fails, its check
    // text becomes the result and `valid` is not called, so the font and alignment set there are
    // left out as well.
    const QString check = checkIdCard(text);
    if (check != QStringLiteral("校验正确")) {
        cells.write(r, check);
        return;
    }
    // The 17th character of an 18-character ID number is odd for a man, and index 16 is that
    // character. A 3 there gives 60 whatever was chosen in the dialog, a 4 gives chosenAge.
    const int oriAge = text.mid(16, 1).toUInt() % 2 == 1 ? 60 : chosenAge;
    valid(getIdCardBirthDate(text), oriAge);
}

// The date a date-based row holds (its date-time for ages); invalid when none.
QDateTime rowDateTime(const QVariant &value)
{
    // Every invalid moment is replaced by a default one, whose date() is invalid too. Callers may
    // therefore take date() at once and test only that.
    const QDateTime moment = cellDateTime(value);
    return moment.isValid() ? moment : QDateTime();
}

// The three delayed-retirement results of a birthday; `write` puts the value, the font and the alignment.
enum class Delay { Months, Age, LeaveMonth };

// Rows from dateDelay arrive with a valid birthday, but idRow hands on what getIdCardBirthDate
// gave, so each kind tests the birthday before calculating with it.
void writeDelay(const ResultCells &cells, int r, Delay kind, const QDate &birthday, int oriAge)
{
    switch (kind) {
    // The delay is written as a number without a unit, unlike the age below, which is a text.
    case Delay::Months:
        // A birthday that does not exist has no delay to tell.
        cells.write(r, birthday.isValid() ? QVariant(getAddMonth(birthday, oriAge)) : QVariant(QString()));
        cells.copyFont(r);
        cells.align(r, centred);
        break;
    case Delay::Age:
        cells.write(r, birthday.isValid() ? retirementAgeText(getAddMonth(birthday, oriAge), oriAge) : QString());
        cells.copyFont(r);
        break;
    // The leave date is tested separately from the birthday it is calculated from. The format
    // drops the day and does not pad the month, so 15 March 2040 reads "2040年3月".
    case Delay::LeaveMonth: {
        const QDate leave = birthday.isValid() ? getLeaveDate(birthday, oriAge) : QDate();
        cells.write(r, leave.isValid() ? leave.toString(QStringLiteral("yyyy年M月")) : QString());
        cells.copyFont(r);
        cells.align(r, centred);
        break;
    }
    }
}

void idDelay(DataToolBox *page, int col, int rowCount, Delay kind, const QString &header, const QString &status)
{
    // The question comes before run(), so cancelling leaves the grid, the busy flag and the status
    // text as they were. The answer applies only to rows whose number is not a man's.
    const int chosenAge = askOriAge(page, true);
    if (chosenAge == 0)
        return;
    // Capturing by reference works because run() calls the row function before it returns and does
    // not keep it.
    run(page, col, rowCount, header, status, [&](const ResultCells &cells, int r) {
        idRow(cells, r, chosenAge, [&](const QDate &birthday, int oriAge) {
            writeDelay(cells, r, kind, birthday, oriAge);
        });
    });
}

void dateDelay(DataToolBox *page, int col, int rowCount, Delay kind, const QString &header, const QString &status)
{
    // A date tells nothing of the person's sex, so the full list is offered and the one chosen age
    // applies to every row of the column.
    const int oriAge = askOriAge(page, false);
    if (oriAge == 0)
        return;
    run(page, col, rowCount, header, status, [&](const ResultCells &cells, int r) {
        const QDate birthday = rowDateTime(cells.source(r)).date();
        // A row without a date gets no value, font or alignment, so writeDelay's own handling of
        // an invalid birthday is not reached from here.
        if (birthday.isValid())
            writeDelay(cells, r, kind, birthday, oriAge);
    });
}

} // namespace

void extractIdAges(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("年龄"), QStringLiteral("提取年龄完成"),
        [](const ResultCells &cells, int r) {
            // The age does not depend on a former retirement age, so no dialog is shown, 0 is
            // passed as the chosen age, and the row function ignores the one idRow hands it.
            idRow(cells, r, 0, [&](const QDate &birthday, int) {
                cells.write(r, getAgeText(birthday, dataToolNow()));
                cells.copyFont(r);
            });
        });
}

void idDelayMonths(DataToolBox *page, int col, int rowCount)
{
    idDelay(page, col, rowCount, Delay::Months, QStringLiteral("延迟退休月数"), QStringLiteral("计算延迟退休月数完成"));
}

void idDelayAges(DataToolBox *page, int col, int rowCount)
{
    idDelay(page, col, rowCount, Delay::Age, QStringLiteral("延迟退休年龄"), QStringLiteral("计算延迟退休年龄完成"));
}

void idLeaveMonths(DataToolBox *page, int col, int rowCount)
{
    idDelay(page, col, rowCount, Delay::LeaveMonth, QStringLiteral("延迟退休年月"),
            QStringLiteral("计算延迟退休年月完成"));
}

void extractDateAges(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("年龄"), QStringLiteral("提取年龄完成"),
        [](const ResultCells &cells, int r) {
            // The time of day is kept here, where the other birthday operations take only the
            // date, because getDurationText tells moments less than a day old in hours or minutes.
            const QDateTime moment = rowDateTime(cells.source(r));
            if (!moment.isValid())
                return;
            cells.write(r, getDurationText(moment, dataToolNow()));
            cells.copyFont(r);
        });
}

void extractDateMonths(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("出生年月"), QStringLiteral("提取出生年月完成"),
        [](const ResultCells &cells, int r) {
            const QDate date = rowDateTime(cells.source(r)).date();
            if (!date.isValid())
                return;
            cells.write(r, date.toString(QStringLiteral("yyyy年M月")));
            cells.copyFont(r);
            cells.align(r, centred);
        });
    // The prompt opens after run() has returned, so the column is complete and isRunning is
    // already false by then.
    Prompt::information(page, QStringLiteral("提示"), QStringLiteral("提取完成"));
}

void dateDelayMonths(DataToolBox *page, int col, int rowCount)
{
    dateDelay(page, col, rowCount, Delay::Months, QStringLiteral("延迟退休月数"),
              QStringLiteral("计算延迟退休月数完成"));
}

void dateDelayAges(DataToolBox *page, int col, int rowCount)
{
    dateDelay(page, col, rowCount, Delay::Age, QStringLiteral("延迟退休年龄"), QStringLiteral("计算延迟退休年龄完成"));
}

void dateLeaveMonths(DataToolBox *page, int col, int rowCount)
{
    dateDelay(page, col, rowCount, Delay::LeaveMonth, QStringLiteral("延迟退休年月"),
              QStringLiteral("计算延迟退休年月完成"));
}

void textToDate(DataToolBox *page, int col, int rowCount)
{
    // This operation does by itself what run() does for the others, because insertColumnWith fills
    // the cells while the column is being made instead of having them written afterwards through
    // ResultCells.
    page->isRunning = true;
    GridStore *model = page->model;
    // One reader serves the whole column, so what it has worked out for a day can be used again
    // for later rows with the same day.
    DateTimeReader reader;
    // A text cell's text, or null.
    const auto textAt = [model, col](int r) -> const QString * {
        // The type must be tested before the cast below, which reads the variant's storage as a
        // QString. The pointer leads into the cell itself and holds only while that cell's value
        // is unchanged, so it is used at once and not kept.
        const GridCell *source = model->item(r, col);
        if (!source || source->value.userType() != QMetaType::QString)
            return nullptr;
        return static_cast<const QString *>(source->value.constData());
    };
    // Texts are read a row ahead: the reader's record of the day a text gives is fetched while a row is written.
    DateTimeReader::Fields ahead;
    // `ahead` belongs to the row named here, and -1 matches no row, so the first text is prepared
    // on the spot. After a row that is not text the number no longer matches, and the following
    // text is prepared on the spot too.
    int aheadRow = -1;
    // The result column is written as it is made: each new cell gets its row's moment, font and alignment.
    model->insertColumnWith(col + 1, [&](int r, GridCell &cell) {
        if (r >= rowCount)
            return;
        const GridCell *source = model->item(r, col);
        const QVariant &value = source->value;
        // An empty source cell leaves the new cell without a font or alignment as well.
        if (!value.isValid())
            return;
        const int type = value.userType();
        if (type == QMetaType::QString) {
            // This is a copy on purpose: `ahead` is overwritten with the next row's fields below,
            // before finish() uses this row's.
            const DateTimeReader::Fields fields = aheadRow == r
                ? ahead
                : reader.prepare(*static_cast<const QString *>(value.constData()));
            const QString *next = r + 1 < rowCount ? textAt(r + 1) : nullptr;
            if (next) {
                ahead = reader.prepare(*next);
                aheadRow = r + 1;
            }
            cell.value = reader.finish(fields);
        } else if (type == QMetaType::Double) {
            // A number through its text, when that is short enough to be a date.
            const QString text = value.toString();
            if (text.size() <= 14)
                cell.value = reader.read(text);
        } else if (type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime) {
            // Dates, times and date-times go over unchanged. Kinds not named in these branches,
            // integers among them, leave the new cell without a value, though it still gets the
            // font and alignment below.
            cell.value = value;
        }
        cell.setFont(source->font());
        cell.setAlignment(Qt::Alignment(centred));
    });
    // The header can be set only now, since column col + 1 did not exist as the result column
    // before the insertion.
    model->setHeaderData(col + 1, Qt::Horizontal, QStringLiteral("文本转日期"), Qt::EditRole);
    page->isRunning = false;
    page->labelMessage->setText(QStringLiteral("文本转日期完成"));
}

void dateToText(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("日期转文本"), QStringLiteral("日期转文本完成"),
        [](const ResultCells &cells, int r) {
            const QVariant value = cells.source(r);
            const int type = value.userType();
            bool parsable = false;
            // For a Date or DateTime cell this gives an invalid date, and the branches below then
            // fill it in. A cell holding only a time matches neither, so it ends without a date.
            QDate date = parsedValue(value, &parsable).date();
            if (type == QMetaType::QDate)
                date = value.toDate();
            else if (type == QMetaType::QDateTime)
                date = value.toDateTime().date();
            // No row returns early here, so font and alignment are set even where there is no date
            // to tell.
            cells.write(r, date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral(""));
            cells.copyFont(r);
            cells.align(r, centred);
        });
}

void dateTimeToText(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("日期时间转文本"), QStringLiteral("日期时间转文本完成"),
        [](const ResultCells &cells, int r) {
            const QVariant value = cells.source(r);
            const int type = value.userType();
            bool parsable = false;
            QString text;
            // Midnight is added as text, so 3 May 2024 becomes "2024-05-03 00:00:00" without
            // making a local moment and going through the time zone.
            if (type == QMetaType::QDate) {
                if (value.toDate().isValid())
                    text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
            } else if (type == QMetaType::QTime) {
                text = value.toTime().toString(QStringLiteral("hh:mm:ss"));
            } else if (type == QMetaType::QDateTime) {
                text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            } else {
                // Only a String or a short enough Double can give a moment here. An integer cell
                // ends as a row without one.
                const QDateTime parsed = parsedValue(value, &parsable);
                if (parsed.isValid())
                    text = parsed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            }
            cells.write(r, text.isNull() ? QStringLiteral("") : text);
            cells.copyFont(r);
            cells.align(r, centred);
        });
}

void numberToText(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("数字转文本"), QStringLiteral("数字转文本完成"),
        [](const ResultCells &cells, int r) {
            const QVariant value = cells.source(r);
            if (!value.isValid())
                return;
            const int type = value.userType();
            // Double must be tested before isNumber, which accepts it too: toString() would give a
            // large value such as 1e22 with an exponent. Values that are no numbers are copied
            // unchanged by the last branch.
            if (type == QMetaType::Double)
                // As a spreadsheet shows it: 15 significant digits, in digits however long (no exponent).
                cells.write(r, numberToDigits(value.toDouble()));
            else if (isNumber(type))
                cells.write(r, value.toString());
            else
                cells.write(r, value);
            cells.copyFont(r);
            cells.align(r, leftCentred);
        });
}

void textToNumber(DataToolBox *page, int col, int rowCount)
{
    run(page, col, rowCount, QStringLiteral("文本转数字"), QStringLiteral("文本转数字完成"),
        [](const ResultCells &cells, int r) {
            const QVariant value = cells.source(r);
            if (!value.isValid())
                return;
            const int type = value.userType();
            // A value that is already a number keeps its own type, so an integer is not turned
            // into a Double.
            if (isNumber(type)) {
                cells.write(r, value);
            } else if (type == QMetaType::QString) {
                // "nan" and "inf" are words, not numbers.
                bool ok = false;
                const double number = numberFromText(value.toString(), &ok);
                // A text that is no number leaves the result without a value, as does a date, but
                // font and alignment are still set.
                if (ok)
                    cells.write(r, number);
            }
            cells.copyFont(r);
            cells.align(r, rightCentred);
        });
}

} // namespace DataTools
