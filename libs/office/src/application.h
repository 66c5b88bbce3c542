#pragma once
// The application object: what setControl() starts. Its settings are kept; its collections give the workbooks
// (spreadsheet suites) and the documents (word processors).
#include "object.h"
#include "session.h"

namespace Office {

class Application : public Object
{
public:
    explicit Application(SessionPtr session) : m_session(std::move(session)) {}
    const char *typeName() const override { return "Application"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_session->flavour == Flavour::Wps; }

    // The application a ProgID starts, or null when no suite answers it.
    static ObjectPtr start(const QString &progId);

    Reply workbooks(const QVariantList &args);
    Reply documents(const QVariantList &args);
    Reply path(const QVariantList &args);
    Reply activePrinter(const QVariantList &args);
    Reply name(const QVariantList &args);
    Reply version(const QVariantList &args);
    Reply quit(const QVariantList &args);
    Reply visible(const QVariantList &) { return alive() ? Reply(m_session->visible) : Reply::failed(); }
    Reply displayAlerts(const QVariantList &) { return alive() ? Reply(m_session->displayAlerts) : Reply::failed(); }
    Reply screenUpdating(const QVariantList &) { return alive() ? Reply(m_session->screenUpdating) : Reply::failed(); }
    bool setVisible(const QVariant &value) { return assign(m_session->visible, value); }
    bool setDisplayAlerts(const QVariant &value) { return assign(m_session->displayAlerts, value); }
    bool setScreenUpdating(const QVariant &value) { return assign(m_session->screenUpdating, value); }

private:
    bool alive() const { return !m_session->quit; }
    bool assign(bool &setting, const QVariant &value);
    SessionPtr m_session;
};

} // namespace Office
