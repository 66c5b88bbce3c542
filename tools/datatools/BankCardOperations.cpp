// The "银行卡号" submenu: the validity check of bank-card numbers (the Luhn test, then the bank-card service, as a
// worker request) and the bank names (the page's prefix rules, then the service, on the GUI thread).
#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/JsonInterface.h"
#include "tools/datatools/ResultCells.h"
#include "tools/datatools/WebServices.h"
#include "tools/datatools/WorkerDataTool.h"

#include "dialogs/Prompt.h"

namespace {

const QString nonDigitText = QStringLiteral("卡号含有非数字字符");
const QString validText = QStringLiteral("卡号有效");
const QString notFoundText = QStringLiteral("网络接口未查询到该卡号信息");

// The bank name and card type the service gives for `cardNo`, or a message; empty when the card type is unknown.
// Sets *named when the result is a name.
QString askBankName(DataToolBox *page, const QUrl &address, const QString &cardNo, bool *named)
{
    *named = false;
    if (address.isEmpty())
        return WebServices::noBankCardAddressText();
    page->jsonInterface->setUrl(WebServices::bankCardUrl(address, cardNo));
    QString error;
    const QMap<QString, QString> reply = page->jsonInterface->get(&error);
    if (reply.size() < 6)
        return WebServices::bankCardRefusalText();
    for (const char *key : {"bank", "cardType", "validated", "messages"}) {
        if (!reply.contains(QLatin1String(key)))
            return notFoundText;
    }
    const QString bank = reply.value(QStringLiteral("bank"));
    if (reply.value(QStringLiteral("validated")) != QLatin1String("true") || !page->bankNames.contains(bank))
        return notFoundText;
    const QString cardType = reply.value(QStringLiteral("cardType"));
    if (!page->cardTypes.contains(cardType))
        return QString();
    *named = true;
    return page->bankNames.value(bank) + QStringLiteral("，") + page->cardTypes.value(cardType);
}

} // namespace

namespace DataTools {

namespace {

// A lookup without its service address warns once, naming the setting, and writes nothing: a column of the same
// message in row after row would tell the user nothing more.
bool bankCardAddressSet(DataToolBox *page)
{
    if (!WebServices::configuredAddress(QStringLiteral("bankcard")).isEmpty())
        return true;
    Prompt::warning(page, QStringLiteral("提示"), WebServices::noBankCardAddressText());
    return false;
}

} // namespace

void checkBankCards(DataToolBox *page, int col, int rowCount)
{
    if (bankCardAddressSet(page))
        page->requestCheckBankCard(col, rowCount);
}

void extractBankNames(DataToolBox *page, int col, int rowCount)
{
    if (!bankCardAddressSet(page))
        return;
    page->isRunning = true;
    page->awaitingWeb = true;
    page->insertResultColumn(col, QStringLiteral("银行名称"));
    const QUrl address = WebServices::configuredAddress(QStringLiteral("bankcard"));
    const ResultCells cells(page, col);
    for (int r = 0; r < rowCount && !page->closePending; ++r) {
        QString text = cells.source(r).toString();
        text.remove(QLatin1Char(' '));
        text.remove(QChar(0x00A0));
        const int check = luhnCheck(text);
        if (check == -1)
            continue;
        if (check == -2) {
            cells.write(r, nonDigitText);
            continue;
        }
        const QStringList *rule = nullptr;
        for (const QStringList &candidate : qAsConst(page->bankBins)) {
            if (text.startsWith(candidate.at(0))) {
                rule = &candidate;
                break;
            }
        }
        if (rule) {
            cells.write(r, rule->at(2) + QStringLiteral("，") + page->cardTypes.value(rule->at(3)));
            cells.copyFont(r);
            continue;
        }
        bool named = false;
        const QString result = askBankName(page, address, text, &named);
        if (!result.isEmpty())
            cells.write(r, result);
        if (named)
            cells.copyFont(r);
    }
    page->awaitingWeb = false;
    page->isRunning = false;
    if (page->closePending) {
        // The user closed the page while a reply was awaited: it closes now.
        page->closePending = false;
        page->close();
        return;
    }
    Prompt::information(page, QStringLiteral("提示"), QStringLiteral("提取完成"));
}

} // namespace DataTools

void WorkerDataTool::slotToCheckBankCard(QAbstractItemModel *model, int col, int rowCount)
{
    const QUrl address = WebServices::configuredAddress(QStringLiteral("bankcard"));
    QString error;
    const bool done = lookUpRows(model, col, rowCount, [&](int r, const SourceCell &cell, JsonInterface &json,
                                                           QVector<ResultCell> &results) {
        const auto write = [&](const QString &text, const QVariant &font = QVariant()) {
            results.append({r, col + 1, text, QVariant(), font});
        };
        QString text = cell.text;
        text.remove(QLatin1Char('-'));
        text.remove(QLatin1Char(','));
        const int check = luhnCheck(text);
        if (check == -1)
            return true;
        if (check == -2) {
            write(nonDigitText);
            return true;
        }
        if (check == 0) {
            write(validText);
            return true;
        }
        if (address.isEmpty()) {
            write(WebServices::noBankCardAddressText());
            return true;
        }
        json.setUrl(WebServices::bankCardUrl(address, text));
        const QMap<QString, QString> reply = json.get(&error);
        if (!running)
            return false;
        if (reply.size() <= 5) {
            write(WebServices::bankCardRefusalText());
            return true;
        }
        if (!reply.contains(QStringLiteral("validated")))
            write(QStringLiteral("接口返回异常"));
        else if (reply.value(QStringLiteral("validated")) == QLatin1String("true"))
            write(validText, cell.font);
        else if (!reply.contains(QStringLiteral("messages")))
            write(QStringLiteral("接口消息异常"));
        else
            write(QStringLiteral("卡号不存在：") + reply.value(QStringLiteral("messages")));
        reportLookedUp(model, results, r, rowCount);
        return true;
    });
    if (done)
        emit workerFinished(QStringLiteral("处理完成"));
}
