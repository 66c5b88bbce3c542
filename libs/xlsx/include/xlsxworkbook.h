#pragma once
#include "xlsx_global.h"
#include "xlsxabstractsheet.h"
#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace Xlsx {

class Document;
class Worksheet;
class WorkbookData;

// The sheets of a document in their order, the active sheet and the date system.
class XLSX_EXPORT Workbook
{
public:
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    int sheetCount() const;
    QStringList sheetNames() const;
    AbstractSheet *sheet(int index) const; // null outside 0..count-1
    AbstractSheet *sheet(const QString &name) const; // exact name; null when none
    int sheetIndex(const QString &name) const; // exact name; -1 when none
    bool isSheetNameTaken(const QString &name) const; // a sheet has the name, ignoring case

    // The active sheet is kept as a sheet, so it stays right after moves and deletes. An index outside the
    // sheets changes nothing (false). On save the active sheet is made visible-facing: a hidden one gives way to
    // the next visible sheet, and it is the only selected tab.
    AbstractSheet *activeSheet() const;
    int activeSheetIndex() const; // -1 without sheets
    bool setActiveSheet(int index);

    bool isDate1904() const;
    void setDate1904(bool date1904);
    // The file read asks for every formula to be computed on opening (calcPr fullCalcOnLoad): the results it
    // stores need not be current. Files this library writes always ask, unless told that every result they store
    // is current: setCalculatesOnLoad(false) (the file then asks no more), true asks again.
    bool calculatesOnLoad() const;
    void setCalculatesOnLoad(bool ask);
    // The workbook part is a macro-enabled one (xlsm): its VBA project travels with it.
    bool isMacroEnabled() const;
    // The attributes of the write reservation (fileSharing: the modify password's hash, salt and spin count, or
    // the legacy 16-bit reservationPassword), as written; empty when the workbook has none. Setting an empty list
    // removes it.
    QVector<QPair<QString, QString>> fileSharing() const;
    void setFileSharing(const QVector<QPair<QString, QString>> &attributes);
    // The attributes of the workbook's protection (workbookProtection: lockStructure, lockWindows and the password's
    // legacy hash or hash, salt and spin count), as written; empty when it has none. Setting an empty list removes it.
    QVector<QPair<QString, QString>> workbookProtection() const;
    void setWorkbookProtection(const QVector<QPair<QString, QString>> &attributes);

    // The serial number a date, time or date-time stands for in this workbook's date system, as Worksheet::write
    // stores it: a time of day (a QTime, or a QDateTime on 1900-01-01) is below 1 in either system, and a date read
    // from a cell comes back as its exact serial. `ok` false for other values, invalid ones and dates the system
    // cannot hold (before 1900-01-01, before 1904-01-01 in the 1904 system, after 9999-12-31).
    double serialFromDateTime(const QVariant &value, bool *ok = nullptr) const;
    // The date-time a serial number stands for, as Worksheet::read gives it: serials below 1 are times of day on
    // 1900-01-01; invalid for negative serials and those after 9999-12-31.
    QDateTime dateTimeFromSerial(double serial) const;
    // The serial that shows, in the date system `toDate1904`, the date `serial` shows in `fromDate1904` (the 1904
    // system counts 1462 days fewer). Times of day (below 1) are the same in both; a date the target system cannot
    // hold keeps its serial.
    static double serialInDateSystem(double serial, bool fromDate1904, bool toDate1904);

    // A name is refused when empty, longer than 31 characters, holding any of /\?*[]:, starting or ending with
    // an apostrophe, or equal to an existing name ignoring case.
    bool isValidNewSheetName(const QString &name) const;

private:
    explicit Workbook(WorkbookData *data);
    WorkbookData *d;
    friend class Document;
    friend class DocumentLoader;
    friend struct SheetAccess;
};

} // namespace Xlsx
