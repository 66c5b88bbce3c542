#pragma once
// The call-mode base of the page-setup workers: reading a sheet's whole page setup into a PageInfo, writing the
// scaling of the print (a zoom or a fit-to-pages size) and writing a whole PageInfo onto a sheet. Each works on the
// PageSetup object of one sheet, which the caller obtained and keeps.
#include "tools/print/PrintInfo.h"
#include "workers/WorkerCom.h"

class WorkerPrint : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerPrint(QObject *parent = nullptr);

    // Fills every field of `pageInfo` from the sheet's page setup; a property the suite refuses reads as an empty
    // value. A missing object or record is reported through workerOnError and leaves the record as it was.
    void getPageInfo(XlsxPrint::PageInfo *pageInfo, QAxObject *pageSetup);
    // Fits the print to `wide` x `tall` pages when the zoom is the boolean false and a positive page count of
    // integer type is given (the counts go as unsigned integers under WPS); otherwise writes the zoom alone. Failed
    // writes are warned; the result is that of the last write.
    bool setPageScare(QAxObject *pageSetup, const QVariant &wide, const QVariant &tall, const QVariant &zoom);
    // Writes the record property by property, stopping at the first refusal: false, with `log` replaced by what
    // was refused. A print quality of 0 (or none) is not written. Success leaves `log` as it was.
    bool setPageInfo(QAxObject *pageSetup, const XlsxPrint::PageInfo &pageInfo, QString &log);
};
