#pragma once
// One HTTP GET whose JSON reply comes back flattened into a map from key to text. The request waits in a nested
// event loop of the calling thread, so a caller on the GUI thread keeps the window alive meanwhile and must guard
// against re-entry itself. Only https addresses are asked, or http to a loopback host; every transfer has a
// time-out, and certificate errors are never ignored. Used only on the thread that created it.
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QJsonArray;
class QJsonObject;
class QNetworkAccessManager;

class JsonInterface : public QObject
{
    Q_OBJECT

public:
    explicit JsonInterface(QObject *parent = nullptr);
    ~JsonInterface() override;

    // The address of the next request, query included.
    void setUrl(const QString &text);
    void setUrl(const QUrl &address);

    // Asks the address and returns the reply flattened. On failure the map is empty and *error says why: the
    // refused address, the reply's own error when it failed at once, "json文件解析错误" when the body does not
    // parse (a failed or timed-out transfer included), "json文件解析为空" or "未知类型". Otherwise *error is left
    // as it was.
    QMap<QString, QString> get(QString *error);

    // The flattening: scalars under their key, nested objects into the same map, arrays by readArray.
    void readObject(const QJsonObject &object, QMap<QString, QString> &map);
    // An array under `key`: "0" when empty, else its element count, replaced by each scalar element in turn;
    // object elements flattened into the map, array elements under the same key.
    void readArray(const QJsonArray &array, const QString &key, QMap<QString, QString> &map);

    // True for https addresses with a host, and for http to a loopback address (127.0.0.0/8, ::1).
    static bool isAllowedAddress(const QUrl &address);

    // Asked every few milliseconds while a reply is awaited: true aborts the reply (the owner is going away).
    std::function<bool()> stopCheck;

    // The transfer time-out of every request, in milliseconds; tests shorten it.
    static int transferTimeout;

    QNetworkAccessManager *manager = nullptr; // made by the first get
    QUrl url;
};
