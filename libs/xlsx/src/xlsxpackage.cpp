/*
 * Reads and writes the zip package behind a workbook: its part names, the relationships between
 * parts, their content types and their bytes. A PackageReader opens a package, lists its entries,
 * and then inflates a part either in one call into memory or through LimitedPartDevice, both
 * drawing on one shared budget of inflated bytes. A PackageWriter takes parts one at a time, each
 * begun, written and ended, until commit() puts the package in place; one failed step blocks all
 * later ones. Rows deflated ahead of time by PieceDeflater gather in a DeflatedPiece, which
 * writeSplicedPart() places between a deflated head and tail without compressing it again.
 */
#include "xlsxdurablesaves.h"
#include "xlsxpackage_p.h"
#include "xlsxxml_p.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QRandomGenerator>
#include <QUrl>
#include <atomic>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <quazip/unzip.h>
#include <libdeflate.h>
#include <zlib.h>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Xlsx {

namespace {
const QString officeRelBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString packageRelBase = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/");
const QString relsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString typesNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");

// Gives the part name up to its last slash, so "xl/workbook.xml" yields "xl", and a part at the
// package root yields an empty string. Callers test for that empty case before joining with a
// slash.
QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// Gives the form in which this code keys parts: no leading slash, no empty pieces and no dot
// segments. "/xl//worksheets/../styles.xml" becomes "xl/styles.xml".
QString normalised(const QString &path)
{
    QStringList out;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            // A ".." with nothing left to remove is dropped, so "../../a.xml" becomes "a.xml" and
            // a target can't climb above the package root.
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(piece);
    }
    return out.join(QLatin1Char('/'));
}
} // namespace

// Matches just the last path segment of the type, so the same short name fits both the
// transitional and the strict base address. The slash put before the name keeps "sheet" from
// matching a type that ends in "worksheet".
bool Rel::isType(const Relationship &rel, const char *name)
{
    const QString suffix = QLatin1Char('/') + QLatin1String(name);
    return rel.type.endsWith(suffix);
}

QString Rel::typeUri(const char *name)
{
    return officeRelBase + QLatin1String(name);
}

QString Rel::package(const char *name)
{
    return packageRelBase + QLatin1String(name);
}

// The relationships of "xl/workbook.xml" lie in "xl/_rels/workbook.xml.rels". An empty part name
// stands for the package itself and gives "_rels/.rels".
QString Rel::relsPartOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file
        + QStringLiteral(".rels");
}

// Turns a target as written in a relationship into a part name. From "xl/worksheets/sheet1.xml"
// the target "../media/image1.png" is joined to "xl/worksheets" and comes out as
// "xl/media/image1.png".
QString Rel::resolve(const QString &sourcePart, const QString &target)
{
    // Decoding comes before the path is split, so an escaped character counts as the character
    // itself when slashes and dots are looked at.
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    // A leading slash makes the target relative to the package root, so the source part's folder
    // plays no role.
    if (t.startsWith(QLatin1Char('/')))
        return normalised(t);
    const QString folder = folderOf(sourcePart);
    return normalised(folder.isEmpty() ? t : folder + QLatin1Char('/') + t);
}

// The counterpart of resolve(): from "xl/workbook.xml" the part "xl/worksheets/sheet1.xml" becomes
// "worksheets/sheet1.xml". A part outside the source's folder gets an absolute target with a
// leading slash instead of a chain of "..".
QString Rel::relativeTarget(const QString &sourcePart, const QString &part)
{
    const QString folder = folderOf(sourcePart);
    if (folder.isEmpty())
        return part;
    // The slash is part of the comparison, so the folder "xl" isn't taken for the start of a name
    // like "xlother/a.xml".
    if (part.startsWith(folder + QLatin1Char('/')))
        return part.mid(folder.size() + 1);
    return QLatin1Char('/') + part;
}

// Appends to whatever `out` already holds. When the XML breaks off in the middle, the
// relationships read up to there stay in `out` and the result is false, so check the result before
// using the list.
bool Rel::parse(const QByteArray &xml, const QString &sourcePart, Relationships *out)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (Xml::refuseDtd(reader))
            break;
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = reader.attributes();
            Relationship rel;
            rel.id = a.value(QLatin1String("Id")).toString();
            rel.type = a.value(QLatin1String("Type")).toString();
            rel.target = a.value(QLatin1String("Target")).toString();
            rel.external = a.value(QLatin1String("TargetMode")) == QLatin1String("External");
            // An external target is an address outside the package, so it is left without a part
            // name and stays as written in `target`.
            if (!rel.external)
                rel.part = resolve(sourcePart, rel.target);
            out->append(rel);
        }
    }
    return !reader.hasError();
}

QByteArray Rel::write(const Relationships &rels)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    XmlOut out(&buffer);
    out.start(QStringLiteral("Relationships"));
    out.attribute(QStringLiteral("xmlns"), relsNamespace);
    for (const Relationship &rel : rels) {
        out.start(QStringLiteral("Relationship"));
        out.attribute(QStringLiteral("Id"), rel.id);
        out.attribute(QStringLiteral("Type"), rel.type);
        out.attribute(QStringLiteral("Target"), rel.target);
        if (rel.external)
            out.attribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
        out.end();
    }
    out.end();
    out.finish();
    return bytes;
}

// Returns the lowest free number: with "rId1" and "rId3" taken it gives "rId2". The loop needs no
// upper bound, because a finite list leaves some number unused. Nothing is reserved, so add the
// relationship before asking for the next id.
QString Rel::unusedId(const Relationships &rels)
{
    QSet<QString> used;
    for (const Relationship &rel : rels)
        used.insert(rel.id);
    for (int i = 1;; ++i) {
        const QString id = QStringLiteral("rId%1").arg(i);
        if (!used.contains(id))
            return id;
    }
}

