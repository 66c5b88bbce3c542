#include "xlsxworkbook.h"
#include "xlsxnumberformat_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxxml_p.h"
#include <QRegularExpression>
#include <QSet>

namespace Xlsx {

int DefinedName::localSheet() const
{
    bool ok = false;
    const int index = Xml::attribute(attributes, QStringLiteral("localSheetId")).toInt(&ok);
    return ok ? index : -1;
}

WorkbookData::WorkbookData() : facade(SheetAccess::makeWorkbook(this))
{
    rootAttributes = {{QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main")},
                      {QStringLiteral("xmlns:r"),
                       QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships")}};
    items = {{QStringLiteral("workbookPr"), QByteArray()},
             {QStringLiteral("bookViews"), QByteArray()},
             {QStringLiteral("sheets"), QByteArray()},
             {QStringLiteral("calcPr"), QByteArray()}};
}

WorkbookData::~WorkbookData()
{
    sheets.clear();
}

int WorkbookData::indexOf(const AbstractSheet *sheet) const
{
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].get() == sheet)
            return int(i);
    return -1;
}

SheetData *WorkbookData::data(int index) const
{
    return index >= 0 && index < int(sheets.size()) ? SheetAccess::data(sheets[size_t(index)].get()) : nullptr;
}

AbstractSheet *WorkbookData::sheetNamed(const QString &name) const
{
    for (const auto &sheet : sheets)
        if (sheet->sheetName() == name)
            return sheet.get();
    return nullptr;
}

bool WorkbookData::nameTaken(const QString &name, const AbstractSheet *except) const
{
    for (const auto &sheet : sheets)
        if (sheet.get() != except && sheet->sheetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool WorkbookData::isValidName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\?*\\[\\]:]"));
    return !name.isEmpty() && name.size() <= 31 && !name.contains(forbidden) && !name.startsWith(QLatin1Char('\''))
        && !name.endsWith(QLatin1Char('\''));
}

QString WorkbookData::unusedPartName(const QString &pattern) const
{
    QSet<QString> used;
    for (auto it = parts.begin(); it != parts.end(); ++it)
        used.insert(it.key().toLower());
    for (const auto &sheet : sheets)
        used.insert(SheetAccess::data(sheet.get())->partName.toLower());
    for (int i = 1;; ++i) {
        const QString name = pattern.arg(i);
        if (!used.contains(name.toLower()))
            return name;
    }
}

AbstractSheet *WorkbookData::createWorksheet(const QString &name, int index)
{
    auto *data = new WorksheetData;
    data->name = name;
    data->workbook = this;
    int maxId = 0;
    for (const auto &sheet : sheets)
        maxId = qMax(maxId, SheetAccess::data(sheet.get())->sheetId);
    data->sheetId = maxId + 1;
    data->partName = unusedPartName(QStringLiteral("xl/worksheets/sheet%1.xml"));
    prepareNewWorksheet(*data);
    AbstractSheet *sheet = SheetAccess::makeWorksheet(facade.get(), data);
    index = qBound(0, index, int(sheets.size()));
    sheets.insert(sheets.begin() + index, std::unique_ptr<AbstractSheet>(sheet));
    // Names local to sheets after the new one move along.
    for (DefinedName &dn : names) {
        const int local = dn.localSheet();
        if (local >= index)
            Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(local + 1));
    }
    return sheet;
}

void WorkbookData::sheetRemoved(int index)
{
    for (int i = names.size() - 1; i >= 0; --i) {
        DefinedName &dn = names[i];
        const int local = dn.localSheet();
        if (local == index)
            names.remove(i);
        else if (local > index)
            Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(local - 1));
    }
}

void WorkbookData::sheetMoved(int from, int to)
{
    for (DefinedName &dn : names) {
        const int local = dn.localSheet();
        if (local < 0)
            continue;
        int moved = local;
        if (local == from)
            moved = to;
        else if (from < to && local > from && local <= to)
            moved = local - 1;
        else if (from > to && local >= to && local < from)
            moved = local + 1;
        Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(moved));
    }
}

