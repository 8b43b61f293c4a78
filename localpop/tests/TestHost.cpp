#include "localpop/tests/TestHost.h"

#include "mailstore/CMsg.h"

namespace qv::test {

void TestHost::CountUnread()
{
    CMsg counter;
    m_unread.store(counter.DBGetMsgCount(1, eStateProcessed, nullptr));
    ++m_countCalls;
}

} // namespace qv::test
