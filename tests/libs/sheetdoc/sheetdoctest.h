#pragma once
// Helpers for the SheetDoc tests: fixtures written by Python's openpyxl and xlwt, reading our output back with
// openpyxl, and collecting the error texts a document reports.
#include "SheetDoc.h"
#include "sheetdoc_xls.h"
#include "testsupport.h"

#include <QColor>
#include <QDebug>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

namespace SheetDocTest {

// Records every text a document reports through signExcelError.
class ErrorLog
{
public:
    explicit ErrorLog(SheetDoc *doc) : m_spy(doc, &SheetDoc::signExcelError) {}
    QStringList messages() const
    {
        QStringList texts;
        for (const QList<QVariant> &call : m_spy)
            texts.append(call.value(0).toString());
        return texts;
    }

private:
    QSignalSpy m_spy;
};

// Runs a Python script (sys.argv[1:] = args) that prints one JSON object; a failing script gives an empty object
// and a test failure message in `error`.
inline QJsonObject pythonJson(const QString &script, const QStringList &args, QString *error = nullptr)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(script, args);
    if (!result.ok()) {
        if (error)
            *error = result.errors;
        return {};
    }
    return QJsonDocument::fromJson(result.output.toUtf8()).object();
}

// Common head of the scripts that read our xlsx output back: opens sys.argv[1] with openpyxl.
inline QString openpyxlReader(const QString &body)
{
    return QStringLiteral("import sys, json, openpyxl\n"
                          "wb = openpyxl.load_workbook(sys.argv[1])\n"
                          "def rgb(c):\n"
                          "    return None if c is None or c.rgb is None or not isinstance(c.rgb, str) else c.rgb[-6:]\n")
        + body;
}

// A cell property read by role, compared by the role's own type (colours as colours, alignment flags as
// numbers).
inline bool sameRoleValue(const QVariant &actual, const QVariant &expected)
{
    switch (expected.userType()) {
    case QMetaType::QColor:
        return actual.value<QColor>() == expected.value<QColor>();
    case QMetaType::QFont:
        return actual.value<QFont>() == expected.value<QFont>();
    case QMetaType::UInt:
        return actual.toUInt() == expected.toUInt();
    default:
        return actual == expected;
    }
}

inline QString describe(const QVariant &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

// A test case whose fixtures a Python script writes into a temporary folder (the script gets it as sys.argv[1]).
class FixtureTestCase : public QObject
{
protected:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Empty on success, else the reason.
    QString makeFixtures(const char *script)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(script), {m_dir.path()});
        return result.ok() ? QString() : result.errors;
    }
};

// Gives an object carrier (an xls or an xlsx sheet's) the calls of a test case in turn: "target range rowShift
// columnShift", with "first:count" after it for rows inserted since the sheet was read, or "forget target". The
// calls copy into `to`; gives the kinds they named as not carried.
template <class Carrier>
QStringList carryBlocks(Carrier &carrier, const QStringList &blocks, Xlsx::Worksheet *to)
{
    QStringList skipped;
    for (const QString &block : blocks) {
        const QStringList parts = block.split(QLatin1Char(' '));
        if (parts.at(0) == QLatin1String("forget")) {
            carrier.forget(parts.at(1).toULongLong());
            continue;
        }
        QVector<SheetDocXls::Source::Shift> shifts;
        if (parts.size() > 4)
            shifts.append({true, parts.at(4).section(':', 0, 0).toInt(), parts.at(4).section(':', 1).toInt()});
        skipped << carrier.carry(shifts, Xlsx::CellRange(parts.at(1)), parts.at(2).toInt(), parts.at(3).toInt(), to,
                                 parts.at(0).toULongLong());
    }
    return skipped;
}

} // namespace SheetDocTest

#define SHEETDOC_COMPARE_ROLE(actual, expected)                                                                    \
    QVERIFY2(SheetDocTest::sameRoleValue(actual, expected),                                                         \
             qPrintable(QStringLiteral("%1 != %2").arg(SheetDocTest::describe(actual), SheetDocTest::describe(expected))))

// Fails the test when a check that every written xlsx gets fails, or openpyxl cannot read it.
#define SHEETDOC_READ_BACK(result, path, body)                                                                     \
    TABULON_VERIFY_LINT(path);                                                                                     \
    QString readBackError_;                                                                                        \
    const QJsonObject result = SheetDocTest::pythonJson(SheetDocTest::openpyxlReader(body), {path}, &readBackError_); \
    QVERIFY2(readBackError_.isEmpty(), qPrintable(readBackError_))
