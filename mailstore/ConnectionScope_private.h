#pragma once
// The connection of one record call: the caller's, or, when the caller passes null, a temporary
// connection made for the call and closed at its end. Get() is null when the temporary
// connection could not be made (that failure is logged already).

#include "mailstore/CDBConnection.h"

#include <memory>

namespace qv::db {

class ConnectionScope {
public:
    explicit ConnectionScope(CDBConnection* given) : m_connection(given)
    {
        if (!given) {
            m_own = std::make_unique<CDBConnection>();
            m_connection = m_own->IsConnected() ? m_own.get() : nullptr;
        }
    }
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;

    CDBConnection* Get() const { return m_connection; }

private:
    std::unique_ptr<CDBConnection> m_own;
    CDBConnection* m_connection;
};

} // namespace qv::db
