#include "workers/SafePath.h"

#include "workers/TextFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The canonical form of a path that may not exist yet: the deepest existing ancestor is resolved (links
// included) and the missing tail appended. Returns empty when nothing of it can be resolved.
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Bounded by the number of path parts; each step removes one.
    while (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (info.exists()) {
            const QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty())
                return {};
            QString result = canonical;
            for (auto it = missing.crbegin(); it != missing.crend(); ++it)
                result += (result.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + *it;
            return result;
        }
        if (info.isSymLink())
            return {}; // a dangling link could later point anywhere
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return {};
        missing.append(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
        if (missing.last().isEmpty())
            return {};
    }
    return {};
}

} // namespace

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty())
        return false;
    const QString target = resolvedPath(path);
    if (target.isEmpty())
        return false;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return target.startsWith(prefix) && target.size() > prefix.size();
}

QString pathInFolder(const QString &folder, const QString &name, int type)
{
    const QString path = QDir(folder).absoluteFilePath(validName(name, type));
    return isInsideFolder(path, folder) ? path : QString();
}

QStringList missingFolders(const QString &path)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(path); !QFileInfo::exists(at) && !QFileInfo(at).isSymLink();
         at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    return missing;
}
