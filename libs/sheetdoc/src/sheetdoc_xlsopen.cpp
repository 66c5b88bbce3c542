// Reading an Excel 97-2003 file into a workbook model for the office engine: unlike the display-oriented
// conversion of SheetDoc, every format field of each cell, sheet states, hidden rows and columns, the active sheet
// and the date system are kept, so that a save in xls writes back what was read.
#include "sheetdoc_xls.h"
#include "sheetdoc_p.h"

#include "xls.h"
#include "xlsencryption.h"
#include "xlsxchanges.h"
#include "xlsxworkbook.h"
#include "xlsxdocument.h"
#include "xlsxformulablocks.h"
#include "xlsxsheetprotection.h"
#include "xlsxworksheet.h"

#include <QColor>
#include <QFile>

#include <algorithm>
#include <memory>

namespace {

// A palette index as a colour; automatic (64 and up) is an invalid colour.
QColor paletteColor(const Xls::Workbook &book, int index)
{
    // Indexes 0 to 7 are fixed RGB values, while 8 to 63 read the book's own palette shifted down
    // by eight, so index 10 is palette entry 2. The QColor constructor taking a QRgb ignores
    // alpha, so these values come out opaque although their top byte is zero.
    static const uint32_t fixed[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    if (index >= 0 && index < 8)
        return QColor(QRgb(fixed[index]));
    if (index >= 8 && index < 64)
        return QColor(QRgb(book.palette()[size_t(index - 8)]));
    // Negative indexes end here too. Callers test isValid() and then leave the colour unset in the
    // format instead of storing a wrong one.
    return QColor();
}

// Everything an XF says, as the workbook model holds it.
Xlsx::Format formatOfXf(const Xls::Workbook &book, int xfIndex)
{
    Xlsx::Format format;
    const Xls::ExtendedFormat *xf = book.xf(xfIndex);
    // An XF index the book does not know gives a default format, so the cell is still written,
    // just without formatting.
    if (!xf)
        return format;
    if (const Xls::Font *font = book.font(xf->fontIndex)) {
        format.setFontName(QString::fromStdString(font->name));
        // The font height is stored in twentieths of a point: 200 becomes 10.0.
        format.setFontSize(font->height / 20.0);
        format.setFontBold(font->isBold());
        format.setFontItalic(font->isItalic());
        format.setFontStrikeOut(font->flags & 0x08);
        switch (font->underline) {
        case 1: format.setFontUnderline(Xlsx::Format::FontUnderlineSingle); break;
        case 2: format.setFontUnderline(Xlsx::Format::FontUnderlineDouble); break;
        case 0x21: format.setFontUnderline(Xlsx::Format::FontUnderlineSingleAccounting); break;
        case 0x22: format.setFontUnderline(Xlsx::Format::FontUnderlineDoubleAccounting); break;
        default: format.setFontUnderline(Xlsx::Format::FontUnderlineNone); break;
        }
        const QColor color = paletteColor(book, font->colorIndex);
        if (color.isValid())
            format.setFontColor(color);
    }
    // Pattern 0 means no fill. A number above the last pattern of the enum is skipped too, because
    // the cast below would produce a value the enum does not name.
    if (const int pattern = xf->fillPattern(); pattern > 0 && pattern <= Xlsx::Format::PatternGray0625) {
        format.setFillPattern(Xlsx::Format::FillPattern(pattern));
        const QColor foreground = paletteColor(book, xf->fillColorIndex());
        const QColor background = paletteColor(book, xf->fillBackgroundColorIndex());
        if (pattern == Xlsx::Format::PatternSolid) {
            // A solid fill shows its pattern colour, which the format keeps as its background colour (written
            // as the fill's fgColor).
            if (foreground.isValid())
                format.setPatternBackgroundColor(foreground);
        } else {
            if (foreground.isValid())
                format.setPatternForegroundColor(foreground);
            if (background.isValid())
                format.setPatternBackgroundColor(background);
        }
    }
    // The four line styles sit in the low 16 bits of borderLines, one nibble each, in the order
    // left, right, top, bottom: 0x0021 gives a left style of 1, a right style of 2 and no line at
    // the top or bottom.
    const int styles[] = {int(xf->borderLines & 0x0F), int(xf->borderLines >> 4 & 0x0F),
                          int(xf->borderLines >> 8 & 0x0F), int(xf->borderLines >> 12 & 0x0F)};
    // Colour indexes take seven bits each: left and right from bits 16 and 23 of borderLines, top
    // and bottom from bits 0 and 7 of borderColors. The order matches the styles array, as both
    // are indexed by the same side below.
    const int colors[] = {int(xf->borderLines >> 16 & 0x7F), int(xf->borderLines >> 23 & 0x7F),
                          int(xf->borderColors & 0x7F), int(xf->borderColors >> 7 & 0x7F)};
    if (styles[0] || styles[1] || styles[2] || styles[3]) {
        using Style = Xlsx::Format::BorderStyle;
        // A nibble can hold up to 15, so each style is capped at 13 before the cast; 14 and 15
        // both become 13.
        format.setLeftBorderStyle(Style(std::min(styles[0], 13)));
        format.setRightBorderStyle(Style(std::min(styles[1], 13)));
        format.setTopBorderStyle(Style(std::min(styles[2], 13)));
        format.setBottomBorderStyle(Style(std::min(styles[3], 13)));
        // The setters stand in the same left, right, top, bottom order as styles and colors.
        // Changing the order in one of the three arrays means changing it in all of them.
        void (Xlsx::Format::*setColor[])(const QColor &) = {&Xlsx::Format::setLeftBorderColor,
                                                           &Xlsx::Format::setRightBorderColor,
                                                           &Xlsx::Format::setTopBorderColor,
                                                           &Xlsx::Format::setBottomBorderColor};
        for (int side = 0; side < 4; ++side) {
            const QColor color = paletteColor(book, colors[side]);
            // A side without a line gets no colour, even if the record holds one for it.
            if (styles[side] && color.isValid())
                (format.*setColor[side])(color);
        }
    }
    // Both alignments are cast straight to the model's enums, so they are capped first: a vertical
    // value of 6 becomes 4.
    format.setHorizontalAlignment(Xlsx::Format::HorizontalAlignment(std::min(xf->horizontalAlignment(), 7)));
    format.setVerticalAlignment(Xlsx::Format::VerticalAlignment(std::min(xf->verticalAlignment(), 4)));
    format.setTextWrap(xf->alignment & 0x08);
    // One byte holds both settings: the low four bits are the indent, 0 to 15, and bit 0x10 is
    // shrink to fit. A byte of 0x13 means an indent of 3 with shrinking on.
    format.setIndent(xf->indentAndShrink & 0x0F);
    format.setShrinkToFit(xf->indentAndShrink & 0x10);
    format.setRotation(xf->rotation);
    // A FORMAT record's code goes with the format byte for byte, also under a built-in id whose code it changes.
    const std::string *code = book.numberFormat(xf->formatIndex);
    // The index has to be set before the test below, which compares the code the format now
    // reports with the file's. Indexes from 164 up take the file's code whenever there is one;
    // lower ones take it just where it differs, so an unchanged built-in format stays a plain
    // index.
    format.setNumberFormatIndex(xf->formatIndex);
    if (code && !code->empty() && (xf->formatIndex >= 164 || format.numberFormat() != QString::fromStdString(*code)))
        format.setNumberFormat(QString::fromStdString(*code));
    return format;
}

// Shared by the full load and by printAsXlsSheet, so a field added here reaches both.
Xlsx::PageSetup pageSetupOf(const Xls::PageSetup &page)
{
    Xlsx::PageSetup setup;
    // Paper size, scale, resolution and orientation are copied just when the file marks them as
    // filled in; otherwise the defaults of the new setup stand. Orientation has a further flag of
    // its own. The margins, fit and header fields below are taken regardless.
    if (page.printerFields) {
        setup.paperSize = page.paperSize;
        setup.scale = page.scale;
        setup.horizontalDpi = page.horizontalDpi;
        setup.verticalDpi = page.verticalDpi;
        if (page.orientationSet)
            setup.orientation = page.landscape ? Xlsx::PageSetup::Landscape : Xlsx::PageSetup::Portrait;
    }
    setup.firstPageNumber = page.firstPageNumber;
    setup.useFirstPageNumber = page.useFirstPageNumber;
    setup.fitToWidth = page.fitWidth;
    setup.fitToHeight = page.fitHeight;
    setup.overThenDown = page.overThenDown;
    setup.fitToPage = page.fitToPage;
    setup.leftMargin = page.left;
    setup.rightMargin = page.right;
    setup.topMargin = page.top;
    setup.bottomMargin = page.bottom;
    setup.headerMargin = page.header;
    setup.footerMargin = page.footer;
    setup.horizontalCentered = page.horizontalCentered;
    setup.verticalCentered = page.verticalCentered;
    setup.gridLines = page.gridLines;
    setup.headings = page.headings;
    setup.oddHeader = QString::fromStdString(page.headerText);
    setup.oddFooter = QString::fromStdString(page.footerText);
    return setup;
}

// Print_Area or Print_Titles of an xls sheet as the print names of `sheet`; areas spanning every row or every
// column of the format are whole columns or whole rows.
void setPrintName(Xlsx::Worksheet *sheet, const Xls::Workbook::DefinedName &name)
{
    // The full load passes the result of a dynamic_cast, which is null when the name's sheet index
    // does not lead to a worksheet; the name is then dropped.
    if (!sheet)
        return;
    // The name's formula text is split into cell ranges, since one name can cover several areas,
    // such as title rows together with title columns.
    const QList<Xlsx::CellRange> blocks = Xlsx::formulaBlocks(QString::fromStdString(name.formula));
    if (name.name == "Print_Area") {
        sheet->setPrintArea(blocks);
        return;
    }
    // The old format ends at column 256 and row 65536, so a block reaching those limits is widened
    // to the model's own limits. $A$1:$IV$2 becomes rows 1 to 2 across MaxColumns, and
    // $A$1:$B$65536 becomes columns A to B down to MaxRows. A block covering the whole sheet
    // counts as rows, as that test comes first. Blocks that span neither way are ignored, and a
    // later block of the same kind replaces an earlier one.
    Xlsx::CellRange rows, columns;
    for (const Xlsx::CellRange &block : blocks) {
        if (block.firstColumn() == 1 && block.lastColumn() >= 256)
            rows = Xlsx::CellRange(block.firstRow(), 1, block.lastRow(), Xlsx::MaxColumns);
        else if (block.firstRow() == 1 && block.lastRow() >= 65536)
            columns = Xlsx::CellRange(1, block.firstColumn(), Xlsx::MaxRows, block.lastColumn());
    }
    sheet->setPrintTitles(rows, columns);
}

} // namespace

// Gives an existing worksheet the print settings alone: page setup plus the built-in print names
// that belong to sheetIndex, which counts from zero. Names without a readable formula are passed
// over, so they do not clear anything already set.
void SheetDocPrivate::printAsXlsSheet(const Xls::Workbook &book, const Xls::Worksheet &sheet, int sheetIndex,
                                      Xlsx::Worksheet &to)
{
    to.setPageSetup(pageSetupOf(sheet.pageSetup()));
    for (const Xls::Workbook::DefinedName &name : book.definedNames())
        if (name.builtIn && name.sheet == sheetIndex && !name.formula.empty()
            && (name.name == "Print_Area" || name.name == "Print_Titles"))
            setPrintName(&to, name);
}

namespace {

// The allowed actions of an xls sheet's protection by bit, and the xlsx attributes refusing them: those refused by
// default turned off for an allowed action, the selections (allowed by default) turned on for a refused one.
const struct {
    // Position of the action in the sheet's allowed mask, where a set bit permits the action. The
    // attributes say the opposite, "1" refusing it, so code using this table in either direction
    // has to invert.
    int bit;
    const char *name;
    bool refusedByDefault;
} protectedActions[] = {{2, "formatCells", true},   {3, "formatColumns", true}, {4, "formatRows", true},
                        {5, "insertColumns", true}, {6, "insertRows", true},    {7, "insertHyperlinks", true},
                        {8, "deleteColumns", true}, {9, "deleteRows", true},    {10, "selectLockedCells", false},
                        {11, "sort", true},         {12, "autoFilter", true},   {13, "pivotTables", true},
                        {14, "selectUnlockedCells", false}};

// A 16-bit password hash as the xlsx attributes hold it: four upper-case hex digits.
QString legacyHashText(uint16_t hash)
{
    // Padding keeps leading zeros, so 0xAB becomes "00AB".
    return QStringLiteral("%1").arg(hash, 4, 16, QLatin1Char('0')).toUpper();
}

// The first attribute with the given name decides: "1", or "true" in any case, is on, and any
// other text is off. The fallback applies when the attribute is absent, which lets callers pass
// the xlsx default.
bool attributeOn(const QVector<QPair<QString, QString>> &attributes, const char *name, bool fallback)
{
    for (const auto &[key, value] : attributes)
        if (key == QLatin1String(name))
            return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return fallback;
}

} // namespace

// Turns the protection record of an xls sheet into xlsx attributes; xlsSheetProtection does the
// reverse with the same table. Flags and a password without the sheet flag itself write nothing.
void SheetDocPrivate::protectAsXlsSheet(const Xls::SheetProtection &protection, Xlsx::Worksheet &to)
{
    if (!protection.sheet)
        return;
    QVector<QPair<QString, QString>> attributes;
    // A hash of zero stands for no password, so the attribute is left out.
    if (protection.passwordHash)
        attributes.append({QStringLiteral("password"), legacyHashText(protection.passwordHash)});
    attributes.append({QStringLiteral("sheet"), QStringLiteral("1")});
    if (protection.objects)
        attributes.append({QStringLiteral("objects"), QStringLiteral("1")});
    if (protection.scenarios)
        attributes.append({QStringLiteral("scenarios"), QStringLiteral("1")});
    // The mask is optional. Without it no action attributes are written, and the xlsx defaults
    // hold for all of them.
    if (protection.allowed) {
        for (const auto &action : protectedActions) {
            // Just departures from the default are written. Bit 2 set gives formatCells="0", and
            // bit 10 clear gives selectLockedCells="1"; the opposite states add nothing.
            const bool allowed = (*protection.allowed >> action.bit) & 1;
            if (action.refusedByDefault && allowed)
                attributes.append({QLatin1String(action.name), QStringLiteral("0")});
            else if (!action.refusedByDefault && !allowed)
                attributes.append({QLatin1String(action.name), QStringLiteral("1")});
        }
    }
    Xlsx::setSheetProtection(to, attributes);
}

void SheetDocPrivate::protectAsXlsWorkbook(const Xls::Workbook &book, Xlsx::Workbook &to)
{
    // The modify password is independent of the locks, so it is stored before the early return
    // below; otherwise a book with this password and no locks would lose it.
    if (const std::optional<uint16_t> hash = book.modifyPasswordHash())
        to.setFileSharing({{QStringLiteral("reservationPassword"), legacyHashText(*hash)}});
    const Xls::WorkbookProtection protection = book.workbookProtection();
    if (!protection.structure && !protection.windows && !protection.revisions)
        return;
    QVector<QPair<QString, QString>> attributes;
    // Each password goes along only with a lock it belongs to: this one with structure or windows,
    // the next with revisions. A hash whose lock is off is dropped.
    if (protection.passwordHash && (protection.structure || protection.windows))
        attributes.append({QStringLiteral("workbookPassword"), legacyHashText(protection.passwordHash)});
    if (protection.revisionsPasswordHash && protection.revisions)
        attributes.append({QStringLiteral("revisionsPassword"), legacyHashText(protection.revisionsPasswordHash)});
    if (protection.structure)
        attributes.append({QStringLiteral("lockStructure"), QStringLiteral("1")});
    if (protection.windows)
        attributes.append({QStringLiteral("lockWindows"), QStringLiteral("1")});
    if (protection.revisions)
        attributes.append({QStringLiteral("lockRevision"), QStringLiteral("1")});
    to.setWorkbookProtection(attributes);
}

// The way back from xlsx attributes to an xls record. passwordLost reports that the sheet had a
// password which a 16-bit hash cannot carry, so the caller can tell that protection survives
// without it.
Xls::SheetProtection SheetDocPrivate::xlsSheetProtection(const QVector<QPair<QString, QString>> &attributes,
                                                         bool &passwordLost)
{
    passwordLost = false;
    Xls::SheetProtection protection;
    protection.sheet = attributeOn(attributes, "sheet", false);
    if (!protection.sheet)
        return protection;
    protection.objects = attributeOn(attributes, "objects", false);
    protection.scenarios = attributeOn(attributes, "scenarios", false);
    // Bits 0 and 1 permit editing objects and scenarios, so they are the inverse of the two flags;
    // the table supplies the bits from 2 up. With nothing but sheet="1" the result is 0x4403:
    // these two bits plus the two selections, which are allowed by default.
    uint32_t allowed = (protection.objects ? 0 : 0x1) | (protection.scenarios ? 0 : 0x2);
    for (const auto &action : protectedActions) // an attribute on refuses its action
        if (!attributeOn(attributes, action.name, action.refusedByDefault))
            allowed |= 1u << action.bit;
    protection.allowed = allowed;
    bool legacy = false;
    for (const auto &[key, value] : attributes) {
        if (key == QLatin1String("password")) {
            bool ok = false;
            // The text is read as hexadecimal. If it does not parse or exceeds 0xFFFF, the hash
            // becomes 0 and the password does not count as a legacy one. Should the attribute
            // occur twice, the last one decides.
            const uint hash = value.toUInt(&ok, 16);
            legacy = ok && hash <= 0xFFFF;
            protection.passwordHash = legacy ? uint16_t(hash) : 0;
        }
    }
    // A newer hashValue counts as lost just when no usable 16-bit hash stands beside it. A sheet
    // with neither had no password to lose.
    passwordLost = !legacy && std::any_of(attributes.cbegin(), attributes.cend(), [](const auto &attribute) {
        return attribute.first == QLatin1String("hashValue") && !attribute.second.isEmpty();
    });
    return protection;
}

// Loads the whole book into document and puts what the model does not take into extras. A false
// return can come after sheets have already been added, so the document is complete only on true.
bool SheetDocXls::xls_to_document(const QString &path, Xlsx::Document &document, Extras &extras,
                                  const QString &password)
{
    extras = Extras();
    Xls::OpenError error = Xls::OpenError::None;
    std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(path).toStdString(), &error);
    // Decryption is tried just for a file reported as encrypted and with a password at hand. An
    // encrypted file without one leaves book null and fails at the check below.
    if (!book && error == Xls::OpenError::Encrypted && !password.isEmpty()) {
        // Decrypted in memory; the clear bytes never reach the disk.
        QFile file(path);
        // The size is checked first because the whole file is read into memory next.
        if (quint64(file.size()) > Xls::MaxFileSize || !file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray encrypted = file.readAll();
        std::vector<uint8_t> plain;
        if (Xls::decryptFile(reinterpret_cast<const uint8_t *>(encrypted.constData()), size_t(encrypted.size()),
                             password.toStdString(), plain)
            != Xls::DecryptResult::Ok)
            return false;
        book = Xls::Workbook::openFromMemory(plain.data(), plain.size());
        extras.encrypted = true;
        extras.plainFile = QByteArray(reinterpret_cast<const char *>(plain.data()), int(plain.size()));
    }
    if (!book || book->sheetCount() == 0)
        return false;
    SheetDocPrivate::protectAsXlsWorkbook(*book, *document.workbook());
    // This covers what the book reports as a whole; the sheet loop adds objects found on single
    // sheets.
    extras.objects = book->hasDrawings() || book->hasMacros();
    // The print area and titles of a sheet go into the model; the other names stay beside it.
    QVector<Xls::Workbook::DefinedName> printNames;
    const std::vector<Xls::Workbook::DefinedName> definedNames = book->definedNames();
    // The position n goes into each kept entry, counted over the book's full list. Skipped names
    // and print names count as well, so with a print area at 0 and an ordinary name at 1, the
    // ordinary one is stored with 1.
    for (size_t n = 0; n < definedNames.size(); ++n) {
        const Xls::Workbook::DefinedName &name = definedNames[n];
        if (name.name.empty())
            continue;
        // A name whose formula does not read stays as the file stores it.
        if (name.formula.empty())
            extras.names.append({QString::fromStdString(name.name), QString(), name.sheet, name.hidden, int(n)});
        else if (name.builtIn && name.sheet >= 0 && (name.name == "Print_Area" || name.name == "Print_Titles"))
            printNames.append(name);
        else
            extras.names.append({QString::fromStdString(name.name), QString::fromStdString(name.formula), name.sheet,
                                 name.hidden, int(n)});
    }
    // The model formats keep a built-in index as such when its code matches, so the codes the file
    // itself gives for 5 to 8 and 41 to 44 are also recorded here by index.
    for (const Xls::NumberFormat &format : book->numberFormats()) {
        if ((format.index >= 5 && format.index <= 8) || (format.index >= 41 && format.index <= 44))
            extras.builtInFormatCodes.insert(format.index, QString::fromStdString(format.code));
    }
    document.workbook()->setDate1904(book->isDate1904());
    // Many cells share few XFs, so each is converted once and looked up afterwards. The finished
    // map also goes to extras, and therefore holds just the XFs that cells refer to.
    QHash<int, Xlsx::Format> formats;
    auto formatOf = [&](int xf) {
        auto at = formats.find(xf);
        if (at == formats.end())
            at = formats.insert(xf, formatOfXf(*book, xf));
        return at.value();
    };
    for (int s = 0; s < book->sheetCount(); ++s) {
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(s);
        // The sheet has to be parsed before its cells, merges and settings are read. One sheet
        // that fails to parse, or that the document refuses to add, ends the whole load.
        if (sheet->parse() != Xls::ParseResult::Ok || !document.addSheet(QString::fromStdString(sheet->name())))
            return false;
        extras.objects = extras.objects || sheet->hasObjects();
        if (sheet->hasObjects())
            extras.objectSheets.insert(s);
        // The sheet just added is taken to be the current one, so nothing may change the current
        // sheet between addSheet and this line.
        Xlsx::Worksheet *out = document.currentWorksheet();
        const Xls::SheetVisibility visibility = book->sheets()[size_t(s)].visibility;
        out->setSheetState(visibility == Xls::SheetVisibility::VeryHidden ? Xlsx::AbstractSheet::SS_VeryHidden
                           : visibility == Xls::SheetVisibility::Hidden   ? Xlsx::AbstractSheet::SS_Hidden
                                                                          : Xlsx::AbstractSheet::SS_Visible);
        // Merges first: merging blanks the covered cells, whose own values and formats are written after.
        for (const Xls::MergedRange &m : sheet->mergedRanges()) {
            // A range of one cell is no merge and is skipped. File positions count from zero and
            // the model's from one: rows 0 to 1 and columns 0 to 2 become CellRange(1, 1, 2, 3).
            if (m.firstRow != m.lastRow || m.firstColumn != m.lastColumn)
                out->mergeCells(Xlsx::CellRange(m.firstRow + 1, m.firstColumn + 1, m.lastRow + 1, m.lastColumn + 1));
        }
        // formulas collects cells whose formula could not be read, and errors collects error
        // values that are not formula results. Both use the one-based row and column as key.
        QSet<qint64> formulas, errors;
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (const Xls::Cell &cell : sheet->cellsInRow(r)) {
                const int row = r + 1, column = cell.column + 1;
                std::string formula;
                if (cell.recordType == Xls::RecordType::Formula) {
                    // When the formula cannot be read, the cell is noted here and, with the text
                    // empty, its stored result is written as a plain value below.
                    if (!sheet->formula(r, cell.column, formula))
                        formulas.insert(cellKey(row, column));
                } else if (cell.type == Xls::ValueType::Error) {
                    errors.insert(cellKey(row, column));
                }
                const Xlsx::Format format = formatOf(cell.xfIndex);
                QVariant value;
                // An Empty cell leaves value invalid, which later selects writeBlank, so a cell
                // with nothing but formatting keeps its format.
                switch (cell.type) {
                case Xls::ValueType::Number: value = cell.number; break;
                case Xls::ValueType::Boolean: value = cell.number != 0; break;
                case Xls::ValueType::Text:
                case Xls::ValueType::Error: value = SheetDocPrivate::xlsText(cell.text()); break;
                case Xls::ValueType::Empty: break;
                }
                // If the book's formulas were never computed, an empty text is no real result.
                // Clearing it writes the formula without a stored value instead of with an empty
                // string.
                if (!formula.empty() && cell.type == Xls::ValueType::Text && cell.text().empty()
                    && !book->formulasComputed())
                    value = QVariant();
                // An error stays an error of its kind.
                const bool written = !formula.empty()
                    ? out->writeFormula(row, column, Xlsx::CellFormula(QString::fromStdString(formula)), format, value)
                    : cell.type == Xls::ValueType::Error && out->writeError(row, column, value.toString(), format)
                    ? true
                    : value.isValid() ? out->write(row, column, value, format)
                                      : out->writeBlank(row, column, format);
                // If writeError declines the text, the cell has already been tried again as an
                // ordinary value, so false here means that the last attempt failed too.
                if (!written)
                    return false;
            }
        }
        // Appended for each sheet even when empty, so that the position in these lists equals the
        // sheet index.
        extras.formulaCells.append(formulas);
        extras.errorCells.append(errors);
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            const Xls::RowInfo &info = sheet->rowInfo(r);
            if (!info.present)
                continue;
            // A height is set when the row is flagged as having its own (bit 0x40) or differs from
            // the sheet's default; other rows keep following the default. Heights are in
            // twentieths of a point, so 300 becomes 15.0.
            if ((info.options & 0x40) || info.height != sheet->defaultRowHeight())
                out->setRowHeight(r + 1, info.height / 20.0);
            if (info.isHidden())
                out->setRowHidden(r + 1, true);
        }
        out->setPageSetup(pageSetupOf(sheet->pageSetup()));
        SheetDocPrivate::protectAsXlsSheet(sheet->protection(), *out);
        for (const Xls::ColumnInfo &info : sheet->columnInfos()) {
            // The last column is capped at 255, the highest zero-based column of an xls sheet,
            // before the shift to one-based: a record for 0 to 256 becomes 1 to 256. A record
            // starting beyond that end is skipped.
            const int first = info.firstColumn + 1, last = std::min<int>(info.lastColumn, 255) + 1;
            if (first > last)
                continue;
            // Widths are stored in 1/256 of a character: 2304 becomes 9.0.
            out->setColumnWidth(first, last, info.width / 256.0);
            if (info.isHidden())
                out->setColumnHidden(first, last, true);
        }
    }
    extras.xfFormats = formats;
    // Print names waited until now because each refers to its sheet by index, and the sheets exist
    // only after the loop.
    for (const Xls::Workbook::DefinedName &name : printNames)
        setPrintName(dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(name.sheet)), name);
    // Set after the loop, once the sheet it refers to has been added.
    document.workbook()->setActiveSheet(book->activeSheet());
    // The cells were written through the model, yet they are what the file holds: its formulas' stored results
    // stand until something they read changes.
    Xlsx::clearChanges(*document.workbook());
    return true;
}
