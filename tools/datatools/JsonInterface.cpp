/*
 * Fetches a JSON document and reduces it to one flat map. get checks the stored address, sends the
 * request, waits for the reply and parses its body, then passes the root to readObject or
 * readArray. These two call each other for nested values and write into the same map, so a later
 * value replaces an earlier one with the same key. setUrl has to come before get, and so does
 * setting stopCheck, because get looks only once whether there is one to poll.
 */
#include "tools/datatools/JsonInterface.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// Shared by all instances and read at the start of each get, so a change affects the next request,
// not one under way.
int JsonInterface::transferTimeout = 30000;

namespace {

// The text of a scalar JSON value: booleans as "true"/"false", numbers with six significant digits, null and
// undefined as an empty text.
QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Six digits suit short values only: 1234567 becomes "1.23457e+06". Longer numbers keep
        // all their digits only if the reply sends them as strings.
        return QString::number(value.toDouble(), 'g', 6);
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

} // namespace

JsonInterface::JsonInterface(QObject *parent) : QObject(parent)
{
    url = QUrl(QString());
}

JsonInterface::~JsonInterface()
{
    if (manager)
        manager->deleteLater();
}

void JsonInterface::setUrl(const QString &text)
{
    url = QUrl(text);
}

void JsonInterface::setUrl(const QUrl &address)
{
    url = address;
}

bool JsonInterface::isAllowedAddress(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    if (address.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(address.host());
    return !host.isNull() && host.isLoopback();
}

QMap<QString, QString> JsonInterface::get(QString *error)
{
    QMap<QString, QString> map;
    // The test comes before anything touches the network. `error` is written without a null check,
    // so callers must pass a valid pointer.
    if (!isAllowedAddress(url)) {
        *error = QStringLiteral("网络接口地址无效，仅支持https：") + url.toString();
        return map;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeout);
    // Made on the first request: a network manager loads the system's network plugins.
    if (!manager)
        manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = manager->get(request);
    if (reply->error() != QNetworkReply::NoError) {
        *error = reply->errorString();
        delete reply;
        return map;
    }
    // A reply that is already finished may not signal again, and waiting for it could then hang
    // the loop.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer poll;
        if (stopCheck) {
            // With the reply as context object, the connection ends when the reply is deleted.
            // abort makes the reply emit finished, which ends the loop.
            connect(&poll, &QTimer::timeout, reply, [this, reply] {
                if (stopCheck())
                    reply->abort();
            });
            poll.start(20);
        }
        loop.exec();
        // The loop also ends when the thread is told to quit: what has not finished then is given up.
        if (!reply->isFinished())
            reply->abort();
    }
    // A reply ended by a time-out or an abort is closed and has no body.
    const QByteArray body = reply->isReadable() ? reply->readAll() : QByteArray();
    // Deleting directly is fine at this point: the loop has returned, so no signal of the reply is
    // being delivered, and the body has been copied.
    delete reply;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("json文件解析错误");
        return map;
    }
    // A root array has no name, so its count or last scalar is stored under an empty key.
    if (document.isObject())
        readObject(document.object(), map);
    else if (document.isArray())
        readArray(document.array(), QString(), map);
    else if (document.isEmpty())
        *error = QStringLiteral("json文件解析为空");
    else
        *error = QStringLiteral("未知类型");
    return map;
}

void JsonInterface::readObject(const QJsonObject &object, QMap<QString, QString> &map)
{
    // The key of a nested object is dropped: {"a":{"b":1}} gives only b = "1". An entry with an
    // empty key is skipped together with everything below it.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        const QJsonValue value = it.value();
        if (value.isObject())
            readObject(value.toObject(), map);
        else if (value.isArray())
            readArray(value.toArray(), it.key(), map);
        else
            map.insert(it.key(), scalarText(value));
    }
}

void JsonInterface::readArray(const QJsonArray &array, const QString &key, QMap<QString, QString> &map)
{
    if (array.isEmpty()) {
        map.insert(key, QStringLiteral("0"));
        return;
    }
    // The count goes in first so that scalars can replace it: "k":[5,7] sets k to "2", "5" and
    // finally "7". With "k":[{"a":1},{"a":2}] the count stays, giving k = "2" and a = "2".
    map.insert(key, QString::number(array.size()));
    for (const QJsonValue &value : array) {
        if (value.isObject())
            readObject(value.toObject(), map);
        else if (value.isArray())
            readArray(value.toArray(), key, map);
        else
            map.insert(key, scalarText(value));
    }
}
