#pragma once
// The conversions of cell texts that the data toolbox's operations share: resident ID numbers (the check
// character of GB 11643, the birth date, the gender) and the Luhn test of bank-card numbers. They keep no state and
// may run on any thread.
#include <QDate>
#include <QString>

// "" for an empty text, "位数错误" for a length other than 18, otherwise "校验正确" when the first 17 characters
// are digits and the last is the check character they give (a lower-case x stands for X), else "校验错误".
QString checkIdCard(const QString &id);

// The eight characters from index 6 as yyyyMMdd; an invalid date when they form none.
QDate getIdCardBirthDate(const QString &id);

// "男" when the character at index 16 is an odd digit, "女" otherwise; a null text unless the id has 18 characters.
QString getIdCardGender(const QString &id);


// The Luhn test of a bank-card number: -1 for an empty text, -2 when a character is not an ASCII digit, 0 when
// the check digit fits, 1 when it does not.
int luhnCheck(const QString &cardNo);
