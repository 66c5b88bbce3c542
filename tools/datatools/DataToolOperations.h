#pragma once
// The column operations of the data toolbox's header menu. Each takes the page, the clicked column and the row
// count at the moment the menu opened, works on exactly those rows and reports through the page's status label.
class DataToolBox;

namespace DataTools {

using Operation = void (*)(DataToolBox *page, int col, int rowCount);

// Resident ID numbers.
void cleanIdCards(DataToolBox *page, int col, int rowCount);
void checkIdCards(DataToolBox *page, int col, int rowCount);
void extractBirthDates(DataToolBox *page, int col, int rowCount);
void extractBirthMonths(DataToolBox *page, int col, int rowCount);
void extractGenders(DataToolBox *page, int col, int rowCount);
void maskIdCards(DataToolBox *page, int col, int rowCount);
void extractAddresses(DataToolBox *page, int col, int rowCount);
void extractPostcodes(DataToolBox *page, int col, int rowCount);
void extractAreaCodes(DataToolBox *page, int col, int rowCount);

// Ages and delayed retirement from ID numbers.
void extractIdAges(DataToolBox *page, int col, int rowCount);
void idDelayMonths(DataToolBox *page, int col, int rowCount);
void idDelayAges(DataToolBox *page, int col, int rowCount);
void idLeaveMonths(DataToolBox *page, int col, int rowCount);

// Ages and delayed retirement from dates; conversions between dates, texts and numbers.
void extractDateAges(DataToolBox *page, int col, int rowCount);
void extractDateMonths(DataToolBox *page, int col, int rowCount);
void dateDelayMonths(DataToolBox *page, int col, int rowCount);
void dateDelayAges(DataToolBox *page, int col, int rowCount);
void dateLeaveMonths(DataToolBox *page, int col, int rowCount);
void textToDate(DataToolBox *page, int col, int rowCount);
void dateToText(DataToolBox *page, int col, int rowCount);
void dateTimeToText(DataToolBox *page, int col, int rowCount);
void numberToText(DataToolBox *page, int col, int rowCount);
void textToNumber(DataToolBox *page, int col, int rowCount);

// Letter case (in place), rounding, extraction; the exports of distinct and repeated values.
void toUpperCase(DataToolBox *page, int col, int rowCount);
void toLowerCase(DataToolBox *page, int col, int rowCount);
void toTitleCaseColumn(DataToolBox *page, int col, int rowCount);
void roundHalfUp(DataToolBox *page, int col, int rowCount);
void roundCeiling(DataToolBox *page, int col, int rowCount);
void roundFloor(DataToolBox *page, int col, int rowCount);
void exportDistinctValues(DataToolBox *page, int col, int rowCount);
void exportRepeatedValues(DataToolBox *page, int col, int rowCount);
void extractDigits(DataToolBox *page, int col, int rowCount);
void removeDigits(DataToolBox *page, int col, int rowCount);
void extractDecimals(DataToolBox *page, int col, int rowCount);
void removeDecimals(DataToolBox *page, int col, int rowCount);
void extractLetters(DataToolBox *page, int col, int rowCount);
void removeLetters(DataToolBox *page, int col, int rowCount);
void extractChinese(DataToolBox *page, int col, int rowCount);
void removeChinese(DataToolBox *page, int col, int rowCount);
void extractFirstNumbers(DataToolBox *page, int col, int rowCount);
void extractMobileNumbers(DataToolBox *page, int col, int rowCount);
void extractLettersDigits(DataToolBox *page, int col, int rowCount);

// Chinese money amounts.
void toSmallAmounts(DataToolBox *page, int col, int rowCount);
void toCapitalAmounts(DataToolBox *page, int col, int rowCount);

// Pinyin.
void pinyinInitials(DataToolBox *page, int col, int rowCount);
void fullPinyin(DataToolBox *page, int col, int rowCount);

// Mobile numbers: the attribution looked up on the web (a worker request), the masking.
void lookUpPhoneAddresses(DataToolBox *page, int col, int rowCount);
void maskPhoneNumbers(DataToolBox *page, int col, int rowCount);

// Bank cards: the validity check (a worker request), the bank names from the rules and the web.
void checkBankCards(DataToolBox *page, int col, int rowCount);
void extractBankNames(DataToolBox *page, int col, int rowCount);

} // namespace DataTools
