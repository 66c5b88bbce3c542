#pragma once
// The automation object of call mode. Workers drive the office suite through it exactly as they would through
// ActiveQt on Windows: setControl() starts an application by its ProgID, querySubObject() reaches the objects of
// its object model, dynamicCall(), property() and setProperty() call their members. On this platform every ProgID
// is answered by the built-in office engine (libs/office/src), which keeps workbooks in memory over the Xlsx
// library.
//
// Member texts are taken as the office suites take them: the name before "(" counts, ignoring case and blanks,
// and the parameter list only says how many arguments are passed ("Cells(int, int)" and
// "Cells(const int , const int )" are one member; "Activate" and "Activate()" too). A text without "(" passes
// the leading valid arguments.
//
// Failures are values, as with COM: a null sub-object, an invalid QVariant, a false write. A call the application
// refuses with a reason (a save it cannot make) also emits exception(), as ActiveQt reports a COM exception.
#include "office_global.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Office {
class Object;
class AxAccess;
}

class OFFICE_EXPORT QAxObject : public QObject
{
    Q_OBJECT

public:
    explicit QAxObject(QObject *parent = nullptr);
    explicit QAxObject(const QString &control, QObject *parent = nullptr);
    ~QAxObject() override;

    // Starts the application named by a ProgID ("Excel.Application", "ket.Application", "kwps.Application",
    // "Word.Application"); false when nothing answers it. A control already set is released first.
    bool setControl(const QString &control);
    QString control() const;
    void clear();
    bool isNull() const;

    // Calls a method, reads a property (no arguments) or writes it (one argument, no parameter list or a
    // "Set<Name>(Variant)" call where the suite takes that form). An object result comes back as asVariant().
    QVariant dynamicCall(const char *function, const QVariant &var1 = QVariant(), const QVariant &var2 = QVariant(),
                         const QVariant &var3 = QVariant(), const QVariant &var4 = QVariant(),
                         const QVariant &var5 = QVariant(), const QVariant &var6 = QVariant(),
                         const QVariant &var7 = QVariant(), const QVariant &var8 = QVariant());
    QVariant dynamicCall(const char *function, QList<QVariant> &vars);

    // The object a member gives, as a new QAxObject that is a Qt child of this one; null when there is none.
    QAxObject *querySubObject(const char *name, const QVariant &var1 = QVariant(), const QVariant &var2 = QVariant(),
                              const QVariant &var3 = QVariant(), const QVariant &var4 = QVariant(),
                              const QVariant &var5 = QVariant(), const QVariant &var6 = QVariant(),
                              const QVariant &var7 = QVariant(), const QVariant &var8 = QVariant());
    QAxObject *querySubObject(const char *name, QList<QVariant> &vars);

    // The automation properties. They stand in front of QObject's: call them through a QAxObject pointer.
    QVariant property(const char *name) const;
    bool setProperty(const char *name, const QVariant &value);

    // This object as an argument of another call (a sheet passed to "Move", a range to "Copy").
    QVariant asVariant() const;

    // A property made read-only here refuses setProperty() until it is made writable again.
    bool propertyWritable(const char *name) const;
    void setPropertyWritable(const char *name, bool writable);

signals:
    // A call failed with a reason: `source` is the control, `desc` the reason in the words the user reads.
    void exception(int code, const QString &source, const QString &desc, const QString &help);

private:
    friend class Office::AxAccess;
    QAxObject(const std::shared_ptr<Office::Object> &object, const QString &control, QObject *parent);
    QVariant invoke(const char *function, const QVariant *vars, int given, bool wantObject, QAxObject **sub);

    std::shared_ptr<Office::Object> m_object;
    QString m_control;
    QStringList m_readOnly;
};
