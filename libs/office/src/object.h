#pragma once
// The base of every object of the built-in office engine, and the member tables through which QAxObject reaches
// them. Each object type lists its members once (name, read or call, write); QAxObject looks the name up ignoring
// case and calls the entry.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace Office {

class Object;
using ObjectPtr = std::shared_ptr<Object>;
struct Book;

// What a read, a call or a sub-object gives: a value, an object, or a failure.
struct Reply
{
    bool ok = false;
    QVariant value;
    ObjectPtr object;

    Reply() = default;
    Reply(const QVariant &value) : ok(true), value(value) {}
    Reply(ObjectPtr object) : ok(object != nullptr), object(std::move(object)) {}
    static Reply failed() { return Reply(); }
    // A failure that says why: the caller's object reports it as an exception, as COM does.
    static Reply failed(const QString &why)
    {
        Reply reply;
        reply.error = why;
        return reply;
    }
    QString error;
    // A method that succeeded answers true, so callers reading the result as a truth value see the success.
    static Reply done() { return Reply(QVariant(true)); }
};

// One member of an object type. `get` serves property reads, method calls and sub-objects (with the arguments
// given); `set` serves property writes. Either may be null.
struct Member
{
    const char *name;
    Reply (*get)(Object &self, const QVariantList &args);
    bool (*set)(Object &self, const QVariant &value);
};

class Object : public std::enable_shared_from_this<Object>
{
public:
    virtual ~Object();
    // The type name the trace shows ("Range", "Worksheet"...).
    virtual const char *typeName() const = 0;
    // The member of that name (ignoring case), or null.
    virtual const Member *member(QLatin1String name) const = 0;
    // Whether "Set<Name>(Variant)" writes a property here (the WPS form).
    virtual bool acceptsSetterCalls() const;
    // The workbook whose cells this object's calls can change; null for objects that change no cells.
    virtual std::shared_ptr<Book> owningBook() const { return nullptr; }
};

// Looks a name up in a type's table, ignoring case.
const Member *findMember(const Member *table, int count, QLatin1String name);

template<int N>
const Member *findMember(const Member (&table)[N], QLatin1String name)
{
    return findMember(table, N, name);
}

// How an object travels inside a QVariant (QAxObject::asVariant and arguments such as "Copy" destinations).
struct ObjectHandle
{
    ObjectPtr object;
};

// The object an argument carries, cast to the wanted type; null for anything else.
ObjectPtr objectOf(const QVariant &value);
template<typename T>
std::shared_ptr<T> objectAs(const QVariant &value)
{
    return std::dynamic_pointer_cast<T>(objectOf(value));
}
QVariant variantOf(const ObjectPtr &object);

// Argument helpers: a missing argument is an invalid QVariant.
inline const QVariant &argument(const QVariantList &args, int index)
{
    static const QVariant none;
    return index < args.size() ? args.at(index) : none;
}
// A whole number from an argument holding a number (or a text of digits); false otherwise.
bool toInteger(const QVariant &value, int &number);
bool isTextArgument(const QVariant &value);
// A value of a numeric type (integers of any width, signed or not, and floating point).
bool isNumberArgument(const QVariant &value);

// Defines the two adapters of a member table entry for a method of `Type`.
#define OFFICE_GET(Type, function)                                                                                 \
    [](::Office::Object &self, const QVariantList &args) -> ::Office::Reply {                                     \
        return static_cast<Type &>(self).function(args);                                                          \
    }
#define OFFICE_SET(Type, function)                                                                                 \
    [](::Office::Object &self, const QVariant &value) -> bool { return static_cast<Type &>(self).function(value); }

} // namespace Office

Q_DECLARE_METATYPE(Office::ObjectHandle)