// Extensions are stored in lower case and part names without their leading slash, which is the
// form typeOf() looks them up in; write() puts the slash back. Another element that names the same
// extension or part replaces the earlier one.
bool ContentTypes::parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (Xml::refuseDtd(reader))
            break;
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("Default"))
            defaults.insert(a.value(QLatin1String("Extension")).toString().toLower(),
                            a.value(QLatin1String("ContentType")).toString());
        else if (reader.name() == QLatin1String("Override"))
            overrides.insert(normalised(a.value(QLatin1String("PartName")).toString()),
                             a.value(QLatin1String("ContentType")).toString());
    }
    return !reader.hasError();
}

QByteArray ContentTypes::write() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    XmlOut out(&buffer);
    out.start(QStringLiteral("Types"));
    out.attribute(QStringLiteral("xmlns"), typesNamespace);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        out.start(QStringLiteral("Default"));
        out.attribute(QStringLiteral("Extension"), it.key());
        out.attribute(QStringLiteral("ContentType"), it.value());
        out.end();
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        out.start(QStringLiteral("Override"));
        out.attribute(QStringLiteral("PartName"), QLatin1Char('/') + it.key());
        out.attribute(QStringLiteral("ContentType"), it.value());
        out.end();
    }
    out.end();
    out.finish();
    return bytes;
}

// An override for the exact part name wins over the default for its extension. Without one,
// "xl/media/photo.PNG" is looked up as "png". A name without a dot, or with an unknown extension,
// gives an empty string.
QString ContentTypes::typeOf(const QString &part) const
{
    const auto it = overrides.find(part);
    if (it != overrides.end())
        return it.value();
    const int dot = part.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : defaults.value(part.mid(dot + 1).toLower());
}

