#include "functions.h"

#include <QHash>

namespace Formula {

namespace {

class Registry
{
public:
    Registry()
    {
        for (const auto family : {logicFunctions, informationFunctions, lookupFunctions, aggregateFunctions,
                                  statisticsFunctions, mathFunctions, textFunctions, dateFunctions}) {
            for (const FunctionEntry &spec : family())
                m_specs.append(spec);
        }
        m_byName.reserve(m_specs.size());
        for (const FunctionEntry &spec : m_specs)
            m_byName.insert(QString::fromLatin1(spec.name), &spec);
    }

    const FunctionEntry *find(const QString &name) const
    {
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

const FunctionEntry *findFunction(const QString &name)
{
    static const Registry registry;
    return registry.find(name);
}

} // namespace Formula
