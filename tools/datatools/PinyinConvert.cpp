/*
 * Turns Chinese text into pinyin, initials or lists of alternative readings, and splits Chinese
 * names into surname and given name. The compiled-in rows become Qt containers on first use, and a
 * per-character index is built from the syllable and preferred tables. Single-reading conversions
 * take a character's chosen reading from that index, while the functions for alternatives walk all
 * its syllable records. Surname conversion first tries the whole text in its own table. The tables
 * and the index are function-local statics that stay constant once built, so callers need no
 * set-up call.
 */
#include "tools/datatools/PinyinConvert.h"
#include "tools/datatools/PinyinTables.h"

#include <QHash>

namespace {

// Both ends are inclusive and also size the index: 0x9FA5 - 0x4E00 + 1 gives 20902 slots.
// Subtracting firstChinese from a code unit is a valid slot number only after isChinese has
// accepted it.
constexpr ushort firstChinese = 0x4E00;
constexpr ushort lastChinese = 0x9FA5;

bool isChinese(QChar ch)
{
    return ch.unicode() >= firstChinese && ch.unicode() <= lastChinese;
}

bool isAsciiLetter(QChar ch)
{
    const ushort u = ch.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Per Chinese character: its records of the syllable table in table order and the reading it is read by.
struct CharIndex
{
    // Row numbers of the syllable table, stored as short; the 411 rows fit easily.
    QVector<QVector<short>> records;
    // Empty for a character found in neither table, which the conversions take as a sign to keep
    // the character itself.
    QVector<QString> reading;

    CharIndex()
    {
        const int size = lastChinese - firstChinese + 1;
        records.resize(size);
        reading.resize(size);
        const QVector<PinyinSyllable> &table = pinyinSyllableTable();
        for (int s = 0; s < table.size(); ++s)
            for (const QChar ch : table.at(s).chars)
                if (isChinese(ch)) {
                    // A character repeated within one row must not list the same syllable twice,
                    // or getAllReadings would produce duplicate combinations.
                    QVector<short> &list = records[ch.unicode() - firstChinese];
                    if (!list.contains(short(s)))
                        list.append(short(s));
                }
        // The earliest syllable row is the default reading; the preferred rows below may replace
        // it, so this loop has to run first.
        for (int i = 0; i < size; ++i)
            if (!records.at(i).isEmpty())
                reading[i] = table.at(records.at(i).first()).syllable;
        // The first preferred row of a character wins.
        const QVector<PinyinPair> &preferred = pinyinPreferredTable();
        // Walking backwards lets earlier rows overwrite later ones: with rows 2 and 5 for one
        // character, 5 is stored first and 2 replaces it. Rows longer than one character are
        // passed over. The records stay as they are, so getCharReadings does not see a preferred
        // reading.
        for (int p = preferred.size() - 1; p >= 0; --p) {
            const PinyinPair &pair = preferred.at(p);
            if (pair.text.size() == 1 && isChinese(pair.text.at(0)))
                reading[pair.text.at(0).unicode() - firstChinese] = pair.pinyin;
        }
    }
};

// Built on the first call; C++ makes other threads wait until the initialisation of a local static
// is complete.
const CharIndex &charIndex()
{
    static const CharIndex index;
    return index;
}

// The reading of one code unit: the character's reading, or the code unit itself.
QString readingOf(QChar ch)
{
    if (isChinese(ch)) {
        const QString &reading = charIndex().reading.at(ch.unicode() - firstChinese);
        if (!reading.isEmpty())
            return reading;
    }
    return QString(ch);
}

} // namespace

const QVector<PinyinSyllable> &pinyinSyllableTable()
{
    static const QVector<PinyinSyllable> table = [] {
        QVector<PinyinSyllable> rows;
        rows.reserve(411);
        for (const PinyinData::SyllableRow &row : PinyinData::syllableRows) {
            const QString syllable = QString::fromLatin1(row.syllable);
            rows.append({syllable.left(1), syllable, QString::fromUtf8(row.chars)});
        }
        return rows;
    }();
    return table;
}

const QVector<PinyinPair> &pinyinPreferredTable()
{
    static const QVector<PinyinPair> table = [] {
        QVector<PinyinPair> rows;
        rows.reserve(PinyinData::preferredRowCount);
        for (int i = 0; i < PinyinData::preferredRowCount; ++i)
            rows.append({QString::fromUtf8(PinyinData::preferredRows[i].text),
                         QString::fromLatin1(PinyinData::preferredRows[i].pinyin)});
        return rows;
    }();
    return table;
}

const QVector<PinyinPair> &surnamePinyinTable()
{
    static const QVector<PinyinPair> table = [] {
        QVector<PinyinPair> rows;
        rows.reserve(552);
        for (const auto &row : PinyinData::surnameRows)
            rows.append({QString::fromUtf8(row[0]), QString::fromLatin1(row[1])});
        return rows;
    }();
    return table;
}

const QStringList &compoundSurnameList()
{
    static const QStringList list = [] {
        QStringList names;
        for (const char *name : PinyinData::compoundSurnames)
            names.append(QString::fromUtf8(name));
        return names;
    }();
    return list;
}

// An empty text or a surrogate pair, which has two code units, is returned as it came.
QString getCharPinyin(const QString &ch)
{
    if (ch.size() != 1)
        return ch;
    return readingOf(ch.at(0));
}

QString getPinyinInitials(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (isChinese(ch)) {
            const QString &reading = charIndex().reading.at(ch.unicode() - firstChinese);
            out += reading.isEmpty() ? ch : reading.at(0);
        } else {
            out += ch;
        }
    }
    return out;
}

