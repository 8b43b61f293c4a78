#pragma once
// The exports of the uninstall library (libuninstall.so), which the uninstaller calls before it
// removes the program files. Looked up by name (dlsym); the library exports nothing else.

#include "platform/wintypes.h"

extern "C" {

// Refuses while the host runs: a warning box owned by owner, and -1; nothing is removed.
// Otherwise removes what Quorvex made outside its installed files (the message folders and their
// files, the log, the product's registry branch, the data source "Quorvex", the socket hook, the
// ChainOrder logon entry and the hosts-file section) and returns 0. Each step is tried whatever
// the others gave; their failures are not reported.
__attribute__((visibility("default"))) int UninstInitialize(HWND owner);

// Does nothing; always 1.
__attribute__((visibility("default"))) int UninstUnInitialize();

using PFN_UninstInitialize = int (*)(HWND);
using PFN_UninstUnInitialize = int (*)();

} // extern "C"
