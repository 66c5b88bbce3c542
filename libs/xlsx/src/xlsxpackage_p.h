#pragma once
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QVector>
#include <memory>

class QuaZip;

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

// Reads parts of a zip package, bounding what inflating may cost: each part at most `ratio` times its compressed
// size (small parts excepted) and the whole package at most `totalLimit` bytes.
class PackageReader
{
public:
    PackageReader();
    ~PackageReader();
    bool open(const QString &path);
    QString errorString() const { return m_error; }
    QStringList partNames() const;
    // Part names are looked up as given first, then ignoring case (two names may differ only in case).
    bool contains(const QString &part) const;
    QString actualName(const QString &part) const; // empty when there is no such part
    bool read(const QString &part, QByteArray *out);
    // The most a part may inflate to: its declared size, within the limits; 0 when there is no such part.
    qint64 inflatedSizeBound(const QString &part) const;
    // What the package may still inflate; a reader that abandons a part and reads it again restores it first.
    qint64 inflateBudget() const { return m_budget; }
    void restoreInflateBudget(qint64 budget) { m_budget = budget; }
    // A sequential device over one part; it fails (read error) when the part breaks the limits or is damaged.
    std::unique_ptr<QIODevice> openPart(const QString &part);
    // A strict package is read as the transitional one it stands for: from then on the XML parts and relationships
    // read carry the transitional namespaces and relationship types, so everything written is transitional.
    void setStrict(bool strict) { m_strict = strict; }
    static bool isStrict(const QByteArray &packageRels);
    static QByteArray transitional(const QByteArray &xml);

    static constexpr qint64 totalLimit = qint64(1) << 30;
    static constexpr qint64 ratioLimit = 1000;
    static constexpr qint64 smallPart = 1 << 20;

private:
    struct Entry {
        QString name;
        qint64 compressed = 0;
        qint64 inflated = 0;
    };
    const Entry *entry(const QString &part) const;
    bool readAll(QIODevice *device, qint64 expected, QByteArray *out);
    static bool isXmlPart(const QString &name);
    std::unique_ptr<QuaZip> m_zip;
    QHash<QString, Entry> m_entries; // name -> entry
    QHash<QString, QString> m_lowerNames; // lower-case name -> a name
    bool m_strict = false;
    qint64 m_budget = totalLimit;
    QString m_error;
    friend class LimitedPartDevice;
};

// Writes a package to a temporary file beside the target and renames it over the target on commit().
class PackageWriter
{
public:
    explicit PackageWriter(const QString &path);
    ~PackageWriter();
    bool isOpen() const;
    // Starts a part; write its bytes to the returned device, then call endPart().
    QIODevice *beginPart(const QString &part, int level = 6);
    bool endPart();
    bool writePart(const QString &part, const QByteArray &bytes);
    bool commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Xlsx