QString quotedSheetName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_\\x{0080}-\\x{FFFF}][\\w.\\x{0080}-\\x{FFFF}]*$"));
    static const QRegularExpression looksLikeCell(QStringLiteral("^[A-Za-z]{1,3}[0-9]+$"));
    if (plain.match(name).hasMatch() && !looksLikeCell.match(name).hasMatch())
        return name;
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString renameSheetInFormula(const QString &text, const QString &oldName, const QString &newName)
{
    const QString quotedOld = QLatin1Char('\'') + QString(oldName).replace(QLatin1Char('\''), QLatin1String("''"))
        + QStringLiteral("'!");
    const QString bareOld = oldName + QLatin1Char('!');
    const QString replacement = quotedSheetName(newName) + QLatin1Char('!');
    QString renamed = text;
    renamed.replace(quotedOld, replacement);
    QString out;
    int from = 0;
    for (int at = renamed.indexOf(bareOld); at >= 0; at = renamed.indexOf(bareOld, at + bareOld.size())) {
        const bool boundary = at == 0 || !(renamed.at(at - 1).isLetterOrNumber()
                                           || renamed.at(at - 1) == QLatin1Char('_')
                                           || renamed.at(at - 1) == QLatin1Char('.')
                                           || renamed.at(at - 1) == QLatin1Char('\'')
                                           || renamed.at(at - 1) == QLatin1Char(']'));
        if (!boundary)
            continue;
        out += renamed.mid(from, at - from) + replacement;
        from = at + bareOld.size();
    }
    return from > 0 ? out + renamed.mid(from) : renamed;
}

void WorkbookData::sheetRenamed(const QString &oldName, const QString &newName)
{
    // Defined names, cell formulas and chart series that point into the sheet follow it.
    for (DefinedName &dn : names)
        dn.text = renameSheetInFormula(dn.text, oldName, newName);
    for (const auto &sheet : sheets) {
        auto *data = dynamic_cast<WorksheetData *>(SheetAccess::data(sheet.get()));
        if (!data)
            continue;
        for (auto it = data->formulas.begin(); it != data->formulas.end(); ++it) {
            const QString text = it->formula.formulaText();
            if (!text.contains(QLatin1Char('!')))
                continue;
            const QString renamed = renameSheetInFormula(text, oldName, newName);
            if (renamed == text)
                continue;
            CellFormula formula(renamed, it->formula.reference(), it->formula.formulaType());
            formula.setSharedIndex(it->formula.sharedIndex());
            it->formula = formula;
        }
    }
    for (auto it = types.overrides.begin(); it != types.overrides.end(); ++it) {
        if (it.value() == chartContentType() && parts.contains(it.key()))
            parts.insert(it.key(), renameSheetInChart(parts.value(it.key()), oldName, newName));
    }
}

const QString &chartContentType()
{
    static const QString type = QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    return type;
}

QString replaceCaptures(const QString &text, const QRegularExpression &pattern, int group,
                        const std::function<QString(const QRegularExpressionMatch &)> &replace)
{
    QString out;
    int from = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString replacement = replace(match);
        if (replacement.isNull())
            continue;
        out += text.mid(from, match.capturedStart(group) - from) + replacement;
        from = match.capturedEnd(group);
    }
    return from > 0 ? out + text.mid(from) : text;
}

QByteArray renameSheetInChart(const QByteArray &chart, const QString &oldName, const QString &newName)
{
    static const QRegularExpression seriesFormula(QStringLiteral("(<(?:\\w+:)?f>)([^<]*)(</(?:\\w+:)?f>)"));
    return replaceCaptures(QString::fromUtf8(chart), seriesFormula, 2, [&](const QRegularExpressionMatch &m) {
               return renameSheetInFormula(m.captured(2), oldName, newName);
           }).toUtf8();
}

Workbook::Workbook(WorkbookData *data) : d(data) {}
Workbook::~Workbook() = default;

int Workbook::sheetCount() const
{
    return int(d->sheets.size());
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto &sheet : d->sheets)
        names.append(sheet->sheetName());
    return names;
}

AbstractSheet *Workbook::sheet(int index) const
{
    return index >= 0 && index < int(d->sheets.size()) ? d->sheets[size_t(index)].get() : nullptr;
}

AbstractSheet *Workbook::sheet(const QString &name) const
{
    return d->sheetNamed(name);
}

AbstractSheet *Workbook::activeSheet() const
{
    return d->active;
}

int Workbook::activeSheetIndex() const
{
    return d->indexOf(d->active);
}

bool Workbook::setActiveSheet(int index)
{
    AbstractSheet *s = sheet(index);
    if (!s)
        return false;
    d->active = s;
    return true;
}

bool Workbook::isDate1904() const
{
    return d->date1904;
}

bool Workbook::calculatesOnLoad() const
{
    const QString value = Xml::attribute(d->calcPr, QStringLiteral("fullCalcOnLoad"));
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void Workbook::setDate1904(bool date1904)
{
    d->date1904 = date1904;
}

double Workbook::serialFromDateTime(const QVariant &value, bool *ok) const
{
    bool held = false;
    const double serial = NumberFormats::valueToSerial(value, d->date1904, &held);
    if (ok)
        *ok = held;
    return held ? serial : 0;
}

QDateTime Workbook::dateTimeFromSerial(double serial) const
{
    return NumberFormats::serialToDateTime(serial, d->date1904);
}

bool Workbook::isValidNewSheetName(const QString &name) const
{
    return WorkbookData::isValidName(name) && !d->nameTaken(name);
}

} // namespace Xlsx
