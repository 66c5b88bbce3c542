// The configuration file "config.ini": the preferred office suite, the CSV defaults and the addresses of the web
// services, kept between runs.
#include "workers/AppFolders.h"
#include "workers/WorkerCom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// The path of "config.ini", creating its folder when needed; empty when the folder cannot be made.
QString configFilePath()
{
    const QString folder = configFolderPath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {};
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1String("/config.ini");
}

// A worker thread may read the settings again while other tasks use them; writing only what changed keeps that
// common case free of writes.
void assignIfChanged(SharedText &target, const QString &value)
{
    if (target != value)
        target = value;
}

QString readText(const QSettings &settings, const QString &key)
{
    return settings.value(key, QVariant()).toString();
}

} // namespace

bool WorkerCom::readConfig()
{
    const QString path = configFilePath();
    if (path.isEmpty())
        return false;
    if (!QFile::exists(path))
        return writeConfig();
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    assignIfChanged(WorkerCom::defaultOffice, readText(settings, QStringLiteral("com/default")));
    assignIfChanged(Worker::csvCode, readText(settings, QStringLiteral("csv/code")));
    assignIfChanged(Worker::csvSplit, readText(settings, QStringLiteral("csv/split")));
    return true;
}

bool WorkerCom::writeConfig()
{
    const QString path = configFilePath();
    if (path.isEmpty())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(QStringLiteral("com"));
    settings.setValue(QStringLiteral("default"), WorkerCom::defaultOffice.value());
    settings.endGroup();
    settings.beginGroup(QStringLiteral("csv"));
    settings.setValue(QStringLiteral("code"), Worker::csvCode.value());
    settings.setValue(QStringLiteral("split"), Worker::csvSplit.value());
    settings.endGroup();
    // The addresses are set by hand in the file: a missing key is added empty, a set one is kept.
    settings.beginGroup(QStringLiteral("web"));
    for (const QString &key : {QStringLiteral("phone"), QStringLiteral("bankcard")}) {
        if (!settings.contains(key))
            settings.setValue(key, QString());
    }
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString WorkerCom::webAddress(const QString &name)
{
    const QString path = configFolderPath() + QLatin1String("/config.ini");
    if (!QFileInfo(path).isFile())
        return {};
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return readText(settings, QStringLiteral("web/") + name).trimmed();
}
