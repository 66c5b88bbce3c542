#pragma once
// One open Word document: its tables, saving and closing.
#include "wordobject.h"

namespace Office {

class Document : public WordObject
{
public:
    using WordObject::WordObject;
    const char *typeName() const override { return "Document"; }
    const Member *member(QLatin1String name) const override;

    // "Tables": the collection; "Tables(int)": the table of that number (from 1), null outside.
    Reply tables(const QVariantList &args);
    Reply save(const QVariantList &args);
    // -1 (or true) saves first, 0 (or false, or nothing) closes without saving.
    Reply close(const QVariantList &args);
    Reply fullName(const QVariantList &args);

private:
    bool saveNow();
};

// The collection of a document's top-level tables.
class Tables : public WordObject
{
public:
    using WordObject::WordObject;
    const char *typeName() const override { return "Tables"; }
    const Member *member(QLatin1String name) const override;

    Reply count(const QVariantList &args);
};

} // namespace Office
