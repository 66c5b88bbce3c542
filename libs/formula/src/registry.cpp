/*
 * Finds the table entry of a worksheet function from its name as a formula writes it. The family
 * tables are copied into one list, and a hash from name to entry is laid over that list when the
 * first look-up comes. Later look-ups only read both, so an entry handed out stays valid until the
 * program ends.
 */
#include "functions.h"

#include <QHash>

namespace Formula {

namespace {

class Registry
{
public:
    Registry()
    {
        for (const FunctionFamily &family : functionFamilies()) {
            for (const FunctionEntry &spec : family.table())
                m_specs.append(spec);
        }
        m_byName.reserve(m_specs.size());
        // The hash is filled once the list is complete, since a later append could move the
        // entries its pointers name. Of two entries with one name, the later family's wins.
        for (const FunctionEntry &spec : m_specs)
            m_byName.insert(QString::fromLatin1(spec.name), &spec);
    }

    const FunctionEntry *find(const QString &name) const
    {
        // Makes the look-up blind to case; a table name holding small letters would not be found.
        QString key = name.toUpper();
        // Functions newer than the file format are written with a prefix ("_xlfn.XLOOKUP", "_xlfn._xlws.SORT").
        for (;;) {
            if (key.startsWith(QLatin1String("_XLFN.")))
                key.remove(0, 6);
            else if (key.startsWith(QLatin1String("_XLWS.")))
                key.remove(0, 6);
            else
                break;
        }
        return m_byName.value(key, nullptr);
    }

private:
    QVector<FunctionEntry> m_specs; // never changed once built: the hash points into it
    QHash<QString, const FunctionEntry *> m_byName;
};

} // namespace

QVector<FunctionFamily> functionFamilies()
{
    return {
        {"logic", logicFunctions},
        {"information", informationFunctions},
        {"information and reference", sheetInfoFunctions},
        {"lookup", lookupFunctions},
        {"aggregates", aggregateFunctions},
        {"statistics", statisticsFunctions},
        {"math", mathFunctions},
        {"math", mathExtraFunctions},
        {"text", textFunctions},
        {"text", textExtraFunctions},
        {"dates", dateFunctions},
        {"database", databaseFunctions},
        {"financial", financialFunctions},
        {"statistical", distributionFunctions},
        {"statistical", forecastFunctions},
        {"engineering", engineeringFunctions},
        {"arrays", arrayFunctions},
    };
}

const FunctionEntry *findFunction(const QString &name)
{
    // Built by the first caller; C++ makes other threads wait until it is complete.
    static const Registry registry;
    return registry.find(name);
}

} // namespace Formula
