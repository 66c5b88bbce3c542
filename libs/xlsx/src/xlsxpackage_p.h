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

// A piece of a part deflated ahead of the part: raw deflate data that starts without reference to anything before it
// and ends on a byte boundary without ending the stream, with the checksum and size of the bytes it inflates to.
// writeSplicedPart puts it between other bytes of a part without inflating it.
struct DeflatedPiece {
    QVector<QByteArray> data; // one after another: a piece grows by blocks, never copied into a larger one
    quint32 crc = 0;
    qint64 size = 0;
};

// Deflates bytes onto the end of a piece as they come; a piece may be continued by another deflater later.
class PieceDeflater
{
public:
    explicit PieceDeflater(DeflatedPiece *piece, int level = 1);
    ~PieceDeflater(); // finishes
    bool add(const char *data, qint64 size);
    // Ends the piece on a byte boundary; false when deflating failed at any point (the piece is then unusable).
    bool finish();

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    DeflatedPiece *m_piece;
    bool m_ok = true;
};

// Writes a part made of `head`, the piece (deflated before) and `tail`; head and tail are deflated at `level`.
bool writeSplicedPart(PackageWriter &zip, const QString &part, const QByteArray &head, const DeflatedPiece &piece,
                      const QByteArray &tail, int level = 1);

} // namespace Xlsx
