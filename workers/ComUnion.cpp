/*
 * Folds the ranges into one by repeated "Union" calls, each after the first passing the union so
 * far and up to 29 new ranges: 65 ranges go in as 30, 29 and 6.
 */
#include "workers/ComUnion.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

std::unique_ptr<QAxObject> comUnion(QAxObject *application, const std::vector<QAxObject *> &ranges)
{
    constexpr int MostArguments = 30;
    std::unique_ptr<QAxObject> joined;
    for (size_t next = 0; next < ranges.size();) {
        QList<QVariant> arguments;
        if (joined)
            arguments.append(joined->asVariant());
        while (next < ranges.size() && arguments.size() < MostArguments)
            arguments.append(ranges[next++]->asVariant());
        // The last comma becomes the closing parenthesis: two arguments give
        // "Union(QVariant,QVariant)".
        QByteArray member = "Union(" + QByteArray("QVariant,").repeated(arguments.size());
        member.back() = ')';
        joined.reset(application ? application->querySubObject(member.constData(), arguments) : nullptr);
        if (!joined)
            return nullptr;
    }
    return joined;
}
