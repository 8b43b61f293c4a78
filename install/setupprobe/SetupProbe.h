#pragma once
// The exports of SetupProbe (libSetupProbe.so), which the installer calls from its scripts.

#define QV_SETUP_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// Shows the information box "Message from Banner" (caption "SetupProbe Message"); 0.
QV_SETUP_PROBE_EXPORT int Banner();

// 1 when the ODBC driver the mail store's data source uses (kDriverName) is registered with the
// ODBC driver manager, else 0.
QV_SETUP_PROBE_EXPORT int VerifyODBC();

namespace qv::setup {
inline constexpr const char* kDriverName = "SQLite3";
}
