// The functions of newer suites whose results are arrays or split texts, over a small sheet held in memory, with
// the results their documentation gives: SEQUENCE, UNIQUE, SORT, SORTBY, FILTER, the stacking and reshaping
// functions, TEXTBEFORE, TEXTAFTER, TEXTSPLIT, VALUETOTEXT and ARRAYTOTEXT. And the list of every function the
// evaluator knows, by family.
#include "functiontesting.h"

#include <formulaevaluator.h>
#include <xlsxdocument.h>

#include <QtTest>

using namespace FunctionTesting;

namespace {

//    A         B     C
// 1  "b"       3     TRUE
// 2  "a"       1     FALSE
// 3  "B"       2     TRUE
// 4  "c"       (blank)
// 5  "a"       5     1
void fill(SheetContext &context)
{
    const QStringList rows = {R"("b" 3 TRUE)", R"("a" 1 FALSE)", R"("B" 2 TRUE)", R"("c" _ _)", R"("a" 5 1)"};
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList items = rows.at(r).split(QLatin1Char(' '));
        for (int c = 0; c < items.size(); ++c) {
            if (items.at(c) != QLatin1String("_"))
                context.cells.insert({r + 1, c + 1}, scalarFrom(items.at(c)));
        }
    }
}

} // namespace

class FunctionsArraysTest : public QObject
{
    Q_OBJECT

private slots:
    void functions_data();
    void functions();
    void throughTheEvaluator_data();
    void throughTheEvaluator();
    void everyFunctionListedOnce();
};

