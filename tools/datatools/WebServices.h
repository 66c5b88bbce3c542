#pragma once
// The two web services of the data toolbox: the attribution of mobile numbers and the validation of bank cards.
// Their addresses are set in "config.ini" (group "web", keys "phone" and "bankcard") and read when an operation
// starts; an address that is not set or not allowed (see JsonInterface::isAllowedAddress) is never asked.
#include <QString>
#include <QUrl>

namespace WebServices {

// The address under `key` of "config.ini" ("phone" or "bankcard"); an empty QUrl when it is not set or not
// allowed.
QUrl configuredAddress(const QString &key);

// The phone service's prefix (ending in "/phone/?phone=") with the 11 digits as the value of "phone".
QUrl phoneUrl(const QUrl &prefix, const QString &digits);

// The address of "validateAndCacheCardInfo.json" asked about one card number.
QUrl bankCardUrl(const QUrl &address, const QString &cardNo);

// The cell text of a bank-card number that needs the service while its address is not usable.
QString noBankCardAddressText();
// The cell text of a bank-card reply too short to be an answer (the service refusing for now).
QString bankCardRefusalText();

} // namespace WebServices
