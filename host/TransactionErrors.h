#pragma once
// What ends a mail transaction early. Both are thrown inside the transaction only and caught at
// its end.

namespace qv::host {

// A Win32 error number: 1223 cancelled, 600 to 753 a dial-up error, 112 disk full, 0 a quiet end
// (an upgrade's set-up was started, or the user asked for the self test).
struct Win32Error {
    long code;
};

// The schedule is being stopped (the host closes): the transaction goes straight to its end.
struct TransactionStopped {};

} // namespace qv::host