// Streams one zip entry, failing once it inflates beyond its allowance.
class LimitedPartDevice : public QIODevice
{
public:
    LimitedPartDevice(PackageReader *reader, QuaZip *zip, qint64 limit) : m_reader(reader), m_file(zip), m_limit(limit)
    {
    }
    // The zip entry has to open before the QIODevice base does, since a device that claims to be
    // open would be read from at once.
    bool openPart() { return m_file.open(QIODevice::ReadOnly) && QIODevice::open(QIODevice::ReadOnly); }
    ~LimitedPartDevice() override
    {
        if (m_file.isOpen())
            m_file.close();
    }
    bool isSequential() const override { return true; }

protected:
    // Each read is charged to two counters: m_done for this part and the reader's m_budget for all
    // parts together. The check follows the read, so a part may overrun by at most one read before
    // it fails.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_file.isOpen())
            return 0; // finished and checked
        const qint64 n = m_file.read(data, maxSize);
        if (n < 0)
            return fail(QStringLiteral("damaged zip entry"));
        m_done += n;
        m_reader->m_budget -= n;
        if (m_done > m_limit || m_reader->m_budget < 0)
            return fail(QStringLiteral("zip entry inflates beyond its limit"));
        // The entry is closed as soon as its end is reached, because the zip library compares the
        // checksum on closing. Left to the destructor, a wrong checksum would go unnoticed by the
        // caller. Further reads then find the file closed and return 0.
        if (n == 0 && m_file.isOpen() && m_file.atEnd()) {
            m_file.close();
            if (m_file.getZipError() != UNZ_OK)
                return fail(QStringLiteral("damaged zip entry"));
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(const QString &why)
    {
        // The first reason is kept, as later failures are often just its consequences.
        if (m_reader->m_error.isEmpty())
            m_reader->m_error = why;
        return -1;
    }
    // Not owned. The reader and its zip must outlive this device, since each read goes through
    // both.
    PackageReader *m_reader;
    QuaZipFile m_file;
    qint64 m_limit;
    qint64 m_done = 0;
};

namespace {

// Zip fields are little-endian and may lie at odd offsets, so they are put together byte by byte.
// The bytes 0x34 0x12 give 0x1234. The caller makes sure that the bytes exist.
quint16 u16At(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

quint32 u32At(const QByteArray &bytes, qint64 at)
{
    return quint32(u16At(bytes, at)) | quint32(u16At(bytes, at + 2)) << 16;
}

quint64 u64At(const QByteArray &bytes, qint64 at)
{
    return quint64(u32At(bytes, at)) | quint64(u32At(bytes, at + 4)) << 32;
}

// False for a short read as well, so after true the buffer holds exactly `count` bytes. The device
// is left wherever the read ended.
bool readAt(QIODevice *device, qint64 at, qint64 count, QByteArray *out)
{
    if (at < 0 || count < 0 || !device->seek(at))
        return false;
    *out = device->read(count);
    return out->size() == count;
}

// Whether every record of the package's central directory lies inside the file, with the entry it points at,
// before the zip library is asked for them: a damaged record (a name or an extra field running past the end)
// costs the library a read call per byte it declares. Packages whose directory end is not found are left to
// the library, which refuses them as it does.
bool centralDirectoryFits(QIODevice *device)
{
    const qint64 size = device->size();
    constexpr qint64 endRecord = 22;
    if (device->isSequential() || size < endRecord)
        return true;
    // The end record is 22 bytes and may be followed by a comment whose length is a 16-bit field,
    // so its signature must lie within the last 22 + 65535 bytes of the file.
    const qint64 tailSize = qMin(size, endRecord + 0xFFFF);
    QByteArray tail;
    if (!readAt(device, size - tailSize, tailSize, &tail))
        return true;
    qint64 end = -1;
    // Searched from the back, so the last signature in the file is the one taken. The search
    // begins 22 bytes before the end, which leaves a whole record readable at each position tried.
    for (qint64 i = tailSize - endRecord; i >= 0 && end < 0; --i) {
        if (u32At(tail, i) == 0x06054b50)
            end = i;
    }
    if (end < 0)
        return true;
    quint64 entries = u16At(tail, end + 10);
    quint64 directorySize = u32At(tail, end + 12);
    quint64 directoryOffset = u32At(tail, end + 16);
    qint64 directoryEnd = size - tailSize + end;
    // Fields filled with ones mean that the real value didn't fit and is in the zip64 record, so a
    // single such field is enough to take all three values from there.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        // Zip64: the locator before the end record names the zip64 end record.
        QByteArray locator;
        QByteArray record;
        if (directoryEnd < 20 || !readAt(device, directoryEnd - 20, 20, &locator) || u32At(locator, 0) != 0x07064b50)
            return true;
        const quint64 at = u64At(locator, 8);
        if (at > quint64(size) - 56 || !readAt(device, qint64(at), 56, &record) || u32At(record, 0) != 0x06064b50)
            return false;
        entries = u64At(record, 32);
        directorySize = u64At(record, 40);
        directoryOffset = u64At(record, 48);
        directoryEnd = qint64(at);
    }
    // Bytes before the package (a self-extracting stub) move every offset it stores.
    if (directorySize > quint64(directoryEnd) || directoryOffset > quint64(directoryEnd) - directorySize
        || entries > directorySize / 46)
        return false;
    const qint64 start = directoryEnd - qint64(directorySize);
    // With the directory ending at 1500, a size of 300 and a stored offset of 1000, it starts at
    // 1200, so 200 bytes lie before the package. An entry whose stored offset is 0 then begins at
    // 200.
    const qint64 before = start - qint64(directoryOffset);
    QByteArray directory;
    if (!readAt(device, start, size - start, &directory))
        return false;
    qint64 at = 0;
    for (quint64 k = 0; k < entries; ++k) {
        if (at + 46 > directory.size() || u32At(directory, at) != 0x02014b50)
            return false;
        // The fixed 46 bytes plus the name, the extra field and the comment, whose lengths stand
        // in the record itself. This sum is also the step to the next record.
        const qint64 length = 46 + qint64(u16At(directory, at + 28)) + u16At(directory, at + 30) + u16At(directory, at + 32);
        if (at + length > directory.size())
            return false;
        const quint32 compressed = u32At(directory, at + 20);
        const quint32 local = u32At(directory, at + 42);
        // An offset of all ones means the real one is in the zip64 extra field, which isn't parsed
        // here, so such an entry passes unchecked. A compressed size of all ones counts as 0,
        // leaving just the 30-byte local header to be tested.
        if (local != 0xFFFFFFFF
            && before + qint64(local) + 30 + (compressed == 0xFFFFFFFF ? 0 : qint64(compressed)) > size)
            return false;
        at += length;
    }
    return true;
}

} // namespace

namespace {
// Shared by all threads that make readers. Relaxed access is enough, because no other data is
// published along with this number.
std::atomic<qint64> readersWholeLimit{PackageReader::defaultWholeLimit};
} // namespace

PackageReader::PackageReader() : m_wholeLimit(readersWholeLimit.load(std::memory_order_relaxed)) {}

// Takes effect for readers constructed afterwards; an existing one keeps the limit it copied in
// its constructor.
void PackageReader::setDefaultWholeInflateLimit(qint64 bytes)
{
    readersWholeLimit.store(bytes, std::memory_order_relaxed);
}

PackageReader::~PackageReader() = default;

bool PackageReader::open(const QString &path)
{
    QFile file(path);
    // A file that can't be opened isn't reported here: it goes on to the zip library, whose
    // failure in listEntries() sets the error.
    if (file.open(QIODevice::ReadOnly) && !centralDirectoryFits(&file)) {
        m_error = QStringLiteral("damaged zip package");
        return false;
    }
    file.close();
    m_path = path;
    // The handle that inflateWhole() keeps for raw reads belongs to the previous path, so it is
    // dropped together with the old zip.
    m_file.reset();
    m_zip = std::make_unique<QuaZip>(path);
    return listEntries();
}

bool PackageReader::open(QIODevice *device)
{
    if (device && device->isOpen()) {
        const qint64 position = device->pos();
        const bool fits = centralDirectoryFits(device);
        // The check moves the device, so its position is put back before the zip library gets it.
        // The device isn't owned and must stay alive as long as parts are read.
        device->seek(position);
        if (!fits) {
            m_error = QStringLiteral("damaged zip package");
            return false;
        }
    }
    m_path.clear();
    m_file.reset();
    m_zip = std::make_unique<QuaZip>(device);
    return listEntries();
}

bool PackageReader::listEntries()
{
    if (!m_zip->open(QuaZip::mdUnzip)) {
        m_error = QStringLiteral("not a zip package");
        return false;
    }
    for (const QuaZipFileInfo64 &info : m_zip->getFileInfoList64()) {
        Entry e;
        e.name = info.name;
        e.compressed = qint64(info.compressedSize);
        e.inflated = qint64(info.uncompressedSize);
        e.crc = info.crc;
        e.method = info.method;
        // A name that ends in a slash is a folder entry: it can be looked up but isn't listed
        // among the parts. A repeated name takes one place in the order.
        if (!m_entries.contains(info.name) && !info.name.endsWith(QLatin1Char('/')))
            m_order.append(info.name);
        m_entries.insert(info.name, e);
        // When two names differ just in case, the first one answers lookups in other spellings;
        // the second is still found by its exact name.
        if (!m_lowerNames.contains(info.name.toLower()))
            m_lowerNames.insert(info.name.toLower(), info.name);
    }
    if (m_entries.isEmpty()) {
        m_error = QStringLiteral("empty zip package");
        return false;
    }
    return true;
}

QStringList PackageReader::partNames() const
{
    return m_order;
}

// Tries the exact name first and then ignores case, so "XL/Workbook.xml" finds "xl/workbook.xml".
// The pointer leads into m_entries and holds until the entries change. Use its `name` with the zip
// library, which is asked for exact case.
const PackageReader::Entry *PackageReader::entry(const QString &part) const
{
    auto it = m_entries.constFind(part);
    if (it == m_entries.constEnd())
        it = m_entries.constFind(m_lowerNames.value(part.toLower()));
    return it == m_entries.constEnd() ? nullptr : &*it;
}

bool PackageReader::contains(const QString &part) const
{
    return entry(part) != nullptr;
}

QString PackageReader::actualName(const QString &part) const
{
    const Entry *e = entry(part);
    return e ? e->name : QString();
}

namespace {
// Asks for huge pages under a large block about to be written for the first time: one page fault per 2 MB of it
// instead of one per 4 KB, which costs the kernel more than the inflating of those bytes.
void preferHugePages(char *data, qint64 size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr HugePage = quintptr(2) << 20;
    // The start is rounded up and the end down, so the advice covers just whole huge pages inside
    // the block and doesn't touch neighbouring memory. A block of 6 MB at address 3 MB gives the
    // range from 4 MB to 8 MB. It is a hint, so the result of madvise is ignored.
    const quintptr from = (quintptr(data) + HugePage - 1) & ~(HugePage - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(HugePage - 1);
    if (size >= qint64(2 * HugePage) && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
} // namespace

// A deflated part of a modest declared size, inflated in one call into a block of that size: its checksum and size
// must come out as the directory declares them. False (nothing read, `out` untouched, nothing counted) for any
// other part and whenever that fails: the part then streams through the zip library, which says what is wrong.
bool PackageReader::inflateWhole(const Entry &e, QByteArray *out)
{
    // The same allowance as in openStreamed(): the declared size may reach smallPart, or
    // ratioLimit times the compressed size if that is more. Checking it first means that a small
    // entry declaring an enormous size never gets a block of that size.
    const qint64 limit = qMax(smallPart, e.compressed * ratioLimit);
    if (e.method != Z_DEFLATED || e.inflated <= 0 || e.inflated > m_wholeLimit || e.inflated > limit
        || e.inflated > m_budget || e.compressed <= 0 || e.compressed > m_wholeLimit
        || !m_zip->setCurrentFile(e.name, QuaZip::csSensitive))
        return false;
    // The deflated bytes are read from the package at once; the zip library only finds where they start.
    QByteArray packed;
    {
        QuaZipFile file(m_zip.get());
        int method = 0;
        int level = 0;
        // The last argument opens the entry raw. Nothing is inflated by the library, but the local
        // header is read, and this is what makes the start of the data known.
        if (!file.open(QIODevice::ReadOnly, &method, &level, true) || method != Z_DEFLATED)
            return false;
        QIODevice *device = m_zip->getIoDevice(); // none when the zip library opened the file by its name
        if (!device && !m_path.isEmpty()) {
            // Opened on the first part that needs it and kept for later ones, which spares an open
            // per part.
            if (!m_file) {
                m_file = std::make_unique<QFile>(m_path);
                m_file->open(QIODevice::ReadOnly);
            }
            device = m_file.get();
        }
        // Must be asked while the entry is still open, since the position belongs to the library's
        // current file.
        const qint64 at = qint64(unzGetCurrentFileZStreamPos64(m_zip->getUnzFile()));
        bool read = device && device->isOpen() && device->seek(at);
        if (read) {
            packed.resize(int(e.compressed));
            preferHugePages(packed.data(), packed.size());
            read = device->read(packed.data(), e.compressed) == e.compressed;
        }
        file.close();
        if (!read)
            return false;
    }
    QByteArray bytes(int(e.inflated), Qt::Uninitialized);
    preferHugePages(bytes.data(), bytes.size());
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    size_t inflated = 0;
    if (!inflater
        || libdeflate_deflate_decompress(inflater.get(), packed.constData(), size_t(packed.size()), bytes.data(),
                                         size_t(bytes.size()), &inflated)
            != LIBDEFLATE_SUCCESS
        || inflated != size_t(e.inflated) || libdeflate_crc32(0, bytes.constData(), inflated) != e.crc)
        return false;
    // Charged after everything has succeeded. On a failure the part is streamed instead, and
    // charging it here too would count it twice.
    m_budget -= e.inflated;
    out->append(bytes);
    return true;
}

// The device reads through the reader's one zip handle, which has a single current entry, so
// finish with it and destroy it before opening another part.
std::unique_ptr<QIODevice> PackageReader::openStreamed(const Entry &e, const QString &part)
{
    if (!m_zip->setCurrentFile(e.name, QuaZip::csSensitive))
        return nullptr;
    const qint64 limit = qMax(smallPart, e.compressed * ratioLimit);
    auto device = std::make_unique<LimitedPartDevice>(this, m_zip.get(), limit);
    if (!device->openPart()) {
        m_error = QStringLiteral("cannot open zip entry %1").arg(part);
        return nullptr;
    }
    return device;
}

// Null means that the part doesn't exist or couldn't be opened or converted. The device is either
// a buffer with the whole part or a sequential stream, so callers shouldn't rely on seeking. A
// damaged stream shows up while it is read.
std::unique_ptr<QIODevice> PackageReader::openPart(const QString &part)
{
    const Entry *e = entry(part);
    if (!e)
        return nullptr;
    const bool convert = m_strict && isXmlPart(e->name);
    QByteArray bytes;
    if (!inflateWhole(*e, &bytes)) {
        std::unique_ptr<QIODevice> device = openStreamed(*e, part);
        // Conversion needs all the bytes at once, as a name to be replaced could lie across two
        // reads. Other parts are handed out as a stream.
        if (!device || !convert)
            return device;
        if (!readAll(device.get(), e->inflated, &bytes))
            return nullptr;
    }
    // Held whole: the caller reads it as it would the part itself (a strict part converted).
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(convert ? transitional(bytes) : bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool PackageReader::readAll(QIODevice *device, qint64 expected, QByteArray *out)
{
    // The declared size comes from the package, so it serves as a hint for reserving and is
    // ignored when it is large.
    if (expected > 0 && expected < smallPart * 64)
        out->reserve(int(expected));
    char buffer[65536];
    for (;;) {
        const qint64 n = device->read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Stops at 1 GB, which also keeps the sizes within the int that QByteArray works with
        // here.
        if (out->size() + n > (qint64(1) << 30))
            return false;
        out->append(buffer, int(n));
    }
    // An error noted earlier for the same reader counts as well, so this can be false although the
    // device itself was read to its end.
    return m_error.isEmpty();
}

// An upper figure for planning memory without inflating anything. The declared size is capped by
// the allowance that openStreamed() enforces, and a part that doesn't exist gives 0.
qint64 PackageReader::inflatedSizeBound(const QString &part) const
{
    const Entry *e = entry(part);
    return e ? qMin(e->inflated, qMax(smallPart, e->compressed * ratioLimit)) : 0;
}

// Never falls back to streaming: false can simply mean that the part isn't suited to being
// inflated in one call, and read() may still succeed. `out` is appended to on success and
// untouched otherwise.
bool PackageReader::readWhole(const QString &part, QByteArray *out)
{
    const Entry *e = entry(part);
    QByteArray bytes;
    if (!e || !inflateWhole(*e, &bytes))
        return false;
    out->append(m_strict && isXmlPart(e->name) ? transitional(bytes) : bytes);
    return true;
}

bool PackageReader::read(const QString &part, QByteArray *out)
{
    const Entry *e = entry(part);
    if (!e)
        return false;
    // A strict XML part skips this attempt, because openPart() makes the same one itself and
    // converts the result.
    if (!(m_strict && isXmlPart(e->name)) && inflateWhole(*e, out))
        return true;
    std::unique_ptr<QIODevice> device = m_strict && isXmlPart(e->name) ? openPart(part) : openStreamed(*e, part);
    return device && readAll(device.get(), e->inflated, out);
}

// Fetches the entry still compressed, so it can be passed to PackageWriter::writeStoredPart()
// without being inflated. The fields of `out` are filled even when the result is false, so look at
// the result first.
bool PackageReader::readStored(const QString &part, StoredPart *out)
{
    const Entry *e = entry(part);
    if (!e || !m_zip->setCurrentFile(e->name, QuaZip::csSensitive))
        return false;
    QuaZipFile file(m_zip.get());
    int method = 0;
    int level = 0;
    if (!file.open(QIODevice::ReadOnly, &method, &level, true))
        return false;
    out->data = file.readAll();
    // Raw reading has no checksum to compare, so the byte count against the directory is what
    // reveals a part cut short.
    const bool ok = file.getZipError() == UNZ_OK && out->data.size() == e->compressed;
    file.close();
    out->method = method;
    out->crc = e->crc;
    out->size = e->inflated;
    return ok && (method == 0 || method == Z_DEFLATED);
}

namespace {
const char strictRelationships[] = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// Strict namespaces and relationship types with their transitional names, longer ones first where one begins
// another.
const char *const strictNames[][2] = {
    {"http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties"},
    {strictRelationships, "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing",
     "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"},
    {"http://purl.oclc.org/ooxml/drawingml/chartDrawing", "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"},
    {"http://purl.oclc.org/ooxml/drawingml/chart", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"http://purl.oclc.org/ooxml/drawingml/diagram", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"http://purl.oclc.org/ooxml/drawingml/lockedCanvas", "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"},
    {"http://purl.oclc.org/ooxml/drawingml/compatibility",
     "http://schemas.openxmlformats.org/drawingml/2006/compatibility"},
    {"http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"http://purl.oclc.org/ooxml/officeDocument/customProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes",
     "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
    {"http://purl.oclc.org/ooxml/officeDocument/sharedTypes",
     "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"http://purl.oclc.org/ooxml/officeDocument/bibliography",
     "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"http://purl.oclc.org/ooxml/officeDocument/customXml",
     "http://schemas.openxmlformats.org/officeDocument/2006/customXml"},
    {"http://purl.oclc.org/ooxml/schemaLibrary/main", "http://schemas.openxmlformats.org/schemaLibrary/2006/main"},
};
} // namespace

bool PackageReader::isXmlPart(const QString &name)
{
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

// Looks for the strict type of the main document relationship in the package's own relationships
// part, which must be passed as it was stored: after transitional() the name is gone.
bool PackageReader::isStrict(const QByteArray &packageRels)
{
    return packageRels.contains(QByteArray(strictRelationships) + "/officeDocument");
}

// Replaces the names throughout the text, so namespace declarations and relationship types are
// both converted. The order of the table matters: were ".../relationships" replaced first,
// ".../relationships/extendedProperties" would keep its strict ending and never become
// "extended-properties".
QByteArray PackageReader::transitional(const QByteArray &xml)
{
    // Most of the cost is saved here for a part without strict names: it comes back as it is, with
    // no search per table row.
    if (!xml.contains("http://purl.oclc.org/ooxml/"))
        return xml;
    QByteArray out = xml;
    for (const auto &names : strictNames)
        out.replace(names[0], names[1]);
    return out;
}

namespace {
constexpr int deflateRoom = 65536; // asked of deflate at a time

// Runs the input through deflate with `flush` (Z_NO_FLUSH, Z_SYNC_FLUSH or Z_FINISH), appending what comes out to the
// buffer `target()` gives each time, which has room for deflateRoom more bytes.
template<typename Target>
bool deflateWith(z_stream &z, const char *data, qint64 size, int flush, Target target)
{
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    for (;;) {
        QByteArray &out = target();
        const int before = out.size();
        // The buffer is grown by a full 65536 bytes for deflate to write into and then cut back to
        // what was really written, so no unwritten bytes remain in it.
        out.resize(before + deflateRoom);
        z.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        z.avail_out = deflateRoom;
        const int rc = deflate(&z, flush);
        out.resize(before + deflateRoom - int(z.avail_out));
        // The one result treated as failure. Z_BUF_ERROR merely says that a call could make no
        // progress, which can happen when the previous call had just used up all the input.
        if (rc == Z_STREAM_ERROR)
            return false;
        // Finishing lasts until the stream's end is reported. Otherwise the work is done when the
        // input is gone and output room is left; a completely filled buffer may mean that deflate
        // still holds bytes back, so it is called again.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0)
            return true;
    }
}

// Onto the end of one buffer.
bool deflateInto(z_stream &z, const char *data, qint64 size, int flush, QByteArray &out)
{
    return deflateWith(z, data, size, flush, [&out]() -> QByteArray & {
        // Room reserved ahead: a buffer that only grows is never copied back and forth around its halving point.
        const int before = out.size();
        // With a capacity of 100000 and 60000 bytes used, 125536 are needed, so 200000 are
        // reserved. Doubling stops at 0x7ff00000, to stay within an int.
        if (out.capacity() < before + deflateRoom)
            out.reserve(int(qMax<qint64>(before + deflateRoom, qMin<qint64>(qint64(out.capacity()) * 2, 0x7ff00000))));
        return out;
    });
}

// Onto the end of a piece kept in blocks: a block is filled up to its room, then the next one begun.
bool deflateIntoBlocks(z_stream &z, const char *data, qint64 size, int flush, QVector<QByteArray> &blocks)
{
    return deflateWith(z, data, size, flush, [&blocks]() -> QByteArray & {
        constexpr int blockBytes = 1 << 20;
        // A new block begins when fewer than 65536 bytes are free, so a block's buffer is never
        // reallocated and a long piece isn't copied as it grows.
        if (blocks.isEmpty() || blocks.constLast().size() + deflateRoom > blocks.constLast().capacity()) {
            blocks.append(QByteArray());
            blocks.last().reserve(blockBytes);
        }
        return blocks.last();
    });
}

// The negative window size selects raw deflate, without the zlib header and trailer, which is what
// a zip entry holds. After true the caller owes a deflateEnd().
bool openRawDeflate(z_stream &z, int level)
{
    z = z_stream();
    return deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}
} // namespace

// The copy doesn't share the temporary file: spilled blocks are read back into memory first and
// the ones in memory follow, which keeps the order of the stream. If reading back fails the copy
// is marked lost, and writeSplicedPart() refuses it.
DeflatedPiece::DeflatedPiece(const DeflatedPiece &other) : crc(other.crc), size(other.size)
{
    if (!other.readSpilled([this](const QByteArray &block) {
            data.append(block);
            return true;
        })) {
        data.clear();
        lost = true;
    }
    lost = lost || other.lost;
    data.append(other.data);
}

DeflatedPiece &DeflatedPiece::operator=(const DeflatedPiece &other)
{
    if (this != &other)
        *this = DeflatedPiece(other);
    return *this;
}

// Moves all blocks but the last to a temporary file. The stream is always the first `spilled`
// bytes of that file followed by `data`. With five blocks, four are written and one stays. False
// loses nothing, since the blocks are still in memory.
bool DeflatedPiece::spillFullBlocks()
{
    // A few blocks stay in memory: a small sheet never touches the disk.
    constexpr int keptBlocks = 4;
    if (data.size() <= keptBlocks)
        return true;
    if (!spill) {
        auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/xlsx-rows-XXXXXX"));
        if (!file->open())
            return false;
        spill = file;
    }
    // The last block is still being filled.
    const int full = data.size() - 1;
    // Writing starts at the end of what counts, not at the file's current position, which reading
    // back may have moved.
    if (!spill->seek(spilled))
        return false;
    qint64 written = 0;
    for (int i = 0; i < full; ++i) {
        const QByteArray &block = data.at(i);
        if (spill->write(block) != block.size()) {
            // Nothing written counts: the file is cut back to what it held, and the blocks stay here.
            spill->resize(spilled);
            return false;
        }
        written += block.size();
    }
    if (!spill->flush()) {
        spill->resize(spilled);
        return false;
    }
    // Counted and removed from memory only after the flush, so a block is never dropped before its
    // write has been confirmed.
    spilled += written;
    data.remove(0, full);
    return true;
}

// Lives on the heap because zlib's state points back to its z_stream, which therefore must not
// move. `open` tells whether a deflateEnd() is still owed.
struct PieceDeflater::Stream {
    z_stream z;
    bool open = false;
};

PieceDeflater::PieceDeflater(DeflatedPiece *piece, int level) : m_stream(std::make_unique<Stream>()), m_piece(piece)
{
    m_stream->open = m_ok = openRawDeflate(m_stream->z, level);
}

// Writes the final flush into the piece, so the piece must outlive the deflater unless finish()
// was called before.
PieceDeflater::~PieceDeflater()
{
    finish();
}

// The checksum and size are of the bytes before compression, as the zip entry needs them. One
// failure makes all later results false.
bool PieceDeflater::add(const char *data, qint64 size)
{
    if (!m_stream->open || size <= 0)
        return m_ok;
    m_piece->crc = quint32(crc32(m_piece->crc, reinterpret_cast<const Bytef *>(data), uInt(size)));
    m_piece->size += size;
    m_ok = deflateIntoBlocks(m_stream->z, data, size, Z_NO_FLUSH, m_piece->data) && m_ok;
    // The result is ignored on purpose: if the disk refuses, the blocks just stay in memory.
    m_piece->spillFullBlocks();
    return m_ok;
}

// A sync flush ends the output on a byte boundary without marking the stream as finished, so more
// deflated data can follow it. Call it before the piece is written. A second call changes nothing
// and repeats the result.
bool PieceDeflater::finish()
{
    if (!m_stream->open)
        return m_ok;
    m_ok = deflateIntoBlocks(m_stream->z, nullptr, 0, Z_SYNC_FLUSH, m_piece->data) && m_ok;
    deflateEnd(&m_stream->z);
    m_stream->open = false;
    return m_ok;
}

// The order of the members matters: they are destroyed from last to first, so the current entry
// goes before the zip, and the zip before the device it writes to.
struct PackageWriter::Impl {
    std::unique_ptr<QSaveFile> file; // writing to a file
    std::unique_ptr<QFile> unflushed; // or to one flushed later (DurableSaves), renamed over `path`
    QString path;
    bool created = false; // the file is ours
    bool placed = false;
    std::unique_ptr<QBuffer> buffer; // or into memory
    QByteArray *target = nullptr;
    QuaZip zip;
    std::unique_ptr<QuaZipFile> current;
    bool ok = true;
    explicit Impl(QIODevice *device) : zip(device) {}
};

PackageWriter::PackageWriter(const QString &path)
{
    if (DurableSaves::current() && !QFileInfo::exists(path)) {
        // A new file of the system's usual permissions, under a name nobody else holds. A file that replaces one
        // already there is written and flushed before it takes its place, keeping the old one's permissions.
        auto file = std::make_unique<QFile>();
        bool opened = false;
        for (int attempt = 0; attempt < 100 && !opened; ++attempt) {
            // The number becomes eight hexadecimal digits, so 42 gives the ending ".0000002a". The
            // file lies in the target's own folder, which lets the later rename stay within one
            // file system.
            file->setFileName(path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            // NewOnly fails if the name exists, so another writer's file is never overwritten. A
            // failure while no such file exists has a different cause, and further names wouldn't
            // help.
            opened = file->open(QIODevice::WriteOnly | QIODevice::NewOnly);
            if (!opened && !file->exists())
                break; // refused, not taken
        }
        d = std::make_unique<Impl>(file.get());
        d->unflushed = std::move(file);
        d->path = path;
        d->zip.setAutoClose(false);
        // Stays false when no name could be opened, so the destructor doesn't delete a file that
        // belongs to someone else.
        d->created = opened;
        d->ok = opened && d->zip.open(QuaZip::mdCreate);
        return;
    }
    auto file = std::make_unique<QSaveFile>(path);
    d = std::make_unique<Impl>(file.get());
    d->file = std::move(file);
    d->zip.setAutoClose(false); // the save file must stay open until it is committed
    d->ok = d->file->open(QIODevice::WriteOnly) && d->zip.open(QuaZip::mdCreate);
}

PackageWriter::PackageWriter(QByteArray *buffer)
{
    auto device = std::make_unique<QBuffer>();
    d = std::make_unique<Impl>(device.get());
    d->buffer = std::move(device);
    d->target = buffer;
    d->zip.setAutoClose(false);
    d->ok = d->buffer->open(QIODevice::WriteOnly) && d->zip.open(QuaZip::mdCreate);
}

// Without a successful commit() nothing appears under the target path: the save file is cancelled,
// and a temporary one is removed. The zip is closed first, while its device still exists.
PackageWriter::~PackageWriter()
{
    if (d->zip.isOpen())
        d->zip.close();
    if (d->file)
        d->file->cancelWriting();
    if (d->unflushed && d->created && !d->placed) {
        d->unflushed->close();
        d->unflushed->remove(); // never half a file under any name
    }
}

bool PackageWriter::isOpen() const
{
    return d->ok;
}

// Returns the device to write the part's bytes to. It belongs to the writer and is valid until
// endPart(), which must come before the next part is begun. Null means that this or an earlier
// step failed.
QIODevice *PackageWriter::beginPart(const QString &part, int level)
{
    if (!d->ok)
        return nullptr;
    d->current = std::make_unique<QuaZipFile>(&d->zip);
    QuaZipNewInfo info(part);
    // A fixed time, so the entry's date doesn't depend on when the package is written.
    info.dateTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    if (!d->current->open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, level)) {
        d->ok = false;
        return nullptr;
    }
    return d->current.get();
}

bool PackageWriter::endPart()
{
    if (!d->current)
        return false;
    // Closing writes out the remaining data and the entry's checksum, so an error can still appear
    // here and is checked afterwards.
    d->current->close();
    if (d->current->getZipError() != ZIP_OK)
        d->ok = false;
    d->current.reset();
    return d->ok;
}

bool PackageWriter::writePart(const QString &part, const QByteArray &bytes)
{
    // A large part (a big string table) deflates several times faster at the fastest level, for a little size.
    QIODevice *device = beginPart(part, bytes.size() > (1 << 20) ? 1 : 6);
    if (!device)
        return false;
    if (device->write(bytes) != bytes.size())
        d->ok = false;
    return endPart();
}

bool PackageWriter::writeStoredPart(const QString &part, const StoredPart &stored)
{
    return writeStoredPart(part, stored, {stored.data});
}

// Takes bytes that are already compressed. The checksum and inflated size are written as `stored`
// gives them, and the library can't compare them with the data, so they must be right.
// `stored.data` isn't used here.
QIODevice *PackageWriter::beginStoredPart(const QString &part, const StoredPart &stored)
{
    if (!d->ok)
        return nullptr;
    d->current = std::make_unique<QuaZipFile>(&d->zip);
    QuaZipNewInfo info(part);
    info.dateTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    info.uncompressedSize = ulong(stored.size);
    if (!d->current->open(QIODevice::WriteOnly, info, nullptr, stored.crc, stored.method, Z_DEFAULT_COMPRESSION, true)) {
        d->ok = false;
        d->current.reset();
        return nullptr;
    }
    return d->current.get();
}

bool PackageWriter::writeStoredPart(const QString &part, const StoredPart &stored, const QVector<QByteArray> &pieces)
{
    QIODevice *device = beginStoredPart(part, stored);
    if (!device)
        return false;
    // After a failed write the remaining pieces are skipped, but the entry is still ended, so that
    // no current part is left behind.
    for (const QByteArray &piece : pieces) {
        if (d->ok && device->write(piece) != piece.size())
            d->ok = false;
    }
    return endPart();
}

bool writeSplicedPart(PackageWriter &zip, const QString &part, const QByteArray &head, const DeflatedPiece &piece,
                      const QByteArray &tail, int level)
{
    // The piece must have been finished by its deflater, since the tail's stream is placed
    // directly after its last byte.
    if (!zip.isOpen() || piece.lost)
        return false;
    StoredPart stored;
    stored.method = Z_DEFLATED;
    // The piece is written where it lies, between the deflated head and tail.
    QByteArray front;
    QByteArray back;
    z_stream z;
    bool ok = openRawDeflate(z, level);
    if (ok) {
        // The head ends on a byte boundary; what follows the piece starts a fresh stream, which refers to nothing
        // before it.
        ok = deflateInto(z, head.constData(), head.size(), Z_SYNC_FLUSH, front);
        ok = ok && deflateReset(&z) == Z_OK && deflateInto(z, tail.constData(), tail.size(), Z_FINISH, back);
        deflateEnd(&z);
    }
    if (!ok)
        return false;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    // The checksum of head and piece together follows from their two checksums and the piece's
    // length, without reading the piece again. The tail is then added in the usual way. With 100,
    // 5000 and 20 bytes the entry's size is 5120.
    crc = crc32_combine(crc, piece.crc, z_off_t(piece.size));
    stored.crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size())));
    stored.size = head.size() + piece.size + tail.size();
    QIODevice *device = zip.beginStoredPart(part, stored);
    if (!device)
        return false;
    const auto put = [device](const QByteArray &bytes) { return device->write(bytes) == bytes.size(); };
    // Spilled blocks come before those in memory, because they are the earlier part of the stream.
    ok = put(front) && piece.readSpilled(put);
    for (int i = 0; ok && i < piece.data.size(); ++i)
        ok = put(piece.data.at(i));
    ok = ok && put(back);
    // A part cut short leaves the package unusable: it is never committed.
    return zip.endPart() && ok;
}

bool PackageWriter::commit()
{
    if (!d->ok)
        return false;
    // Closing writes the central directory, so it must happen before the buffer is copied or the
    // file is put in place. No part can be added after that.
    d->zip.close();
    if (d->zip.getZipError() != ZIP_OK)
        return false;
    if (d->buffer) {
        *d->target = d->buffer->data();
        return true;
    }
    if (d->unflushed)
        return commitUnflushed();
    return d->file->commit();
}

// A DurableSaves set must still be current here, as one was when the writer was constructed.
bool PackageWriter::commitUnflushed()
{
#ifdef Q_OS_LINUX
    // The bytes are whole in the file before it takes the target's place; their flush to the disk follows on the
    // set's workers, through a descriptor that follows the file wherever it is renamed.
    QFile &file = *d->unflushed;
    if (!file.flush())
        return false;
    // Taken before the file is closed, since closing gives up the original descriptor, and the
    // later flush needs one that is still open.
    const int descriptor = dup(file.handle());
    if (descriptor < 0)
        return false;
    file.close();
    // The rename swaps the name in one step, so a reader of the target path sees either no new
    // file or a whole one.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(d->path).constData()) != 0) {
        close(descriptor);
        return false; // the temporary file goes with the writer
    }
    // From here on the file belongs to the target path, and the destructor no longer removes it.
    d->placed = true;
    DurableSaves::current()->flushLater(descriptor, d->path);
    return true;
#else
    return false;
#endif
}

} // namespace Xlsx
