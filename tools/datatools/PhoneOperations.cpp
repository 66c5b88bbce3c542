// The "手机号" submenu: the attribution of mobile numbers, looked up on the phone service by a worker request, and
// the masking of their middle digits.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/JsonInterface.h"
#include "tools/datatools/ResultCells.h"
#include "tools/datatools/WebServices.h"
#include "tools/datatools/WorkerDataTool.h"

#include "dialogs/Prompt.h"

#include <GridStore.h>

#include <QLabel>

namespace {

// Takes the ASCII digits 0 to 9 alone, where QChar::isDigit would also accept digits of other
// scripts. An empty text passes, so the caller checks the length first.
bool isAsciiDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

namespace DataTools {

void lookUpPhoneAddresses(DataToolBox *page, int col, int rowCount)
{
    // Checked before the worker is asked, so a missing address ends in a prompt and no lookup
    // starts.
    if (WebServices::configuredAddress(QStringLiteral("phone")).isEmpty()) {
        Prompt::warning(page, QStringLiteral("提示"),
                        QStringLiteral("未设置有效的手机号归属地查询接口地址（config.ini 的 web/phone）"));
        return;
    }
    page->requestTellAddress(col, rowCount);
}

// The length decides what is masked: 13 characters with two dashes or two spaces lose those
// separators, 11 characters are taken as they stand, and other rows get no result. Of
// 138-1234-5678 the leading 138 and the closing 5678 stay readable. The source column keeps its
// values.
void maskPhoneNumbers(DataToolBox *page, int col, int rowCount)
{
    page->isRunning = true;
    page->insertResultColumn(col, QStringLiteral("中间变*号"));
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            QString text = cells.source(r).toString();
            if (text.size() == 13 && (text.count(QLatin1Char('-')) == 2 || text.count(QLatin1Char(' ')) == 2)) {
                text.remove(QLatin1Char('-'));
                text.remove(QLatin1Char(' '));
            } else if (text.size() != 11) {
                continue;
            }
            cells.write(r, text.left(3) + QStringLiteral("********") + text.right(4));
            cells.align(r, Qt::AlignHCenter | Qt::AlignVCenter);
            cells.copyFont(r);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(QStringLiteral("转换完成"));
}

} // namespace DataTools

void WorkerDataTool::slotToTellAddress(QAbstractItemModel *model, int col, int rowCount)
{
    const QUrl prefix = WebServices::configuredAddress(QStringLiteral("phone"));
    QString error;
    // The lambda settles one row: true means done with it, with or without a result, and false
    // means the lookup was stopped or failed. The finished signal below depends on the overall
    // outcome.
    const bool done = lookUpRows(model, col, rowCount, [&](int r, const SourceCell &cell, JsonInterface &json,
                                                           QVector<ResultCell> &results) {
        QString text = cell.text;
        text.remove(QLatin1Char(' '));
        text.remove(QLatin1Char('-'));
        if (text.isEmpty())
            return true;
        // Counted after the separators are gone, so 138 1234 5678 passes. A wrong length puts a
        // message in the result column and costs no request.
        if (text.size() != 11) {
            results.append({r, col + 1, QStringLiteral("手机号位数错误"), QVariant(), QVariant()});
            return true;
        }
        if (!isAsciiDigits(text)) {
            results.append({r, col + 1, QStringLiteral("手机号错误"), QVariant(), QVariant()});
            return true;
        }
        json.setUrl(WebServices::phoneUrl(prefix, text));
        QMap<QString, QString> reply;
        for (;;) {
            reply = json.get(&error);
            // Tested before the reply is looked at, so a stop during the request is not reported
            // as a service error.
            if (!running)
                return false;
            if (reply.isEmpty()) {
                // Results still waiting from earlier rows are handed over before the error is
                // signalled, because this path gives up the lookup.
                flush(model, results);
                emit workerOnError(error);
                return false;
            }
            // One to five entries count as a refusal and lead to the pause; six or more count as
            // an answer.
            if (reply.size() > 5)
                break;
            // The service refuses for now: the same row again after the pause, as often as it takes.
            emit workerWarning(QStringLiteral("接口短时间调用次数超限，将暂停一分钟后继续调用"));
            if (!pause(refusalPause))
                return false;
        }
        const QStringList keys{QStringLiteral("province"), QStringLiteral("city"), QStringLiteral("sp")};
        // An answer that lacks one of the three keys leaves the row without a result, and the
        // lookup goes on.
        if (reply.contains(keys.at(0)) && reply.contains(keys.at(1)) && reply.contains(keys.at(2))) {
            results.append({r, col + 1, reply.value(keys.at(0)) + reply.value(keys.at(1)) + reply.value(keys.at(2)),
                            QVariant(), cell.font});
            reportLookedUp(model, results, r, rowCount);
        }
        return true;
    });
    if (done)
        emit workerFinished(QStringLiteral("提取完成"));
}
