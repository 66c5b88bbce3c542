/*
 * Fills a page's CSV record and drop settings, writes a record to the debug stream and asks for a
 * folder. setUp prepares the record that the header's startOrCancel later gives to the settings
 * dialog.
 */
#include "Base/CsvToolPage.h"

#include "dialogs/Prompt.h"
#include "workers/Worker.h"

#include <QDebug>
#include <QLabel>

namespace CsvToolPage {

void setUp(ExcelBaseList *page, CsvSet &set, int type, int splitRows, bool skipEmpty, bool withCover)
{
    // A fresh record leaves the fields not assigned below, such as headRows, at their defaults.
    set = CsvSet();
    set.type = type;
    set.splitRows = splitRows;
    set.skipEmpty = skipEmpty;
    set.readCodec = set.writeCodec = Worker::csvCode.value();
    set.readSeparator = set.writeSeparator = Worker::csvSplit.value();
    qRegisterMetaType<CsvSet>("CsvSet");
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->fixNormalMode(withCover);
    page->dropLabel->setText(QStringLiteral("将(csv,txt)文件或文件夹拖入窗口"));
    // The suffixes are appended, so a second call on one page would list them twice.
    page->suffixList << QStringLiteral("csv") << QStringLiteral("txt");
}

void logSettings(const CsvSet &set)
{
    QStringList lines;
    const QString kind = set.type == 1 ? QStringLiteral("合并") : set.type == 2 ? QStringLiteral("拆分")
                                                                                : QStringLiteral("转换");
    lines << QStringLiteral("操作类别：%1CSV").arg(kind) << QStringLiteral("标题行数：%1").arg(set.headRows);
    if (set.type == 2)
        lines << QStringLiteral("拆分行数：%1").arg(set.splitRows);
    // Passing both texts to one arg() call fills them in a single pass, so a separator containing
    // "%2" stays as it is.
    lines << QStringLiteral("读取编码：%1 读取分隔符：%2").arg(set.readCodec, set.readSeparator)
          << QStringLiteral("导出编码：%1 导出分隔符：%2").arg(set.writeCodec, set.writeSeparator)
          << QStringLiteral("跳过空行：%1").arg(set.skipEmpty ? QStringLiteral("true") : QStringLiteral("false"));
    qDebug().noquote() << lines.join(QLatin1Char('\n'));
}

QString askFolder(ExcelBase *page)
{
    return Prompt::existingFolder(page, QStringLiteral("请选择一个空文件夹"), desktopPath);
}

} // namespace CsvToolPage
