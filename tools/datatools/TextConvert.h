#pragma once
// The text rules of the extraction operations: title case, the numbers of a text, the text without them, its first
// number and its mobile numbers. No state; any thread may call them.
#include <QString>
#include <QStringList>
#include <QVariant>

// The text with the first ASCII letter of every run of ASCII letters upper case and the others lower case.
QString toTitleCase(const QString &text);

// The numbers written in the text ("-12.5", "0.8", "3"), in order; a minus sign before no digit stands alone.
QStringList decimalsOfText(const QString &text);
// The text without its numbers: every run of digits with a minus sign right before it and the points among and
// right after its digits.
QString textWithoutNumbers(const QString &text);
// The first number of the text as a number: a double when it holds a point (".5" gives 0.5), a signed integer
// after a minus sign, else an unsigned one; a digit run too long for 64 bits as a double; invalid when none.
QVariant firstNumberOfText(const QString &text);

// Where the search for mobile numbers starts: the first "1" that begins the text or follows a non-digit, with at
// least ten characters after it; -1 when there is none.
int mobileSearchStart(const QString &text);
// The eleven-digit mobile numbers ("1[3-9]" and nine digits) of the text that stand on their own, no digit right
// before or after them.
QStringList mobileNumbersOfText(const QString &text);
