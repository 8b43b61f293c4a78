#pragma once
// The POSIX side of the socket layer. These functions are the only code that includes the C
// library's socket headers; the Winsock functions (Winsock.cpp) call them with plain numbers
// and byte buffers, since the two sets of declarations cannot meet in one translation unit.
// Addresses are passed as the bytes of an IPv4 socket address, whose layout is the same on
// both sides. Every function answers -1 on failure and leaves errno set, unless it says
// otherwise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::sock::posix {

// Integer socket options the layer supports, whatever their numbers on either side.
enum class Option { ReuseAddr, KeepAlive, DontRoute, Broadcast, OobInline, SendBuffer, ReceiveBuffer,
                    Type, AcceptConn, NoDelay };

int Socket(int type, int protocol);
int Bind(int fd, const void* address, int length);
int Listen(int fd, int backlog);
int Accept(int fd, void* address, int* length);
int Connect(int fd, const void* address, int length);
int LocalName(int fd, void* address, int* length);
int PeerName(int fd, void* address, int* length);
// flags: MSG_OOB 1, MSG_PEEK 2, MSG_DONTROUTE 4 (the same bits on both sides). Send never
// raises SIGPIPE.
long Send(int fd, const void* buffer, std::size_t length, int flags);
long Receive(int fd, void* buffer, std::size_t length, int flags);
// how: 0 receiving, 1 sending, 2 both.
int Shutdown(int fd, int how);
int Close(int fd);

int SetNonBlocking(int fd, bool on);
int BytesReadable(int fd, int* count);
int SetOption(int fd, Option option, int value);
int GetOption(int fd, Option option, int* value);
// Time-outs in milliseconds, 0 for none.
int SetTimeout(int fd, bool receive, std::uint32_t ms);
int GetTimeout(int fd, bool receive, std::uint32_t* ms);
int SetLinger(int fd, bool on, int seconds);
int GetLinger(int fd, bool* on, int* seconds);
// The socket's pending error (an errno value, 0 for none), which reading clears.
int TakePendingError(int fd, int* error);

struct PollEntry {
    int fd;
    bool wantRead, wantWrite, wantExcept;
    bool readable, writable, exceptional; // out
};
// timeoutMs < 0 waits for ever. Answers the number of entries with a result.
int Poll(std::vector<PollEntry>& entries, int timeoutMs);

enum class Lookup { Found, NotFound, TryAgain, NoRecovery, NoData, NoMemory, SystemError };
// IPv4 addresses (network byte order) of a name, in the resolver's order. SystemError leaves
// errno set.
Lookup ResolveIPv4(const char* name, std::string* canonicalName, std::vector<std::uint32_t>* addresses);
// The BSD forms of a dotted address; false when the text is not one.
bool ParseIPv4(const char* text, std::uint32_t* address);
int HostName(char* buffer, std::size_t size);

} // namespace qv::sock::posix