void FunctionsArraysTest::functions_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    const QVector<QPair<const char *, const char *>> cases = {
        // SEQUENCE
        {"SEQUENCE(3)", "{1;2;3}"},
        {"SEQUENCE(2,3,10,-2)", "{10,8,6;4,2,0}"},
        {"SEQUENCE(1,1,5)", "5"},
        {"SEQUENCE(0)", "#CALC!"},
        {"SEQUENCE(-1)", "#VALUE!"},
        {"SEQUENCE(\"x\")", "#VALUE!"},
        // UNIQUE: texts without regard to case, the first spelling kept; blanks as 0
        {"UNIQUE(A1:A5)", "{\"b\";\"a\";\"c\"}"},
        {"UNIQUE(A1:A5,FALSE,TRUE)", "\"c\""},
        {"UNIQUE({1,2,1,3},TRUE)", "{1,2,3}"},
        {"UNIQUE({1,1;2,2;1,1})", "{1,1;2,2}"},
        {"UNIQUE({1;1},FALSE,TRUE)", "#CALC!"},
        {"UNIQUE(B1:B5)", "{3;1;2;0;5}"},
        // SORT and SORTBY: numbers before texts before logical values; stable; blanks last
        {"SORT(B1:B5)", "{1;2;3;5;0}"},
        {"SORT(B1:B5,1,-1)", "{5;3;2;1;0}"},
        {"SORT({3,\"a\",TRUE,1})", "{3,\"a\",TRUE,1}"},
        {"SORT({3,\"a\",TRUE,1},1,1,TRUE)", "{1,3,\"a\",TRUE}"},
        {"SORT({2,\"x\";1,\"y\";2,\"a\"},{1,2},{1,-1})", "{1,\"y\";2,\"x\";2,\"a\"}"},
        {"SORT({2,\"x\";1,\"y\"},2,-1)", "{1,\"y\";2,\"x\"}"},
        {"SORT({1;2},3)", "#VALUE!"},
        {"SORT({1;2},1,0)", "#VALUE!"},
        {"SORTBY(A1:A3,B1:B3)", "{\"a\";\"B\";\"b\"}"},
        {"SORTBY(A1:A3,B1:B3,-1)", "{\"b\";\"B\";\"a\"}"},
        {"SORTBY({\"x\",\"y\",\"z\"},{3,1,2})", "{\"y\",\"z\",\"x\"}"},
        {"SORTBY(A1:A3,B1:B4)", "#VALUE!"},
        {"SORTBY(A1:A5,A1:A5,1,B1:B5,-1)", "{\"a\";\"a\";\"b\";\"B\";\"c\"}"},
        // FILTER
        {"FILTER(A1:B5,C1:C5)", "{\"b\",3;\"B\",2;\"a\",5}"},
        {"FILTER({1,2,3},{TRUE,FALSE,TRUE})", "{1,3}"},
        {"FILTER({1;2},{FALSE;FALSE})", "#CALC!"},
        {"FILTER({1;2},{FALSE;FALSE},\"none\")", "\"none\""},
        {"FILTER({1;2},{TRUE;#N/A})", "#N/A"},
        {"FILTER({1;2;3},{TRUE;FALSE})", "#VALUE!"},
        // stacking and reshaping
        {"VSTACK({1,2},{3})", "{1,2;3,#N/A}"},
        {"HSTACK({1;2},{3,4})", "{1,3,4;2,#N/A,#N/A}"},
        {"VSTACK(B4,7)", "{0;7}"},
        {"TAKE({1,2,3;4,5,6;7,8,9},2)", "{1,2,3;4,5,6}"},
        {"TAKE({1,2,3;4,5,6;7,8,9},-1,-2)", "{8,9}"},
        {"TAKE({1,2,3;4,5,6;7,8,9},,1)", "{1;4;7}"},
        {"TAKE({1,2,3},0)", "#CALC!"},
        {"DROP({1,2,3;4,5,6;7,8,9},2)", "{7,8,9}"},
        {"DROP({1,2,3;4,5,6;7,8,9},-1,1)", "{2,3;5,6}"},
        {"DROP({1,2},5)", "#CALC!"},
        {"CHOOSEROWS({1,2;3,4;5,6},3,-3)", "{5,6;1,2}"},
        {"CHOOSECOLS({1,2,3;4,5,6},{3,1})", "{3,1;6,4}"},
        {"CHOOSECOLS({1,2,3},0)", "#VALUE!"},
        {"CHOOSECOLS({1,2,3},4)", "#VALUE!"},
        {"TOCOL({1,2;3,4})", "{1;2;3;4}"},
        {"TOCOL({1,2;3,4},0,TRUE)", "{1;3;2;4}"},
        {"TOROW(B1:C4,1)", "{3,TRUE,1,FALSE,2,TRUE}"},
        {"TOROW({1,#N/A,3},2)", "{1,3}"},
        {"TOROW({1,2},4)", "#VALUE!"},
        {"WRAPROWS({1,2,3,4,5},2)", "{1,2;3,4;5,#N/A}"},
        {"WRAPCOLS({1,2,3},2,0)", "{1,3;2,0}"},
        {"WRAPROWS({1,2;3,4},2)", "#VALUE!"},
        {"WRAPROWS({1,2},0)", "#NUM!"},
        {"EXPAND({1,2},2,3)", "{1,2,#N/A;#N/A,#N/A,#N/A}"},
        {"EXPAND({1,2},2,,\"-\")", "{1,2;\"-\",\"-\"}"},
        {"EXPAND({1,2},1,1)", "#VALUE!"},
        {"MUNIT(2)", "{1,0;0,1}"},
        // TEXTBEFORE, TEXTAFTER, TEXTSPLIT
        {"TEXTBEFORE(\"Red riding hood's, red hood\",\"hood\")", "\"Red riding \""},
        {"TEXTBEFORE(\"Red riding hood's, red hood\",\"red\",2)", "#N/A"},
        {"TEXTBEFORE(\"Red riding hood's, red hood\",\"red\",2,1)", "\"Red riding hood's, \""},
        {"TEXTBEFORE(\"a-b-c\",\"-\",-1)", "\"a-b\""},
        {"TEXTBEFORE(\"abc\",\"x\",1,0,TRUE)", "\"abc\""},
        {"TEXTBEFORE(\"abc\",\"x\",1,0,FALSE,\"none\")", "\"none\""},
        {"TEXTBEFORE(\"abc\",\"\")", "\"\""},
        {"TEXTBEFORE(\"abc\",\"b\",0)", "#VALUE!"},
        {"TEXTBEFORE(\"abc\",\"b\",4)", "#VALUE!"},
        {"TEXTBEFORE(\"a,b;c\",{\";\",\",\"},2)", "\"a,b\""},
        {"TEXTAFTER(\"Red riding hood's, red hood\",\"hood\")", "\"'s, red hood\""},
        {"TEXTAFTER(\"a-b-c\",\"-\",-1)", "\"c\""},
        {"TEXTAFTER(\"a-b-c\",\"-\",-3,0,TRUE)", "\"a-b-c\""},
        {"TEXTAFTER(\"abc\",\"\")", "\"abc\""},
        {"TEXTAFTER(\"abc\",\"\",-1)", "\"\""},
        {"TEXTSPLIT(\"a,b,c\",\",\")", "{\"a\",\"b\",\"c\"}"},
        {"TEXTSPLIT(\"a,b;c\",\",\",\";\")", "{\"a\",\"b\";\"c\",#N/A}"},
        {"TEXTSPLIT(\"a,,b\",\",\",,TRUE)", "{\"a\",\"b\"}"},
        {"TEXTSPLIT(\"a,b;c\",\",\",\";\",FALSE,0,\"\")", "{\"a\",\"b\";\"c\",\"\"}"},
        {"TEXTSPLIT(\"aXbxc\",\"x\",,,1)", "{\"a\",\"b\",\"c\"}"},
        {"TEXTSPLIT(\"abc\",\"\")", "#VALUE!"},
        // VALUETOTEXT and ARRAYTOTEXT
        {"VALUETOTEXT(\"abc\")", "\"abc\""},
        {"VALUETOTEXT(\"abc\",1)", "\"\"abc\"\""},
        {"VALUETOTEXT(1.5,1)", "\"1.5\""},
        {"VALUETOTEXT(#N/A)", "\"#N/A\""},
        {"VALUETOTEXT(TRUE,2)", "#VALUE!"},
        {"ARRAYTOTEXT({1,\"a\";TRUE,2.5})", "\"1, a, TRUE, 2.5\""},
        {"ARRAYTOTEXT({1,\"a\";TRUE,2.5},1)", "\"{1,\"a\";TRUE,2.5}\""},
        {"ARRAYTOTEXT(A1:B2)", "\"b, 3, a, 1\""},
    };
    for (const auto &c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << QString::fromUtf8(c.second);
}

