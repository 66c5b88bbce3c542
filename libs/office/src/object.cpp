/*
 * Holds what the objects share: the lookup of a member by name in an object's table, and the
 * sorting and conversion of QVariant arguments. objectOf and variantOf are a pair that carries
 * object pointers through QVariant in an ObjectHandle.
 */
#include "object.h"

#include <climits>

namespace Office {

Object::~Object() = default;

bool Object::acceptsSetterCalls() const
{
    return false;
}

const Member *findMember(const Member *table, int count, QLatin1String name)
{
    // The first letter is read below, so an empty name has to leave here.
    if (name.isEmpty())
        return nullptr;
    // Member names are ASCII: their first letters compare without the Unicode tables (every call looks one up).
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const char first = lower(name.at(0).toLatin1());
    for (int i = 0; i < count; ++i) {
        const char *entry = table[i].name;
        // Most names differ in their first letter or their length; check those before the full comparison.
        if (lower(entry[0]) != first)
            continue;
        if (name.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0)
            return &table[i];
    }
    return nullptr;
}

ObjectPtr objectOf(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<ObjectHandle>())
        return nullptr;
    return value.value<ObjectHandle>().object;
}

QVariant variantOf(const ObjectPtr &object)
{
    // A null object becomes an invalid QVariant, which objectOf turns back into null.
    return object ? QVariant::fromValue(ObjectHandle{object}) : QVariant();
}

bool isNumberArgument(const QVariant &value)
{
    // Bool is not listed, so true is no number here, nor does toInteger accept it.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool toInteger(const QVariant &value, int &number)
{
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
        const double d = value.toDouble();
        // Written as a negation so that NaN, which fails both comparisons, is refused too.
        if (!(d >= INT_MIN && d <= INT_MAX))
            return false;
        // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
        number = int(d);
        return true;
    }
    if (isNumberArgument(value)) {
        bool ok = false;
        // Going through 64 bits lets 3000000000 be refused instead of wrapped.
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < INT_MIN || n > INT_MAX)
            return false;
        number = int(n);
        return true;
    }
    if (value.userType() == QMetaType::QString) {
        bool ok = false;
        // Text must be a whole number: " 12 " gives 12, "2.5" fails. Unlike the failures above, a
        // failure here sets number to 0.
        number = value.toString().trimmed().toInt(&ok);
        return ok;
    }
    return false;
}

bool isTextArgument(const QVariant &value)
{
    return value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray;
}

} // namespace Office
