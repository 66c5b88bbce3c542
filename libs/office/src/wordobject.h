#pragma once
// What every object of the word processor's documents holds: the application it came from and its document, both
// checked at each use, so an object kept after its document was closed (or the application quit) fails.
#include "docx.h"
#include "object.h"
#include "session.h"

namespace Office {

class WordObject : public Object
{
public:
    WordObject(SessionPtr session, Docx::PackagePtr document)
        : m_session(std::move(session)), m_document(std::move(document))
    {
    }
    bool acceptsSetterCalls() const override { return m_session->flavour == Flavour::Wps; }

protected:
    bool alive() const { return !m_session->quit && m_document && !m_document->closed; }

    SessionPtr m_session;
    Docx::PackagePtr m_document;
};

} // namespace Office
