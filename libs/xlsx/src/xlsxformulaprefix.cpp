// The prefixes a file puts before functions the first version of the format did not have: a suite reading
// "XLOOKUP(" without "_xlfn." takes it for an unknown name and shows #NAME?.
#include "xlsxformulatext.h"

#include <QSet>

namespace Xlsx {

namespace {

// Built on the first call and shared afterwards. The entries are in capitals and without prefix,
// so a name has to be put in that form before it is looked up. FILTER and SORT are absent because
// worksheetFunction handles them.
const QSet<QString> &prefixedFunctions()
{
    static const QSet<QString> names = {
        QStringLiteral("ACOT"), QStringLiteral("ACOTH"), QStringLiteral("AGGREGATE"), QStringLiteral("ARABIC"),
        QStringLiteral("ARRAYTOTEXT"), QStringLiteral("BASE"), QStringLiteral("BETA.DIST"), QStringLiteral("BETA.INV"),
        QStringLiteral("BINOM.DIST"), QStringLiteral("BINOM.DIST.RANGE"), QStringLiteral("BINOM.INV"),
        QStringLiteral("BITAND"), QStringLiteral("BITLSHIFT"), QStringLiteral("BITOR"), QStringLiteral("BITRSHIFT"),
        QStringLiteral("BITXOR"), QStringLiteral("BYCOL"), QStringLiteral("BYROW"), QStringLiteral("CEILING.MATH"),
        QStringLiteral("CEILING.PRECISE"), QStringLiteral("CHISQ.DIST"), QStringLiteral("CHISQ.DIST.RT"),
        QStringLiteral("CHISQ.INV"), QStringLiteral("CHISQ.INV.RT"), QStringLiteral("CHISQ.TEST"),
        QStringLiteral("CHOOSECOLS"), QStringLiteral("CHOOSEROWS"), QStringLiteral("COMBINA"), QStringLiteral("CONCAT"),
        QStringLiteral("CONFIDENCE.NORM"), QStringLiteral("CONFIDENCE.T"), QStringLiteral("COT"), QStringLiteral("COTH"),
        QStringLiteral("COVARIANCE.P"), QStringLiteral("COVARIANCE.S"), QStringLiteral("CSC"), QStringLiteral("CSCH"),
        QStringLiteral("DAYS"), QStringLiteral("DECIMAL"), QStringLiteral("DROP"), QStringLiteral("ENCODEURL"),
        QStringLiteral("ERF.PRECISE"), QStringLiteral("ERFC.PRECISE"), QStringLiteral("EXPAND"),
        QStringLiteral("EXPON.DIST"), QStringLiteral("F.DIST"), QStringLiteral("F.DIST.RT"), QStringLiteral("F.INV"),
        QStringLiteral("F.INV.RT"), QStringLiteral("F.TEST"), QStringLiteral("FILTERXML"), QStringLiteral("FLOOR.MATH"),
        QStringLiteral("FLOOR.PRECISE"), QStringLiteral("FORECAST.ETS"), QStringLiteral("FORECAST.ETS.CONFINT"),
        QStringLiteral("FORECAST.ETS.SEASONALITY"), QStringLiteral("FORECAST.ETS.STAT"),
        QStringLiteral("FORECAST.LINEAR"), QStringLiteral("FORMULATEXT"), QStringLiteral("GAMMA"),
        QStringLiteral("GAMMA.DIST"), QStringLiteral("GAMMA.INV"), QStringLiteral("GAMMALN.PRECISE"),
        QStringLiteral("GAUSS"), QStringLiteral("HSTACK"), QStringLiteral("HYPGEOM.DIST"), QStringLiteral("IFNA"),
        QStringLiteral("IFS"), QStringLiteral("IMCOSH"), QStringLiteral("IMCOT"), QStringLiteral("IMCSC"),
        QStringLiteral("IMCSCH"), QStringLiteral("IMSEC"), QStringLiteral("IMSECH"), QStringLiteral("IMSINH"),
        QStringLiteral("IMTAN"), QStringLiteral("ISFORMULA"), QStringLiteral("ISOMITTED"), QStringLiteral("ISOWEEKNUM"),
        QStringLiteral("LAMBDA"), QStringLiteral("LET"), QStringLiteral("LOGNORM.DIST"), QStringLiteral("LOGNORM.INV"),
        QStringLiteral("MAKEARRAY"), QStringLiteral("MAP"), QStringLiteral("MAXIFS"), QStringLiteral("MINIFS"),
        QStringLiteral("MODE.MULT"), QStringLiteral("MODE.SNGL"), QStringLiteral("MUNIT"),
        QStringLiteral("NEGBINOM.DIST"), QStringLiteral("NETWORKDAYS.INTL"), QStringLiteral("NORM.DIST"),
        QStringLiteral("NORM.INV"), QStringLiteral("NORM.S.DIST"), QStringLiteral("NORM.S.INV"),
        QStringLiteral("NUMBERVALUE"), QStringLiteral("PDURATION"), QStringLiteral("PERCENTILE.EXC"),
        QStringLiteral("PERCENTILE.INC"), QStringLiteral("PERCENTRANK.EXC"), QStringLiteral("PERCENTRANK.INC"),
        QStringLiteral("PERMUTATIONA"), QStringLiteral("PHI"), QStringLiteral("POISSON.DIST"),
        QStringLiteral("QUARTILE.EXC"), QStringLiteral("QUARTILE.INC"), QStringLiteral("RANDARRAY"),
        QStringLiteral("RANK.AVG"), QStringLiteral("RANK.EQ"), QStringLiteral("REDUCE"), QStringLiteral("RRI"),
        QStringLiteral("SCAN"), QStringLiteral("SEC"), QStringLiteral("SECH"), QStringLiteral("SEQUENCE"),
        QStringLiteral("SHEET"), QStringLiteral("SHEETS"), QStringLiteral("SKEW.P"), QStringLiteral("SORTBY"),
        QStringLiteral("STDEV.P"), QStringLiteral("STDEV.S"), QStringLiteral("SWITCH"), QStringLiteral("T.DIST"),
        QStringLiteral("T.DIST.2T"), QStringLiteral("T.DIST.RT"), QStringLiteral("T.INV"), QStringLiteral("T.INV.2T"),
        QStringLiteral("T.TEST"), QStringLiteral("TAKE"), QStringLiteral("TEXTAFTER"), QStringLiteral("TEXTBEFORE"),
        QStringLiteral("TEXTJOIN"), QStringLiteral("TEXTSPLIT"), QStringLiteral("TOCOL"), QStringLiteral("TOROW"),
        QStringLiteral("UNICHAR"), QStringLiteral("UNICODE"), QStringLiteral("UNIQUE"), QStringLiteral("VALUETOTEXT"),
        QStringLiteral("VAR.P"), QStringLiteral("VAR.S"), QStringLiteral("VSTACK"), QStringLiteral("WEBSERVICE"),
        QStringLiteral("WEIBULL.DIST"), QStringLiteral("WORKDAY.INTL"), QStringLiteral("WRAPCOLS"),
        QStringLiteral("WRAPROWS"), QStringLiteral("XLOOKUP"), QStringLiteral("XMATCH"), QStringLiteral("XOR"),
        QStringLiteral("Z.TEST")};
    return names;
}

// Worksheet functions of the newest versions, which take a second prefix.
bool worksheetFunction(const QString &name)
{
    return name == QLatin1String("FILTER") || name == QLatin1String("SORT");
}

// The dot and the underscore belong to names, so "BETA.DIST" and "_xlfn.IFS" are each read as one
// name. Without the dot, only "DIST" would stand before the bracket and no lookup would match.
bool nameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// Calls `name(start, end)` for each name followed by "(" outside texts and quoted sheet names, its prefixes
// included; what it returns replaces the name. Null: the formula has no function to change.
template <typename Change> QString changeFunctionNames(const QString &formula, Change change)
{
    // A call needs an opening bracket, so plain references and constants come back at once,
    // unscanned.
    if (!formula.contains(QLatin1Char('(')))
        return formula;
    QString out;
    // Everything before this position is already in `out`. It moves only when a name is replaced,
    // so unchanged stretches are copied in one go.
    int copied = 0;
    const int n = formula.size();
    for (int i = 0; i < n;) {
        const QChar c = formula.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { // a text or a quoted sheet name, doubled quotes inside
            for (++i; i < n; ++i) {
                if (formula.at(i) != c)
                    continue;
                // A doubled quote stands for one quote inside the text, so both are passed over
                // and the text goes on. In "a""IFS(b" the IFS( is still text and stays as it is. A
                // text left open runs to the end of the formula.
                if (i + 1 < n && formula.at(i + 1) == c)
                    ++i;
                else
                    break;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) { // a table's column or a workbook's number
            // Stops on the closing bracket, which the next round passes over as an ordinary
            // character. Column titles may hold words and brackets that look like calls, such as
            // [Days(net)], and must not be changed.
            while (i < n && formula.at(i) != QLatin1Char(']'))
                ++i;
            continue;
        }
        if (!nameCharacter(c)) {
            ++i;
            continue;
        }
        const int start = i;
        // Reads the longest run of name characters, so XOR inside BITXOR is not taken for a name
        // of its own. Cell references and numbers are read the same way and dropped when no "("
        // follows directly.
        while (i < n && nameCharacter(formula.at(i)))
            ++i;
        if (i < n && formula.at(i) == QLatin1Char('(')) {
            const QString name = formula.mid(start, i - start);
            const QString changed = change(name);
            if (changed != name) {
                // For "1+xor(A1)" the name starts at 2 and ends at 5: `out` becomes "1+" and
                // "_xlfn.xor", `copied` becomes 5, and the return adds "(A1)".
                out += formula.mid(copied, start - copied) + changed;
                copied = i;
            }
        }
    }
    // A replaced name ends at position 1 or later, so 0 can only mean that nothing changed, and
    // the formula itself is returned.
    return copied ? out + formula.mid(copied) : formula;
}

// Goes round until a pass removes nothing, so prefixes come off in either order and when repeated.
// "_xlfn._xlws.SORT" loses both in the first pass; "_xlws._xlfn.SORT" needs a second, because
// "_xlfn." is tried first.
QString withoutPrefixes(QString name)
{
    for (bool again = true; again;) {
        again = false;
        for (const QLatin1String prefix : {QLatin1String("_xlfn."), QLatin1String("_xlws.")}) {
            if (name.startsWith(prefix, Qt::CaseInsensitive)) {
                name = name.mid(prefix.size());
                again = true;
            }
        }
    }
    return name;
}

} // namespace

// Puts the prefixes in for writing. Running it on its own result changes nothing, because the
// names it altered now begin with an underscore.
QString formulaForFile(const QString &formula)
{
    return changeFunctionNames(formula, [](const QString &name) {
        // A leading underscore means the name has its prefix already, or one this code does not
        // handle; adding another would make it unknown.
        if (name.startsWith(QLatin1Char('_')))
            return name;
        // Capitals are for the lookup only. The prefix goes before the name as written, so "ifs("
        // becomes "_xlfn.ifs(".
        const QString upper = name.toUpper();
        if (worksheetFunction(upper))
            return QStringLiteral("_xlfn._xlws.") + name;
        return prefixedFunctions().contains(upper) ? QStringLiteral("_xlfn.") + name : name;
    });
}

// The way back from formulaForFile, for showing a formula to the user. Prefixes go from every
// function name, including ones prefixedFunctions does not list, so functions newer than the list
// are shown plainly too.
QString formulaForDisplay(const QString &formula)
{
    // Both prefixes begin with "_xl", so a formula without it has nothing to strip and is not
    // scanned.
    if (!formula.contains(QLatin1String("_xl"), Qt::CaseInsensitive))
        return formula;
    return changeFunctionNames(formula, [](const QString &name) { return withoutPrefixes(name); });
}

} // namespace Xlsx
