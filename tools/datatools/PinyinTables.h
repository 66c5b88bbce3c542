#pragma once
// The pinyin data of the data toolbox: the syllable table, the preferred readings of characters with several
// readings, the readings of surnames and the compound surnames. Built once on first use and never changed, so any
// thread may read them.
#include <QString>
#include <QStringList>
#include <QVector>

// One syllable and every character read so in any tone.
struct PinyinSyllable
{
    QString letter;   // the first letter of the syllable
    QString syllable; // toneless lower-case ASCII, ü written v
    QString chars;
};

// A key (one character, or a surname of one or two) and its reading.
struct PinyinPair
{
    QString text;
    QString pinyin;
};

const QVector<PinyinSyllable> &pinyinSyllableTable();
const QVector<PinyinPair> &pinyinPreferredTable();
const QVector<PinyinPair> &surnamePinyinTable();
const QStringList &compoundSurnameList();

// The compiled-in rows the tables are made from (PinyinTables.cpp is generated, PinyinNames.cpp written by hand).
namespace PinyinData {
struct SyllableRow
{
    const char *syllable;
    const char *chars;
};
struct PreferredRow
{
    const char *text;
    const char *pinyin;
};
extern const SyllableRow syllableRows[411];
extern const PreferredRow preferredRows[];
extern const int preferredRowCount;
extern const char *const surnameRows[552][2];
extern const char *const compoundSurnames[90];
} // namespace PinyinData
