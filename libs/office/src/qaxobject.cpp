/*
 * Lets callers drive an office object by member name, the way Qt's ActiveX container does, without
 * going through COM. Calls and sub-object queries meet in invoke(), which parses the member text,
 * looks the name up in the object's member table and runs the entry's getter or setter; property()
 * and setProperty() do their own lookup in the same table. All of them work on one shared
 * m_object, which setControl() starts or a parent query hands over, and answer with an invalid or
 * false result while it is null. When the seam is active it records each access first and may then
 * make it fail. The free functions in the Office namespace reach through the wrapper to the
 * workbook or sheet behind it.
 */
#include "qaxobject.h"
#include "officecsv.h"
#include "officeextent.h"

#include "application.h"
#include "object.h"
#include "seam.h"
#include "session.h"
#include "worksheet.h"

#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDebug>
#include <QVector>

#include <utility>

namespace {

// A member text split into its name and the number of arguments its parameter list declares (-1 without a list).
// The name is a view into the text: the common path allocates nothing.
struct Signature
{
    QLatin1String name;
    int parameters = -1;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The view points into the caller's buffer and is valid only as long as that text is. Text that is
// all blanks gives an empty view, as the first loop stops at the end.
QLatin1String trimmedView(const char *begin, const char *end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return QLatin1String(begin, int(end - begin));
}

// "Cells(int, int)" gives the name "Cells" and 2 parameters, "Save()" and "Save(void)" give 0, and
// plain "Save" leaves -1. A missing closing bracket is tolerated: the count then runs to the end
// of the text. Null gives an empty name.
Signature parseSignature(const char *function)
{
    Signature signature;
    if (!function)
        return signature;
    const char *open = function;
    while (*open && *open != '(')
        ++open;
    signature.name = trimmedView(function, open);
    if (!*open)
        return signature;
    const char *close = open + 1;
    int commas = 0;
    while (*close && *close != ')')
        commas += *close++ == ',' ? 1 : 0;
    const QLatin1String list = trimmedView(open + 1, close);
    signature.parameters = list.isEmpty() || list == QLatin1String("void") ? 0 : commas + 1;
    return signature;
}

void warnUnknown(const Office::ObjectPtr &object, QLatin1String name)
{
    qWarning().noquote() << QStringLiteral("Office: %1 has no member \"%2\"")
                                .arg(object ? QString::fromLatin1(object->typeName()) : QStringLiteral("(no control)"),
                                     name);
}

} // namespace

QAxObject::QAxObject(QObject *parent)
    : QObject(parent)
{
}

// The result of setControl() is dropped here, so isNull() is how a caller learns that the start
// failed.
QAxObject::QAxObject(const QString &control, QObject *parent)
    : QObject(parent)
{
    setControl(control);
}

QAxObject::QAxObject(const std::shared_ptr<Office::Object> &object, const QString &control, QObject *parent)
    : QObject(parent), m_object(object), m_control(control)
{
}

QAxObject::~QAxObject() = default;

// The old object is released before anything else, so a failed start leaves the wrapper null with
// an empty control name instead of still holding the previous object.
bool QAxObject::setControl(const QString &control)
{
    clear();
    if (Office::Seam::active()) {
        Office::Seam::record(Office::Seam::Use::Call, "QAxObject", QStringLiteral("setControl"), {control});
        if (!Office::Seam::available(control) || Office::Seam::failing(control.trimmed()))
            return false;
    }
    m_object = Office::Application::start(control);
    if (!m_object)
        return false;
    m_control = control.trimmed();
    return true;
}

QString QAxObject::control() const
{
    return m_control;
}

void QAxObject::clear()
{
    m_object.reset();
    m_control.clear();
}

namespace Office {

// Hands the functions of this namespace the wrapper's m_object. It is returned by reference; they
// copy the pointer, which keeps the object alive while they use it.
class AxAccess
{
public:
    static const std::shared_ptr<Object> &object(const QAxObject &axObject) { return axObject.m_object; }
};

// Both outputs are optional and are written only when the answer is true. An object that reports
// no owning book, as PageSetup does, answers false.
bool csvReadInOtherCodec(const QAxObject *workbook, QString *configured, QString *used)
{
    const std::shared_ptr<Object> object = workbook ? AxAccess::object(*workbook) : nullptr;
    const std::shared_ptr<Book> book = object ? object->owningBook() : nullptr;
    if (!book || book->kind != Book::Kind::Csv || !book->csvFellBack)
        return false;
    if (configured)
        *configured = book->csvConfiguredCodec;
    if (used)
        *used = QString::fromLatin1(book->csvCodec);
    return true;
}

// Taking the notes empties the book's list, so a second call returns nothing until new notes are
// added.
QStringList takeSaveNotes(const QAxObject *workbook)
{
    const std::shared_ptr<Object> object = workbook ? AxAccess::object(*workbook) : nullptr;
    const std::shared_ptr<Book> book = object ? object->owningBook() : nullptr;
    return book ? std::exchange(book->saveNotes, {}) : QStringList();
}

// Answers false, leaving both outputs untouched, when the object is no worksheet, has no position
// in its book, or the sheet there holds no cells. Both pointers must be non-null.
bool valueExtent(const QAxObject *worksheet, int *rows, int *columns)
{
    const std::shared_ptr<Object> object = worksheet ? AxAccess::object(*worksheet) : nullptr;
    const auto *sheet = dynamic_cast<const Worksheet *>(object.get());
    const int at = sheet ? sheet->position() : -1;
    const auto *cells = at < 0 ? nullptr
                               : dynamic_cast<const Xlsx::Worksheet *>(sheet->book()->document->workbook()->sheet(at));
    if (!cells)
        return false;
    *rows = cells->lastValidRow();
    *columns = cells->lastValidCol();
    return true;
}

} // namespace Office

bool QAxObject::isNull() const
{
    return !m_object;
}

QVariant QAxObject::invoke(const char *function, const QVariant *vars, int given, bool wantObject, QAxObject **sub)
{
    const Signature signature = parseSignature(function);
    int count = signature.parameters;
    if (count < 0) {
        // Without a parameter list the leading valid arguments are passed.
        count = 0;
        // Counting stops at the first invalid value, so (1, invalid, 3) passes just the 1. With a
        // parameter list, invalid values inside the declared count are passed on and keep their
        // positions.
        while (count < given && vars[count].isValid())
            ++count;
    }
    // A list may hold fewer values than the text declares: three parameters with two values pass
    // two.
    count = std::min(count, given);
    QVariantList args;
    args.reserve(count);
    for (int i = 0; i < count; ++i)
        args.append(vars[i]);

    if (!m_object) {
        warnUnknown(m_object, signature.name);
        return QVariant();
    }
    if (Office::Seam::active()) {
        const QString name(signature.name);
        // Recorded before the lookup, so calls to unknown members are recorded as well.
        Office::Seam::record(Office::Seam::Use::Call, m_object->typeName(), name, args);
        if (Office::Seam::failing(name))
            return QVariant();
    }

    const Office::Member *member = m_object->member(signature.name);
    // A write through a call answers nothing when it is done and false when it is refused; it never raises.
    const auto write = [&](const Office::Member *property) {
        return property->set(*m_object, args.first()) ? QVariant() : QVariant(false);
    };
    // One argument to a settable member means a write: on a Range, "Value" with 5 stores 5, while
    // "Item" with 3 has no setter and goes on to the getter. A sub-object query skips this and
    // reads.
    if (member && member->set && args.size() == 1 && !wantObject)
        return write(member);
    if (member && member->get) {
        const Office::Reply reply = member->get(*m_object, args);
        // A failure without an error text raises no signal; the caller just gets the reply's
        // value.
        if (!reply.ok && !reply.error.isEmpty())
            emit exception(0, m_control, reply.error, QString());
        if (wantObject) {
            // The new wrapper is a child of this one, so it lives until this one is destroyed
            // unless the caller deletes it sooner. Without an object in the reply, *sub stays as
            // the caller set it.
            if (reply.object)
                *sub = new QAxObject(reply.object, m_control, this);
            return QVariant();
        }
        return reply.object ? Office::variantOf(reply.object) : reply.value;
    }
    // The WPS form of a property write: "Set<Name>(value)".
    if (!wantObject && args.size() == 1 && m_object->acceptsSetterCalls()
        && signature.name.startsWith(QLatin1String("Set"), Qt::CaseInsensitive)) {
        // Dropping the three letters of "Set" turns "SetZoom" into "Zoom". This is tried after the
        // full name, so a readable member whose own name begins with "Set" wins.
        const Office::Member *property = m_object->member(signature.name.mid(3));
        if (property && property->set)
            return write(property);
    }
    warnUnknown(m_object, signature.name);
    return QVariant();
}

QVariant QAxObject::dynamicCall(const char *function, const QVariant &var1, const QVariant &var2,
                                const QVariant &var3, const QVariant &var4, const QVariant &var5,
                                const QVariant &var6, const QVariant &var7, const QVariant &var8)
{
    const QVariant vars[] = {var1, var2, var3, var4, var5, var6, var7, var8};
    return invoke(function, vars, 8, false, nullptr);
}

QVariant QAxObject::dynamicCall(const char *function, QList<QVariant> &vars)
{
    // invoke() walks a plain array, which the vector provides. The caller's list is not changed.
    const QVector<QVariant> values = vars.toVector();
    return invoke(function, values.constData(), values.size(), false, nullptr);
}

// Returns null when the member is unknown, fails or yields something other than an object, so the
// result needs checking before use.
QAxObject *QAxObject::querySubObject(const char *name, const QVariant &var1, const QVariant &var2,
                                     const QVariant &var3, const QVariant &var4, const QVariant &var5,
                                     const QVariant &var6, const QVariant &var7, const QVariant &var8)
{
    const QVariant vars[] = {var1, var2, var3, var4, var5, var6, var7, var8};
    QAxObject *sub = nullptr;
    invoke(name, vars, 8, true, &sub);
    return sub;
}

QAxObject *QAxObject::querySubObject(const char *name, QList<QVariant> &vars)
{
    const QVector<QVariant> values = vars.toVector();
    QAxObject *sub = nullptr;
    invoke(name, values.constData(), values.size(), true, &sub);
    return sub;
}

// Hides QObject::property(), which is not virtual: a call through a QObject pointer reaches Qt's
// own version. The whole trimmed text is the member name; no parameter list is split off.
QVariant QAxObject::property(const char *name) const
{
    const QLatin1String member = trimmedView(name, name + qstrlen(name));
    if (!m_object) {
        warnUnknown(m_object, member);
        return QVariant();
    }
    if (Office::Seam::active()) {
        Office::Seam::record(Office::Seam::Use::Read, m_object->typeName(), QString(member), {});
        if (Office::Seam::failing(QString(member)))
            return QVariant();
    }
    const Office::Member *entry = m_object->member(member);
    if (!entry || !entry->get) {
        warnUnknown(m_object, member);
        return QVariant();
    }
    const Office::Reply reply = entry->get(*m_object, {});
    return reply.object ? Office::variantOf(reply.object) : reply.value;
}

bool QAxObject::setProperty(const char *name, const QVariant &value)
{
    const QLatin1String member = trimmedView(name, name + qstrlen(name));
    if (!m_object) {
        warnUnknown(m_object, member);
        return false;
    }
    if (Office::Seam::active()) {
        Office::Seam::record(Office::Seam::Use::Write, m_object->typeName(), QString(member), {value});
        if (Office::Seam::failing(QString(member)))
            return false;
    }
    // Comes after the recording, so a write to a read-only name is still recorded; it is then
    // refused without a warning. The emptiness test spares the name conversion when nothing is
    // marked.
    if (!m_readOnly.isEmpty() && !propertyWritable(name))
        return false;
    const Office::Member *entry = m_object->member(member);
    if (!entry || !entry->set) {
        warnUnknown(m_object, member);
        return false;
    }
    return entry->set(*m_object, value);
}

// The same form in which invoke() and property() return an object.
QVariant QAxObject::asVariant() const
{
    return Office::variantOf(m_object);
}

// Knows only the names marked through setPropertyWritable(); a member without a setter still
// counts as writable here and is refused later, in setProperty().
bool QAxObject::propertyWritable(const char *name) const
{
    return !m_readOnly.contains(QString::fromLatin1(name).trimmed(), Qt::CaseInsensitive);
}

void QAxObject::setPropertyWritable(const char *name, bool writable)
{
    const QString member = QString::fromLatin1(name).trimmed();
    // Removing the name first means that marking it twice leaves one entry.
    m_readOnly.removeAll(member);
    if (!writable)
        m_readOnly.append(member);
}
