// The bank tables of the data toolbox page: bank names by code, the card types, and the card-number prefix rules,
// read from the two bank lists (UTF-8, one record a line, fields separated by commas).
#include "tools/datatools/DataToolBox.h"

#include "dialogs/Prompt.h"

#include <QDebug>
#include <QFile>

namespace {

QString bankNamesPath;
QString bankRulesPath;

// The lines of an open list, each cut at its first NUL and read as UTF-8; empty lines left out.
template <class Take>
void readLines(QFile &file, Take take)
{
    // Read whole and cut at line ends (a line read on its own starts from a large buffer each time).
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        if (line.isEmpty())
            continue;
        take(QString::fromUtf8(line).split(QLatin1Char(',')));
    }
}

} // namespace

void DataToolBox::setBankListPaths(const QString &names, const QString &rules)
{
    bankNamesPath = names;
    bankRulesPath = rules;
}

void DataToolBox::loadBankList()
{
    cardTypes = {{QStringLiteral("DC"), QStringLiteral("储蓄卡")},
                 {QStringLiteral("CC"), QStringLiteral("信用卡")},
                 {QStringLiteral("SCC"), QStringLiteral("准贷记卡")},
                 {QStringLiteral("PC"), QStringLiteral("预付费卡")}};

    QFile names(bankNamesPath.isEmpty() ? QStringLiteral(":/data/banklist.txt") : bankNamesPath);
    if (!names.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("银行名称文件（/data/banklist.txt）读取失败"));
        return;
    }
    readLines(names, [this](const QStringList &parts) {
        if (parts.size() == 2)
            bankNames.insert(parts.at(0), parts.at(1));
        else
            qDebug() << "银行卡号名称map无效" << parts;
    });
    names.close();
    if (bankNames.isEmpty())
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("银行名称文件（/data/banklist.txt）没有读到有效数据"));

    QFile rules(bankRulesPath.isEmpty() ? QStringLiteral(":/data/bankNumbList.txt") : bankRulesPath);
    if (!rules.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("银行卡号文件（/data/bankNumbList.txt）读取失败"));
        return;
    }
    readLines(rules, [this](const QStringList &parts) {
        if (parts.size() == 4)
            bankBins.append(parts);
        else
            qDebug() << "银行卡号map无效" << parts;
    });
    rules.close();
    if (bankBins.isEmpty())
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("银行名称文件（/data/bankNumbList.txt）没有读到有效数据"));
}
