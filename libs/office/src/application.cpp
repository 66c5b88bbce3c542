/*
 * Answers the application-level calls of the automation model. start() turns a ProgID into a new
 * session holding a flavour and the collections it offers, and member() then routes each member
 * name to a getter or setter. The settings and the quit flag live in that session, which is also
 * handed to the workbooks and documents collections, so they work on the same state. After quit()
 * the session stays allocated for whoever holds it, but property reads and writes here fail.
 */
#include "application.h"

#include "documents.h"
#include "range.h"
#include "seam.h"
#include "workbooks.h"

#include <QPrinterInfo>

namespace Office {

const Member *Application::member(QLatin1String name) const
{
    // Static, so one table serves all applications: an entry must not hold a particular instance.
    // A null third field means the member has no setter.
    static const Member table[] = {
        {"Workbooks", OFFICE_GET(Application, workbooks), nullptr},
        {"Documents", OFFICE_GET(Application, documents), nullptr},
        {"Visible", OFFICE_GET(Application, visible), OFFICE_SET(Application, setVisible)},
        {"DisplayAlerts", OFFICE_GET(Application, displayAlerts), OFFICE_SET(Application, setDisplayAlerts)},
        {"ScreenUpdating", OFFICE_GET(Application, screenUpdating), OFFICE_SET(Application, setScreenUpdating)},
        {"Path", OFFICE_GET(Application, path), nullptr},
        {"Name", OFFICE_GET(Application, name), nullptr},
        {"Version", OFFICE_GET(Application, version), nullptr},
        {"ActivePrinter", OFFICE_GET(Application, activePrinter), nullptr},
        {"Quit", OFFICE_GET(Application, quit), nullptr},
        {"Union", [](Object &, const QVariantList &args) { return RangeAreas::unionOf(args); }, nullptr},
    };
    return findMember(table, name);
}

ObjectPtr Application::start(const QString &progId)
{
    const QString id = progId.trimmed();
    // Each branch below sets the flavour and only the collection flags it changes; the others keep
    // the values Session starts with.
    auto session = std::make_shared<Session>();
    if (id.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0) {
        session->flavour = Flavour::Microsoft;
    } else if (id.compare(QLatin1String("ket.Application"), Qt::CaseInsensitive) == 0) {
        session->flavour = Flavour::Wps;
    } else if (id.compare(QLatin1String("kwps.Application"), Qt::CaseInsensitive) == 0) {
        // WPS answers both the spreadsheet and the word processor under this ProgID.
        session->flavour = Flavour::Wps;
        session->documents = true;
    } else if (id.compare(QLatin1String("Word.Application"), Qt::CaseInsensitive) == 0) {
        session->flavour = Flavour::Microsoft;
        // Without this flag workbooks() fails and name() answers with the word processor's name.
        session->spreadsheets = false;
        session->documents = true;
    } else {
        return nullptr;
    }
    return std::make_shared<Application>(session);
}

bool Application::assign(bool &setting, const QVariant &value)
{
    // A false return leaves the setting untouched. The test looks at the type only, so a text
    // passes it: "0", "false" and an empty text then store false, other texts true.
    if (!alive() || !value.canConvert<bool>())
        return false;
    setting = value.toBool();
    return true;
}

Reply Application::workbooks(const QVariantList &)
{
    if (!alive() || !m_session->spreadsheets)
        return Reply::failed();
    // A new wrapper on each call; what it works on is the shared session.
    return Reply(ObjectPtr(std::make_shared<Workbooks>(m_session)));
}

Reply Application::documents(const QVariantList &)
{
    if (!alive() || !m_session->documents)
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Documents>(m_session)));
}

Reply Application::activePrinter(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // The printer a PrintOut reaches; like the suites, none to name is a failure.
    const Seam::PrintTarget target = Seam::printTarget();
    if (!target.available)
        return Reply::failed();
    // Decided before the system is asked, so printing to a folder has a name even where no default
    // printer exists.
    if (target.toFolder)
        return Reply(QStringLiteral("PDF"));
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return printer.isNull() ? Reply::failed() : Reply(printer.printerName());
}

Reply Application::path(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const QString replaced = Seam::installPath();
    if (!replaced.isEmpty())
        return Reply(replaced);
    // Callers tell the suites apart by the install path.
    return Reply(m_session->flavour == Flavour::Wps ? QStringLiteral("/opt/tabulon/office/WPS Office")
                                                    : QStringLiteral("/opt/tabulon/office/Microsoft Office"));
}

Reply Application::name(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // Only the spreadsheets flag picks the name, so the documents flag that kwps.Application turns
    // on has no effect on it.
    if (m_session->flavour == Flavour::Wps)
        return Reply(m_session->spreadsheets ? QStringLiteral("WPS Spreadsheets") : QStringLiteral("WPS Writer"));
    return Reply(m_session->spreadsheets ? QStringLiteral("Microsoft Excel") : QStringLiteral("Microsoft Word"));
}

Reply Application::version(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(m_session->flavour == Flavour::Wps ? QStringLiteral("12.0") : QStringLiteral("16.0"));
}

Reply Application::quit(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // Alerts are never asked: whatever was not saved is dropped.
    m_session->closeAll();
    // Set last, so the session still counts as running while its contents are closed. A second
    // Quit fails at the check above.
    m_session->quit = true;
    return Reply::done();
}

} // namespace Office
