#pragma once
// MarkForPrinting: moves a message to a new state; a message moved to state 3 (chosen for
// printing) also gets "PRN: " in its stored file's Subject (PrefixSubject).

#include "mailstore/CMsg.h"

class CDBConnection;

namespace qv::rules {

// 1 when the state was written (whatever became of the prefix), 0 when the update failed; the
// message file is then left as it was.
[[nodiscard]] int MarkForPrinting(long messageID, eMessageState state, CDBConnection* connection);

} // namespace qv::rules
