#include "printing/printworker/MessageContext.h"

namespace qv::printworker {

namespace {

MessageContext g_context;

} // namespace

MessageContext CurrentMessage()
{
    return g_context;
}

CurrentConnectionScope::CurrentConnectionScope(CDBConnection* connection) : m_previous(g_context.connection)
{
    g_context.connection = connection;
}

CurrentConnectionScope::~CurrentConnectionScope()
{
    g_context.connection = m_previous;
}

CurrentHeaderScope::CurrentHeaderScope(CEMailHeader* header) : m_previous(g_context.header)
{
    g_context.header = header;
}

CurrentHeaderScope::~CurrentHeaderScope()
{
    g_context.header = m_previous;
}

} // namespace qv::printworker
