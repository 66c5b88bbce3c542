#pragma once
// A web service on 127.0.0.1 for the data toolbox's lookups, so no test needs the outside network: a minimal
// HTTP/1.1 server on a free port with canned JSON replies, optionally behind TLS with a self-signed certificate.
// It records the path and query of every request it reads. It runs on the thread that made it, which must keep
// its event loop turning (QTRY_*, qWaitFor, or a nested loop of the code under test).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace DataToolTest {

class FakeService : public QTcpServer
{
public:
    enum Mode {
        Answer,             // the canned reply (after the refusals)
        CloseWithoutReply,  // the connection is closed once the request is read
        NeverAnswer,        // the request is read and left unanswered
        NotJson,            // a body that is not JSON
    };

    Mode mode = Answer;
    // The next this many requests get `refusal` instead of their reply.
    int refusals = 0;
    QByteArray refusal = R"({"code":"429","msg":"limit"})";
    // Replies by the value of the query item `replyKey` (the number asked), else by path, else `fallback`.
    QString replyKey;
    QMap<QString, QByteArray> replies;
    QByteArray fallback = "{}";
    // Every request read: "path?query".
    QStringList requests;

    FakeService()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

    bool start() { return listen(QHostAddress::LocalHost, 0); }

    // Serves TLS with a certificate made for the occasion (self-signed, so clients refuse it).
    bool startTls(const QString &folder)
    {
        const QString key = folder + QStringLiteral("/fake.key");
        const QString cert = folder + QStringLiteral("/fake.crt");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        QFile keyFile(key);
        QFile certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
            return false;
        tlsKey = QSslKey(keyFile.readAll(), QSsl::Rsa);
        tlsCertificate = QSslCertificate(certFile.readAll());
        tls = !tlsKey.isNull() && !tlsCertificate.isNull();
        return tls && start();
    }

    // The address of `path` (query included) on this server.
    QString address(const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(serverPort())
            .arg(path);
    }

    void reset()
    {
        mode = Answer;
        refusals = 0;
        replies.clear();
        fallback = "{}";
        requests.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(tlsCertificate);
        socket->setPrivateKey(tlsKey);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray &buffer = pending[socket];
            buffer += socket->readAll();
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
            pending.remove(socket);
            const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
            requests.append(target);
            respond(socket, target);
        });
    }

    void respond(QTcpSocket *socket, const QString &target)
    {
        switch (mode) {
        case CloseWithoutReply:
            socket->abort();
            socket->deleteLater();
            return;
        case NeverAnswer:
            return;
        case NotJson:
            send(socket, "not json");
            return;
        case Answer:
            break;
        }
        if (refusals > 0) {
            --refusals;
            send(socket, refusal);
            return;
        }
        const QUrl url(QStringLiteral("http://host") + target);
        const QString value = replyKey.isEmpty() ? QString() : QUrlQuery(url).queryItemValue(replyKey);
        if (replies.contains(value))
            send(socket, replies.value(value));
        else
            send(socket, replies.value(url.path(), fallback));
    }

    static void send(QTcpSocket *socket, const QByteArray &body)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    bool tls = false;
    QSslKey tlsKey;
    QSslCertificate tlsCertificate;
    QHash<QTcpSocket *, QByteArray> pending;
};

} // namespace DataToolTest
