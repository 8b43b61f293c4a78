#pragma once
// Exit codes of the host program and the limits of its waits.

#include "platform/wintypes.h"

namespace qv::host {

// The program ended normally (also when it was closed while the set-up wizard ran), or another
// instance already runs.
inline constexpr int kExitNormal = 0;
// Start-up failed: the service object, the window or a component could not be made or started.
inline constexpr int kExitStartupFailed = 1;
// The user was asked about an upgrade whose set-up was cancelled.
inline constexpr int kExitUpgradeQuestion = 2;
// The close went on although a mail transaction or a deletion did not stop in time.
inline constexpr int kExitShutdownForced = 3;
// The user cancelled the set-up wizard (the console's Startup returned 1223): the relay did not
// run, and the wizard runs again at the next start.
inline constexpr int kExitSetupCancelled = 4;

// How long a close waits for a running transaction or deletion to stop once it is cancelled.
inline constexpr DWORD kShutdownWaitMs = 60'000;
// A box shown from a transaction closes itself (with its default answer) after this time, so a
// relay with nobody at the keyboard goes on.
inline constexpr DWORD kTransactionBoxTimeoutMs = 600'000;

// How long the web-upgrade check of a transaction may run before it is broken off: the mail of
// that transaction is pulled at most this much later than without it.
inline constexpr DWORD kUpgradeCheckLimitMs = 120'000;

// How long a start waits for an import into the registry store (qvregedit) that is writing now.
inline constexpr DWORD kStoreHoldWaitMs = 10'000;

// How long the end of a mail check waits for the local POP3 server to offer what the check
// stored: a mail program that connects once the check has ended then finds the new mail.
inline constexpr DWORD kOfferWaitMs = 30'000;

} // namespace qv::host
