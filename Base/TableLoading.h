#pragma once
// A table page loading a workbook. TablePage::openWorkbook, chooseSheet and openDataSheet read the file on a
// thread of their own while the window goes on answering; the page holds a Loading around them, so nothing else
// starts on it meanwhile and closing it then is safe.
#include <QPointer>
#include <QString>

class ExcelBase;
class QLabel;
class QObject;
class SheetDoc;
class TransferLink;

namespace TablePage {

// The status of a loaded table: "加载完成", naming a merged title in the sheet's first row, which the table took as
// its header (the columns then have no titles of their own).
QString loadedStatus(const SheetDoc *doc);

// While it lives: the page counts as transferring (the link's widgets rest, drops and presses are refused as
// during a copy), its status reads "正在加载：" and the file's name, and closing the page hides it but keeps it
// until the Loading ends. The status goes back to what it was unless the load set another or a copy goes on.
class Loading
{
public:
    Loading(ExcelBase *page, TransferLink *link, QLabel *status, const QString &fileName);
    ~Loading();
    Loading(const Loading &) = delete;
    Loading &operator=(const Loading &) = delete;

    // The page was closed during the load: the load stops, and tells nothing more.
    bool pageClosed() const;

private:
    ExcelBase *m_page;
    TransferLink *m_link;
    QPointer<QLabel> m_status;
    QString m_before;
    QString m_shown;
    QObject *m_hold;
};

} // namespace TablePage
