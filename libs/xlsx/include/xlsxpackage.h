#pragma once
// The zip side of an Office Open XML package: reading parts with bounded inflation and writing a package through a
// temporary file renamed over the target. The spreadsheet library reads and writes workbooks with it; the office
// engine reads and writes Word documents with it.
#include "xlsx_global.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QuaZip;
class QFile;

namespace Xlsx {

// A part as the zip stores it: its compressed bytes, method (0 stored, 8 deflated), checksum and inflated size.
// Carried from one package to another without inflating it.
struct StoredPart
{
    QByteArray data;
    int method = 0;
    quint32 crc = 0;
    qint64 size = 0;
};

// Reads parts of a zip package, bounding what inflating may cost: each part at most `ratio` times its compressed
// size (small parts excepted) and the whole package at most `totalLimit` bytes.
class XLSX_EXPORT PackageReader
{
public:
    PackageReader();
    ~PackageReader();
    bool open(const QString &path);
    // A package held elsewhere (in memory); the device must stay open while parts are read.
    bool open(QIODevice *device);
    QString errorString() const { return m_error; }
    // The part names, in the order the package stores them.
    QStringList partNames() const;
    // Part names are looked up as given first, then ignoring case (two names may differ only in case).
    bool contains(const QString &part) const;
    QString actualName(const QString &part) const; // empty when there is no such part
    bool read(const QString &part, QByteArray *out);
    // The part as stored, not inflated (its compressed size is bounded by the file's).
    bool readStored(const QString &part, StoredPart *out);
    // The most a part may inflate to: its declared size, within the limits; 0 when there is no such part.
    qint64 inflatedSizeBound(const QString &part) const;
    // What the package may still inflate; a reader that abandons a part and reads it again restores it first.
    qint64 inflateBudget() const { return m_budget; }
    void restoreInflateBudget(qint64 budget) { m_budget = budget; }
    // A sequential device over one part; it fails (read error) when the part breaks the limits or is damaged.
    std::unique_ptr<QIODevice> openPart(const QString &part);
    // The part inflated whole in one call when it is deflated and declares at most wholeLimit bytes within the
    // limits, as openPart() would give it. False, with nothing read and nothing said, for any other part and for a
    // damaged one: openPart() then streams it and tells what is wrong.
    bool readWhole(const QString &part, QByteArray *out);
    // A strict package is read as the transitional one it stands for: from then on the XML parts and relationships
    // read carry the transitional namespaces and relationship types, so everything written is transitional.
    void setStrict(bool strict) { m_strict = strict; }
    bool isStrict() const { return m_strict; }
    static bool isStrict(const QByteArray &packageRels);
    static QByteArray transitional(const QByteArray &xml);

    static constexpr qint64 totalLimit = qint64(1) << 30;
    static constexpr qint64 ratioLimit = 1000;
    static constexpr qint64 smallPart = 1 << 20;
    // Deflated parts that declare at most this many bytes may be inflated whole in one call (several times faster
    // than streaming them); larger ones stream and are never held whole.
    static constexpr qint64 wholeLimit = qint64(64) << 20;
    // What a reader takes whole unless told otherwise: a sheet held whole sits beside the cells read from it, so a
    // large one would raise the peak of every table loaded from a workbook by the size of its sheet's text.
    static constexpr qint64 defaultWholeLimit = qint64(4) << 20;
    // Lowers (or restores) that size for this reader, or for the readers made from then on: at 0 every part streams.
    void setWholeInflateLimit(qint64 bytes) { m_wholeLimit = bytes; }
    static void setDefaultWholeInflateLimit(qint64 bytes);

private:
    struct Entry {
        QString name;
        qint64 compressed = 0;
        qint64 inflated = 0;
        quint32 crc = 0;
        int method = 0;
    };
    const Entry *entry(const QString &part) const;
    bool listEntries();
    bool inflateWhole(const Entry &e, QByteArray *out);
    std::unique_ptr<QIODevice> openStreamed(const Entry &e, const QString &part);
    bool readAll(QIODevice *device, qint64 expected, QByteArray *out);
    static bool isXmlPart(const QString &name);
    std::unique_ptr<QuaZip> m_zip;
    QString m_path; // when opened by path: where inflateWhole reads deflated bytes from (m_file, opened at first use)
    std::unique_ptr<QFile> m_file;
    QHash<QString, Entry> m_entries; // name -> entry
    QStringList m_order; // part names as stored
    QHash<QString, QString> m_lowerNames; // lower-case name -> a name
    bool m_strict = false;
    qint64 m_budget = totalLimit;
    qint64 m_wholeLimit;
    QString m_error;
    friend class LimitedPartDevice;
};

// Writes a package to a temporary file beside the target and renames it over the target on commit(), or into a
// buffer in memory.
class XLSX_EXPORT PackageWriter
{
public:
    explicit PackageWriter(const QString &path);
    // The whole package lands in `buffer` on commit(); it is left empty when writing failed.
    explicit PackageWriter(QByteArray *buffer);
    ~PackageWriter();
    bool isOpen() const;
    // Starts a part; write its bytes to the returned device, then call endPart().
    QIODevice *beginPart(const QString &part, int level = 6);
    bool endPart();
    bool writePart(const QString &part, const QByteArray &bytes);
    // A part read with readStored, written as it was stored.
    bool writeStoredPart(const QString &part, const StoredPart &stored);
    // The same for a part whose stored bytes are `pieces` one after another (stored.data is not used): a large part
    // made of pieces is written without being copied into one block first.
    bool writeStoredPart(const QString &part, const StoredPart &stored, const QVector<QByteArray> &pieces);
    // Starts a part stored as `stored` tells (its method, checksum and size; stored.data is not used): write its
    // stored bytes to the returned device, then call endPart().
    QIODevice *beginStoredPart(const QString &part, const StoredPart &stored);
    bool commit();

private:
    bool commitUnflushed();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Xlsx
