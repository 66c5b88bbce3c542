// Opening a workbook: finding the file's type, the names, and the report of a document that did not open.
#include "SheetDoc.h"

#include "sheetdoc_keep_p.h"
#include "xls.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Links are followed at most this far; a longer chain is treated as a link without a target.
constexpr int MaxLinkDepth = 40;

Xlsx::Format baseFormat()
{
    Xlsx::Format format;
    format.setFontName(QStringLiteral("宋体"));
    format.setFontSize(11);
    format.setVerticalAlignment(Xlsx::Format::AlignVCenter);
    format.setBorderStyle(Xlsx::Format::BorderThin);
    format.setPatternBackgroundColor(Qt::white);
    format.setFontColor(Qt::black);
    return format;
}

} // namespace

SheetDoc::SheetDoc(const QString &path, QObject *parent, const QString &csvCodec, const QString &csvSplit)
    : QObject(parent), m_filePath(path), m_csvCodec(csvCodec), m_csvSplit(csvSplit)
{
    m_bodyFormat = baseFormat();
    m_headFormat = baseFormat();
    m_headFormat.setFontBold(true);
    m_headFormat.setHorizontalAlignment(Xlsx::Format::AlignHCenter);

    QFileInfo info(path);
    m_suffix = info.suffix().toLower();

    // A link is replaced by its target; a link whose target is missing (or a loop) opens nothing.
    for (int depth = 0; info.isSymLink(); ++depth) {
        const QString target = info.symLinkTarget();
        if (target.isEmpty() || !QFileInfo::exists(target) || depth >= MaxLinkDepth) {
            m_suffix = QStringLiteral("emptyLink");
            return;
        }
        info = QFileInfo(target);
        m_suffix = info.suffix().toLower();
    }
    if (info.isDir()) {
        m_suffix = QStringLiteral("dir");
        return;
    }
    // Only regular files are read: opening a named pipe or a device would wait for a writer that never comes.
    if (info.exists() && !info.isFile()) {
        m_suffix.clear();
        return;
    }

    int type = NotOpen;
    // A macro workbook (xlsm) is the same package as an xlsx, its VBA project one more part.
    if (m_suffix == QLatin1String("xlsx") || m_suffix == QLatin1String("xlsm"))
        type = XlsxType;
    else if (m_suffix == QLatin1String("xls"))
        type = XlsType;
    else if (m_suffix == QLatin1String("csv"))
        type = CsvType;
    else
        return;

    if (info.exists()) {
        m_fileName = info.fileName();
        m_baseName = info.completeBaseName();
        m_filePath = info.canonicalFilePath();
    } else {
        m_fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const int dot = m_fileName.lastIndexOf(QLatin1Char('.'));
        m_baseName = dot < 0 ? m_fileName : m_fileName.left(dot);
        m_isNew = true;
    }

    if (type == XlsxType) {
        openXlsx();
        if (m_sheetCount > 0 || m_isNew)
            m_fileType = XlsxType;
        else if (openXls()) // an xls workbook under an .xlsx name
            m_fileType = XlsType;
    } else if (type == XlsType) {
        if (openXls()) {
            m_fileType = XlsType;
        } else { // an xlsx workbook under an .xls name, or a new file
            openXlsx();
            if (m_sheetCount > 0 || m_isNew)
                m_fileType = XlsxType;
        }
    } else {
        m_sheetCount = 1;
        m_fileType = CsvType;
    }
}

SheetDoc::SheetDoc(const QString &path, const QByteArray &xlsxPackage, QObject *parent)
    : QObject(parent), m_filePath(path), m_csvCodec(QStringLiteral("UTF-8")), m_csvSplit(QStringLiteral(","))
{
    setUpInMemory(path);
    adoptXlsx(new Xlsx::Document(m_filePath, xlsxPackage, this));
}

SheetDoc::SheetDoc(const QString &path, const Xlsx::Document &xlsxTemplate, QObject *parent)
    : QObject(parent), m_filePath(path), m_csvCodec(QStringLiteral("UTF-8")), m_csvSplit(QStringLiteral(","))
{
    setUpInMemory(path);
    adoptXlsx(new Xlsx::Document(m_filePath, xlsxTemplate, this));
}

void SheetDoc::adoptXlsx(Xlsx::Document *document)
{
    m_xlsx = document;
    m_sheetCount = m_xlsx->workbook()->sheetCount();
    if (m_sheetCount > 0)
        m_fileType = XlsxType;
}