QString getPinyin(const QString &text, bool spaced)
{
    QString out;
    // Room for the longest syllables, six letters as in zhuang, plus one space per character.
    out.reserve(text.size() * 7);
    for (const QChar ch : text) {
        // The last character already written decides, whether it came from a reading or from the
        // text. With the reading zhong for 中, "中1" gives "zhong 1", but "中A" gives "zhongA"
        // because an ASCII letter follows.
        if (spaced && !out.isEmpty() && isAsciiLetter(out.at(out.size() - 1)) && !isAsciiLetter(ch))
            out += QLatin1Char(' ');
        const QString *reading = isChinese(ch) ? &charIndex().reading.at(ch.unicode() - firstChinese) : nullptr;
        // Appended as characters: appending a whole string to an empty one would share it and give up the reserve.
        if (reading && !reading->isEmpty())
            out.append(reading->constData(), reading->size());
        else
            out += ch;
    }
    return out;
}

QString getSurnamePinyin(const QString &text, bool useSurnames)
{
    if (useSurnames) {
        // The table may hold a surname more than once, and the first row is the one kept. The
        // lookup needs the whole text to match; otherwise the characters are read one by one
        // below.
        static const QHash<QString, QString> surnames = [] {
            QHash<QString, QString> map;
            for (const PinyinPair &pair : surnamePinyinTable())
                if (!map.contains(pair.text))
                    map.insert(pair.text, pair.pinyin);
            return map;
        }();
        const auto found = surnames.constFind(text);
        if (found != surnames.constEnd())
            return found.value();
    }
    QString out;
    for (const QChar ch : text)
        out += readingOf(ch);
    return out;
}

int getCharReadings(const QString &ch, QStringList &letters, QStringList &syllables)
{
    if (ch.size() > 1)
        return -1;
    letters.clear();
    syllables.clear();
    if (!ch.isEmpty() && isChinese(ch.at(0))) {
        const QVector<PinyinSyllable> &table = pinyinSyllableTable();
        // Both lists grow together, so equal positions belong to the same syllable.
        for (const short s : charIndex().records.at(ch.at(0).unicode() - firstChinese)) {
            letters.append(table.at(s).letter);
            syllables.append(table.at(s).syllable);
        }
    }
    // Neither list is ever left empty on success, not even for an empty text. getAllReadings
    // relies on this when it takes size - 1 as the highest position and reads position 0.
    if (letters.isEmpty())
        letters.append(ch);
    if (syllables.isEmpty())
        syllables.append(ch);
    return 0;
}

// Counts through the combinations like an odometer whose first character turns fastest. Two
// characters with two readings each give the positions 00, 10, 01, 11. The number of combinations
// is the product of the reading counts, so long texts can produce very large results.
int getAllReadings(const QString &text, QString &initials, QString &fulls)
{
    initials.clear();
    fulls.clear();
    if (text.isEmpty())
        return -1;
    const int n = text.size();
    QVector<QStringList> letters(n), syllables(n);
    QVector<int> max(n), cur(n, 0);
    for (int i = 0; i < n; ++i) {
        getCharReadings(QString(text.at(i)), letters[i], syllables[i]);
        max[i] = syllables.at(i).size() - 1;
    }
    const auto append = [&] {
        for (int i = 0; i < n; ++i) {
            initials += letters.at(i).at(cur.at(i));
            fulls += syllables.at(i).at(cur.at(i));
        }
    };
    append();
    const auto allAtMax = [&] {
        for (int i = 0; i < n; ++i)
            if (cur.at(i) != max.at(i))
                return false;
        return true;
    };
    if (allAtMax())
        return 0;
    for (;;) {
        for (int i = 0; i < n; ++i) {
            if (max.at(i) == 0)
                continue;
            // A position that can still advance ends the step; one at its maximum falls back to 0
            // and carries into the next character. The allAtMax test before each step guarantees
            // that some position can advance.
            if (cur.at(i) < max.at(i)) {
                ++cur[i];
                break;
            }
            cur[i] = 0;
        }
        initials += QLatin1Char(' ');
        fulls += QLatin1Char(' ');
        append();
        if (allAtMax())
            return 0;
    }
}

void splitChineseName(const QString &name, QString &surname, QString &givenName)
{
    for (const QChar ch : name)
        if (!isChinese(ch)) {
            surname.clear();
            givenName = name;
            return;
        }
    surname.clear();
    givenName.clear();
    switch (name.size()) {
    case 0:
        return;
    case 1:
        givenName = name;
        return;
    // Two characters are split one and one without asking the compound list, so the given name is
    // not left empty.
    case 2:
        surname = name.left(1);
        givenName = name.mid(1);
        return;
    default:
        break;
    }
    const QString firstTwo = name.left(2);
    // Reached with three or more characters, so a compound surname always leaves at least one for
    // the given name. The list goes before the length rule: an unlisted pair counts as surname in
    // a four-character name, while three, five or more characters give up just the first.
    if (compoundSurnameList().contains(firstTwo)) {
        surname = firstTwo;
        givenName = name.mid(2);
    } else if (name.size() == 4) {
        surname = firstTwo;
        givenName = name.mid(2);
    } else {
        surname = name.left(1);
        givenName = name.mid(1);
    }
}
