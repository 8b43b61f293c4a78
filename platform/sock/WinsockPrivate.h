#pragma once
// Helpers shared by the Winsock functions' sources.

#include "platform/sock/Winsock.h"

namespace qv::sock {

// True once WSAStartup has been called (and not all its calls undone by WSACleanup);
// otherwise sets WSANOTINITIALISED and answers false.
bool WinsockReady();
// WinsockReady, and s is an open socket of this layer (else WSAENOTSOCK).
bool ReadySocket(SOCKET s);

// The Winsock error number for an errno value.
int WsaErrorFromErrno(int error);

// Sets the thread's last error and answers SOCKET_ERROR.
inline int Fail(int wsaError)
{
    WSASetLastError(wsaError);
    return SOCKET_ERROR;
}

} // namespace qv::sock
