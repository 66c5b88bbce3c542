#pragma once
#include "xlsxpackage.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QVector>
#include <memory>

namespace Xlsx {

// One relationship of a part. `target` is as written; `part` is the resolved part name ("xl/media/image1.png")
// for internal targets.
struct Relationship {
    QString id;
    QString type;
    QString target;
    bool external = false;
    QString part;
};
using Relationships = QVector<Relationship>;

namespace Rel {
// Relationship type URIs end with these names.
bool isType(const Relationship &rel, const char *name);
QString typeUri(const char *name);
QString package(const char *name); // package-level types (core properties)
// The rels part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relsPartOf(const QString &part);
// Resolves a target against the folder of `sourcePart` ("" for the package root).
QString resolve(const QString &sourcePart, const QString &target);
// The shortest target that reaches `part` from `sourcePart`.
QString relativeTarget(const QString &sourcePart, const QString &part);
bool parse(const QByteArray &xml, const QString &sourcePart, Relationships *out);
QByteArray write(const Relationships &rels);
QString unusedId(const Relationships &rels);
} // namespace Rel

struct ContentTypes {
    QMap<QString, QString> defaults; // extension (lower case) -> type
    QMap<QString, QString> overrides; // part name without leading "/" -> type
    bool parse(const QByteArray &xml);
    QByteArray write() const;
    QString typeOf(const QString &part) const;
};

} // namespace Xlsx
