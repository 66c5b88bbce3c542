/*
 * Builds the request addresses for the phone and bank-card lookups and supplies the cell texts for
 * when no answer can be had. An address is checked once, as it is read from the settings; the
 * builders only replace the query items they own and keep the rest.
 */
#include "tools/datatools/WebServices.h"

#include "tools/datatools/JsonInterface.h"
#include "workers/WorkerCom.h"

#include <QUrlQuery>

namespace WebServices {

QUrl configuredAddress(const QString &key)
{
    const QUrl address(WorkerCom::webAddress(key));
    return JsonInterface::isAllowedAddress(address) ? address : QUrl();
}

QUrl phoneUrl(const QUrl &prefix, const QString &digits)
{
    QUrl url(prefix);
    QUrlQuery query(url);
    // A prefix ending in "?phone=" already holds an empty phone item, which would otherwise stay
    // ahead of the real one.
    query.removeAllQueryItems(QStringLiteral("phone"));
    query.addQueryItem(QStringLiteral("phone"), digits);
    url.setQuery(query);
    return url;
}

QUrl bankCardUrl(const QUrl &address, const QString &cardNo)
{
    QUrl url(address);
    QUrlQuery query(url);
    for (const QString &key : {QStringLiteral("_input_charset"), QStringLiteral("cardNo"), QStringLiteral("cardBinCheck")})
        query.removeAllQueryItems(key);
    query.addQueryItem(QStringLiteral("_input_charset"), QStringLiteral("utf-8"));
    query.addQueryItem(QStringLiteral("cardNo"), cardNo);
    query.addQueryItem(QStringLiteral("cardBinCheck"), QStringLiteral("true"));
    url.setQuery(query);
    return url;
}

QString noBankCardAddressText()
{
    return QStringLiteral("未设置有效的银行卡查询接口地址（config.ini 的 web/bankcard）");
}

QString bankCardRefusalText()
{
    return QStringLiteral("网络接口未返回数据，可能是短时间内调用次数受限，您可以另存这些行过十分钟再查询");
}

} // namespace WebServices
