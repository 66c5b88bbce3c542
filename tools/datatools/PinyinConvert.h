#pragma once
// Chinese text to pinyin: toneless lower-case ASCII with ü written v. Texts are walked one UTF-16 code unit at a
// time; a Chinese character is a code unit from U+4E00 to U+9FA5. No state beyond the read-only tables; any thread
// may call them.
#include <QString>
#include <QStringList>

// The reading of one character; anything else (other code units, longer texts) comes back unchanged.
QString getCharPinyin(const QString &ch);
// The first letter of every character's reading, other code units unchanged.
QString getPinyinInitials(const QString &text);
// Every character's reading; with `spaced`, one space after an ASCII letter or reading that something other than an
// ASCII letter follows.
QString getPinyin(const QString &text, bool spaced);
// The reading of a text taken as a surname: a listed surname's own reading when `useSurnames`, else the readings of
// its characters run together.
QString getSurnamePinyin(const QString &text, bool useSurnames);
// Every reading of one character in table order; the character itself when it has none. -1 (lists untouched) when
// `ch` is longer than one code unit, else 0.
int getCharReadings(const QString &ch, QStringList &letters, QStringList &syllables);
// Every combination of the readings of the text, separated by one space; -1 for an empty text, else 0.
int getAllReadings(const QString &text, QString &initials, QString &fulls);
// A full name split into its surname (one character, a listed compound surname, or two of a four-character name)
// and its given name; a name with anything but Chinese characters is all given name.
void splitChineseName(const QString &name, QString &surname, QString &givenName);