void SheetDoc::setUpInMemory(const QString &path)
{
    m_bodyFormat = baseFormat();
    m_headFormat = baseFormat();
    m_headFormat.setFontBold(true);
    m_headFormat.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    const QFileInfo info(path);
    m_suffix = info.suffix().toLower();
    m_fileName = info.fileName();
    m_baseName = info.completeBaseName();
    if (info.exists())
        m_filePath = info.canonicalFilePath();
    else
        m_isNew = true;
}

SheetDoc::~SheetDoc()
{
    delete m_xlsx;
    m_xlsx = nullptr;
    closeXlsSheet();
    closeXlsBook();
    m_csvData.clear();
}

void SheetDoc::openXlsx()
{
    // A workbook read whole when it was listed is not read again.
    m_xlsx = SheetDocKeep::take(m_filePath, this);
    if (!m_xlsx)
        m_xlsx = new Xlsx::Document(m_filePath, this);
    m_sheetCount = m_xlsx->workbook()->sheetCount();
}

bool SheetDoc::openXls()
{
    // The reader takes the path as the file system's bytes.
    std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(m_filePath).toStdString());
    if (!book)
        return false;
    m_xlsBook = book.release();
    // Chart sheets of the common kinds are numbered among the sheets, in tab order, as an xlsx file's are (and as
    // the office engine holds them); one of another kind is named where a copy would take it.
    m_xlsTabs.clear();
    m_xlsChartNames.clear();
    m_xlsChartsShown.clear();
    const std::vector<Xls::ChartSheet> charts = m_xlsBook->chartSheets();
    size_t chart = 0;
    for (int i = 0; i <= m_xlsBook->sheetCount(); ++i) {
        for (; chart < charts.size() && charts[chart].after <= i; ++chart) {
            if (!charts[chart].drawn)
                continue;
            m_xlsTabs.append(-int(m_xlsChartNames.size()) - 1);
            m_xlsChartNames.append(QString::fromStdString(charts[chart].name));
            m_xlsChartsShown.append(charts[chart].visibility == Xls::SheetVisibility::Visible);
        }
        if (i < m_xlsBook->sheetCount())
            m_xlsTabs.append(i);
    }
    m_sheetCount = m_xlsTabs.size();
    // A format code the workbook gives wins over the built-in one of its index (locales restate those).
    m_xlsNumberFormats.clear();
    m_xlsNumberFormats.reserve(int(m_xlsBook->xfs().size()));
    for (const Xls::ExtendedFormat &xf : m_xlsBook->xfs()) {
        XlsNumberFormat number;
        if (const std::string *code = m_xlsBook->numberFormat(xf.formatIndex))
            number.format.setNumberFormat(QString::fromStdString(*code));
        else if (xf.formatIndex != 0)
            number.format.setNumberFormatIndex(xf.formatIndex);
        number.isDateTime = number.format.isDateTimeFormat();
        m_xlsNumberFormats.append(number);
    }
    return true;
}

void SheetDoc::closeXlsSheet()
{
    delete m_xlsSheet;
    m_xlsSheet = nullptr;
    m_xlsRepeatedTexts.clear();
}

void SheetDoc::closeXlsBook()
{
    delete m_xlsBook;
    m_xlsBook = nullptr;
    m_xlsNumberFormats.clear();
}

QString SheetDoc::realSuff() const
{
    switch (m_fileType) {
    case XlsxType:
        return QStringLiteral("xlsx");
    case XlsType:
        return QStringLiteral("xls");
    case CsvType:
        return QStringLiteral("csv");
    default:
        return QStringLiteral("unknown");
    }
}

void SheetDoc::resetSheetState()
{
    m_rows = 0;
    m_cols = 0;
    m_sheetIndex = -1;
}

void SheetDoc::reportNotOpen()
{
    QString message;
    if (m_suffix == QLatin1String("xlsx") || m_suffix == QLatin1String("xlsm") || m_suffix == QLatin1String("xls"))
        message = QStringLiteral("%1打开失败！\n可能的原因：\n1.文件格式与文件扩展名不符\n2.文件损坏\n3.文件有密码保护\n4.文件被其他程序占用中")
                      .arg(m_fileName);
    else if (m_suffix == QLatin1String("emptyLink"))
        message = QStringLiteral("快捷方式指向的文件不存在：%1").arg(m_filePath);
    else if (m_suffix == QLatin1String("dir"))
        message = QStringLiteral("无法加载文件夹，请导入表格文件");
    else
        message = QStringLiteral("文件类型不支持：%1").arg(m_filePath);
    emit signExcelError(message);
    resetSheetState();
    m_sheetCount = 0;
}
