#pragma once
// Amounts of money in Chinese capital numerals (壹仟零伍元伍角) and back. No state; any thread may call them.
#include <QString>

// The capital amount of a number written as digits with at most one '.', or in exponent form with '+'. Amounts are
// cut after 分, not rounded; "超出计算范围" for more than 16 integer digits; empty when an exponent form does not read.
QString toChineseMoney(QString amount);
// The words of one digit at one position (1 the units digit, 2 the tens ..., -1 and -2 the two decimals).
QString chineseMoneyDigit(int digit, int position);
// Appends the words of the digit characters digits[from] .. digits[to-1], one "零" for a run of zeros.
void appendChineseMoneyInteger(QString &out, const QString &digits, int from, int to);
// The value of an amount written in Chinese numerals, or of the first amount of a longer text. `found`, when given,
// tells whether the text held any digit or numeral at all (a text without one holds no amount, not 0).
double chineseToNumber(QString text, bool *found = nullptr);
// An amount written in digits as users type it: "1,234.50", "¥1,234.50", "￥80", "1,234.50元", "-5"; `ok` false
// for anything else (Chinese numerals, other words, "nan").
double amountFromText(const QString &text, bool *ok);
// Whether the text looks like a plain number: ASCII digits, at most one '.', one 'e' and one '+', nothing else.
bool isNumeric(const QString &text);
// The text without its thousands separators when what remains is a plain number; otherwise the text unchanged.
QString withoutThousandsSeparators(const QString &text);
