#pragma once
#include "xlsxpackage.h"

#include <QByteArray>
#include <QFile>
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
// A large piece (a sheet of a million cells streamed) keeps only its latest blocks in memory: the earlier ones go to
// a temporary file as they fill, and are read back from it when the part is written.
struct DeflatedPiece {
    QVector<QByteArray> data; // held, after the spilled bytes: a piece grows by blocks, never copied into a larger one
    std::shared_ptr<QFile> spill; // the blocks before `data`, when any went out (a temporary file)
    qint64 spilled = 0; // bytes in `spill`
    bool lost = false; // a copy whose spilled bytes could not be read back: unusable
    quint32 crc = 0;
    qint64 size = 0;

    DeflatedPiece() = default;
    // A copy holds the whole piece in memory, so that each may go on growing on its own.
    DeflatedPiece(const DeflatedPiece &other);
    DeflatedPiece &operator=(const DeflatedPiece &other);
    DeflatedPiece(DeflatedPiece &&) = default;
    DeflatedPiece &operator=(DeflatedPiece &&) = default;

    // Writes the full blocks held beyond the first few out to the spill file; false (and everything kept in memory)
    // when the file cannot be made or written.
    bool spillFullBlocks();
    // The spilled bytes, read in order in blocks of up to `blockBytes`, each handed to `take`; false when reading
    // failed or `take` did.
    template <typename Take>
    bool readSpilled(Take take, qint64 blockBytes = 1 << 20) const
    {
        if (!spilled)
            return true;
        if (!spill || !spill->seek(0))
            return false;
        for (qint64 done = 0; done < spilled;) {
            const QByteArray block = spill->read(qMin(blockBytes, spilled - done));
            if (block.isEmpty() || !take(block))
                return false;
            done += block.size();
        }
        return true;
    }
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
