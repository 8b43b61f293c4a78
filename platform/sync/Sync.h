#pragma once
// Events, waits, critical sections and small timing helpers.
//
// Events are kernel-style objects behind a HANDLE: manual-reset events stay signalled until
// reset; auto-reset events release one waiter and clear themselves. A named event is shared by
// everyone in the process who creates or opens the same name (names compare exactly); it
// lives until its last handle is closed.

#include "platform/wintypes.h"

#include <mutex>

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Creates an event, or opens the existing one of that name (then GetLastError() is
// ERROR_ALREADY_EXISTS and the arguments other than the name are ignored). null on failure.
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
inline HANDLE CreateEvent(void* s, BOOL m, BOOL i, const char* n) { return CreateEventA(s, m, i, n); }
// Opens an existing named event; null (ERROR_FILE_NOT_FOUND) when there is none.
HANDLE OpenEventA(DWORD access, BOOL inherit, const char* name);
inline HANDLE OpenEvent(DWORD a, BOOL i, const char* n) { return OpenEventA(a, i, n); }
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD SYNCHRONIZE = 0x100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;

BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 (+ index), WAIT_TIMEOUT or WAIT_FAILED. milliseconds may be INFINITE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// The state of an event without waiting (true when signalled). Does not reset auto-reset events.
bool IsEventSignalled(HANDLE event);

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);

void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, monotonic; wraps like the 32-bit counter.
DWORD GetTickCount();

// Gives the memory that the heap holds free back to the system, from the heap of every thread.
// A heap keeps what was freed for its next use, and each thread that allocated much has a heap
// of its own: after work that held much at once and has freed it (a mail check of many
// messages, a maildrop its mail program has collected), the process would stay that large for
// as long as it runs. Memory in use is not touched.
void ReleaseFreeHeapMemory();

// Thread priorities; only THREAD_PRIORITY_LOWEST / IDLE change anything (the calling thread's
// nice value is raised). Returns TRUE.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_NORMAL = 0;
BOOL SetCurrentThreadPriority(int priority);