void FunctionsArraysTest::functions()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    SheetContext context;
    fill(context);
    QCOMPARE(FunctionTesting::call(context, call), expected);
}

void FunctionsArraysTest::throughTheEvaluator_data()
{
    // Data: A1:A5 "k1".."k5", B1:B5 10..50, C1:C5 =B1*2.. without stored results.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expected");
    const QVector<QPair<const char *, const char *>> cases = {
        {"=SUM(FILTER(B1:B5,B1:B5>20))", "120"},
        {"=ROWS(FILTER(A1:A5,C1:C5>=60))", "3"},
        {"=INDEX(SORT(C1:C5,1,-1),1)", "100"},
        {"=SUM(SEQUENCE(B1))", "55"},
        {"=_xlfn._xlws.SORT(B1:B5,1,-1)", "50"},
        {"=COUNTA(_xlfn.UNIQUE(_xlfn.VSTACK(A1:A3,A2:A4)))", "4"},
        {"=SUM(_xlfn.TAKE(C1:C5,-2))", "180"},
        {"=_xlfn.TEXTBEFORE(A3&\"-x\",\"-\")", "k3"},
        {"=INDEX(_xlfn.TEXTSPLIT(\"1,2,3\",\",\"),2)&\"\"", "2"},
        {"=SUM(--_xlfn.TEXTSPLIT(\"1,2,3\",\",\"))", "6"},
        // LET and LAMBDA as files write them (_xlpm. parameters), with the results their documentation describes
        {"=LET(x,5,SUM(x,1))", "6"},
        {"=_xlfn.LET(_xlpm.x,B2,_xlpm.y,_xlpm.x*3,_xlpm.y+1)", "61"},
        {"=_xlfn.LET(_xlpm.r,B1:B3,ROWS(_xlpm.r)*SUM(_xlpm.r))", "180"},
        {"=SUM(_xlfn.MAP(B1:B5,_xlfn.LAMBDA(_xlpm.v,IF(_xlpm.v>25,_xlpm.v,0))))", "120"},
        {"=SUM(_xlfn.MAP(B1:B3,C1:C3,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a*_xlpm.b)))", "2800"},
        {"=_xlfn.LET(_xlpm.k,2,_xlfn.MAP(B2:B3,_xlfn.LAMBDA(_xlpm.v,_xlpm.v*_xlpm.k)))", "40"},
        {"=_xlfn.REDUCE(0,C1:C5,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a+_xlpm.b^2))", "22000"},
        {"=_xlfn.REDUCE(,B1:B3,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a+_xlpm.b))", "60"},
        {"=INDEX(_xlfn.SCAN(\"\",A1:A3,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a&_xlpm.b)),3)", "k1k2k3"},
        {"=SUM(_xlfn.BYROW(B1:C5,_xlfn.LAMBDA(_xlpm.r,MAX(_xlpm.r))))", "300"},
        {"=INDEX(_xlfn.BYCOL(B1:C5,_xlfn.LAMBDA(_xlpm.c,SUM(_xlpm.c))),2)", "300"},
        {"=SUM(_xlfn.MAKEARRAY(3,3,_xlfn.LAMBDA(_xlpm.r,_xlpm.c,_xlpm.r*_xlpm.c)))", "36"},
        {"=_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,IF(_xlfn.ISOMITTED(_xlpm.b),-_xlpm.a,_xlpm.a+_xlpm.b)),"
         "_xlpm.f(1)+_xlpm.f(2,3))", "4"},
        {"=_xlfn.MAP(B1:B5,_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a))", "#VALUE!"}, // parameters and arrays differ
        {"=_xlfn.MAKEARRAY(0,2,_xlfn.LAMBDA(_xlpm.r,_xlpm.c,1))", "#VALUE!"},
        {"=_xlfn.MAP(B1:B2,_xlfn.LAMBDA(_xlpm.v,{1,2}))", "#CALC!"}, // an array where one value is wanted
        {"=_xlfn.LAMBDA(_xlpm.x,_xlpm.x+1)", "#CALC!"}, // written but never called
        // RANDARRAY: its shape, whole numbers within the bounds, bounds the wrong way round
        {"=ROWS(_xlfn.RANDARRAY(3,2))*10+COLUMNS(_xlfn.RANDARRAY(3,2))", "32"},
        {"=_xlfn.LET(_xlpm.r,_xlfn.RANDARRAY(50,1,5,7,TRUE),SUMPRODUCT((_xlpm.r>=5)*(_xlpm.r<=7)*(_xlpm.r=INT(_xlpm.r))))",
         "50"},
        {"=_xlfn.LET(_xlpm.r,_xlfn.RANDARRAY(50),SUMPRODUCT((_xlpm.r>=0)*(_xlpm.r<1)))", "50"},
        {"=_xlfn.RANDARRAY(2,2,3,1)", "#VALUE!"},
        {"=_xlfn.RANDARRAY(0)", "#CALC!"},
        // No request leaves for a workbook's formula: a failed request's result. No OLAP connection: #NAME?.
        {"=_xlfn.WEBSERVICE(\"http://127.0.0.1/rates\")", "#VALUE!"},
        {"=CUBEVALUE(\"Sales\",\"[Measures].[Profit]\")", "#NAME?"},
        // A LAMBDA called where it is written, inside an expression too; more values than parameters: #VALUE!.
        {"=_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2)(3)", "6"},
        {"=1+LAMBDA(x,y,x^2+y)(3,B1)", "20"},
        {"=LAMBDA(r,SUM(r))(B1:B3)", "60"},
        {"=LAMBDA(x,x)(1,2)", "#VALUE!"},
        // PHONETIC joins the texts typed into a range (no readings stored: the texts themselves); numbers and
        // results of formulas, texts among them (column D), are passed over.
        {"=PHONETIC(A1:D3)", "k1k2k3"},
        {"=PHONETIC(B1:D2)", ""},
        {"=PHONETIC((A1,A2))", "#N/A"},
        {"=PHONETIC(\"k1\")", "#N/A"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << QString::fromUtf8(c.second);
}

// The array functions inside formulas, reading cells whose formulas have no stored results.
void FunctionsArraysTest::throughTheEvaluator()
{
    QFETCH(QString, formula);
    QFETCH(QString, expected);
    Xlsx::Document document;
    document.addSheet(QStringLiteral("Data"));
    Xlsx::Worksheet *sheet = document.currentWorksheet();
    for (int row = 1; row <= 5; ++row) {
        sheet->write(row, 1, QStringLiteral("k%1").arg(row));
        sheet->write(row, 2, row * 10);
        sheet->writeFormula(row, 3, Xlsx::CellFormula(QStringLiteral("B%1*2").arg(row)), Xlsx::Format(), QVariant());
        sheet->writeFormula(row, 4, Xlsx::CellFormula(QStringLiteral("A%1&\"!\"").arg(row)), Xlsx::Format(), QVariant());
    }
    bool unknown = false;
    QCOMPARE(Formula::evaluateFormula(formula, sheet, 20, 5, 0, &unknown).toString(), expected);
    QVERIFY(!unknown);
}

// The list of what the evaluator computes, one line a function with its family (printed for the library's users);
// every name is found under itself and under the prefix newer files write, and no name is in two families.
void FunctionsArraysTest::everyFunctionListedOnce()
{
    QHash<QString, QString> familyOf;
    QStringList lines;
    for (const Formula::FunctionFamily &family : Formula::functionFamilies()) {
        for (const Formula::FunctionEntry &entry : family.table()) {
            const QString name = QString::fromLatin1(entry.name);
            QVERIFY2(!familyOf.contains(name), qPrintable(name + QLatin1String(" is in two families")));
            familyOf.insert(name, QString::fromLatin1(family.name));
            QCOMPARE(Formula::findFunction(name), Formula::findFunction(QLatin1String("_xlfn.") + name.toLower()));
            QVERIFY(Formula::findFunction(name));
            lines << QStringLiteral("%1\t%2").arg(name, QString::fromLatin1(family.name));
        }
    }
    lines.sort();
    qInfo("%d functions:\n%s", int(lines.size()), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(!Formula::findFunction(QStringLiteral("NOSUCHFUNCTION")));
}

QTEST_APPLESS_MAIN(FunctionsArraysTest)
#include "tst_functions_arrays.moc"
