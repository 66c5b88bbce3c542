#pragma once
// The administrative divisions that ship with the program: every division code with its province, city, county,
// telephone area code and postcode, and the codes that were replaced with their successors. Loaded once per
// process, on the first lookup, and only read afterwards, so any thread may search it without a lock.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVector>

class DivisionTable
{
public:
    // Loads both lists from the given files (resources or plain files).
    DivisionTable(const QString &infoPath, const QString &relationPath);

    // The table of the process, built from sourcePaths() by the first caller (once, also when two threads ask at
    // the same moment).
    static DivisionTable *instance();
    // Where instance() loads from: ":/data/DivisionInfo.txt" and ":/data/DivisionRelation.txt" unless a test has
    // put other files there before the first instance() call.
    static void setSourcePaths(const QString &infoPath, const QString &relationPath);

    // The text of `infoType` ("address": province, city and county joined; "tell": the area code; "zip": the
    // postcode) for the division `code`, found directly or through its successor (one step); a null text when
    // the code is not found or infoType is none of the three. An empty field gives an empty, not a null, text.
    QString getInfo(const QString &code, const QString &infoType) const;
    QString getInfo(QStringView code, const QString &infoType) const;

    // Rows in file order, fields as the file's bytes.
    QList<QList<QByteArray>> divisionInfo;
    QList<QList<QByteArray>> divisionRelation;

private:
    // Reads rows of `width` fields until the end or the first line of another width.
    static void loadRows(const QString &path, int width, QList<QList<QByteArray>> &rows);
    QString infoOfRow(int row, const QString &infoType) const;
    // The row of divisionInfo holding `key`, found directly or through its successor; -1 when none.
    int rowOf(const QByteArray &key) const;
    // The number written by six ASCII digits; -1 for any other bytes.
    static int sixDigits(const char *bytes, int size);

    QHash<QByteArray, int> m_infoRow;          // code -> row of divisionInfo
    // The three texts of every row of divisionInfo, built once: every lookup of a code shares them.
    struct RowTexts
    {
        QString address;
        QString tell;
        QString zip;
    };
    QVector<RowTexts> m_texts;
    QHash<QByteArray, QByteArray> m_successor; // old code -> new code
    // Every six-digit code of either list -> the row rowOf finds for it (-1 when none); a six-digit code not
    // listed is found nowhere.
    QHash<int, int> m_sixDigitRow;
};
