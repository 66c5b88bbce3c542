#pragma once
// Text helpers shared by pages, dialogs and workers: blanks, character tests, column letters, file and sheet
// names, display text of cell values, and the full-width punctuation table. All are reentrant.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Removes spaces, no-break spaces and tabs (spaces), and carriage returns and line feeds (newlines), in place.
void removeBlank(QString &text, bool spaces, bool newlines);

bool hasDigit(const QString &text);
// A character in the CJK unified ideographs block U+4E00..U+9FEF.
bool hasChinese(const QString &text);
bool isAllDigits(const QString &text);
bool isAllLetters(const QString &text);
bool isAllAlnum(const QString &text);

// 1 -> "A", 27 -> "AA", 16384 -> "XFD"; numbers below 1 give the empty text.
QString columnToLetters(int column);
// A whole number >= 1 as itself ("12" -> 12), else column letters in either case ("ab" -> 28); -1 otherwise.
int lettersToColumn(const QString &text);

// Cleans a name taken from user data: type 1 makes a workbook file name (never empty, "." or ".."), type 2 a sheet
// name, any other type only drops path separators and invisible characters.
QString validName(const QString &name, int type);
// The name itself, or the name with "-1", "-2"... when the used list holds it (ignoring case), the name shortened
// so the whole stays within a sheet name's 31 characters; the result is appended to the list.
QString uniqueName(const QString &name, QStringList &usedNames);

// The display text of a cell value: dates "yyyy-MM-dd", times "hh:mm:ss", date-times by what they hold.
QString variantToText(const QVariant &value);

// The number a text spells, read by one rule everywhere a tool turns text into a number: optional sign, digits
// with at most one decimal point (".5" and "0.1" included), an optional exponent; surrounding blanks ignored. Group
// separators, currency signs, "nan", "inf" and hexadecimal are not numbers; neither is anything out of a double's
// range. `ok` tells whether the text was a number.
double numberFromText(const QString &text, bool *ok);
// The number a text taken into a cell becomes, where a number shows what the text showed: numberFromText's rule
// without an exponent ("1E5"), a zero before another digit ("-0012", "007"; "0.5" is a number), a run of 11 or more
// digits before the point (phone numbers, IDs, account numbers) or more than 15 significant digits. Such texts
// stay texts. `ok` tells whether the text becomes a number.
double cellNumberFromText(const QString &text, bool *ok);
// A text that a write through "Value" would not keep as text in a General cell: a number (with thousands
// separators, a percent sign or an exponent), a date, a time, or a truth value.
bool becomesNonText(const QString &text);
// A finite number as a spreadsheet holds it, in digits: rounded to 15 significant digits, then written without an
// exponent and without trailing zeros ("1234567890123460", "0.00001", "435"). Empty for a non-finite number.
QString numberToDigits(double value);

// Full-width and typographic punctuation with the ASCII (or Latin) character that stands for it, in the order
// the compare tools apply them.
extern const QList<QPair<QString, QString>> punctuationPairs;

// The text the compare tools match, in place: blanks removed (removeBlank), then with `symbols` every
// punctuationPairs text replaced by its plain form, then every whole occurrence of `exclude` removed (with case).
void normaliseForCompare(QString &text, bool spaces, bool newlines, bool symbols, const QString &exclude);
