#pragma once
// Who is at the other end of a connection made on this machine: the user that owns the peer's
// socket. Nothing a local program does changes that user short of being that user (a source
// address on the loopback network, by contrast, is anyone's to choose).

#include <cstdint>

namespace qv::sock {

// The user ID that owns the other end of the IPv4 TCP connection on socket handle (a loopback
// connection: both ends on this machine, in this network namespace). False when it cannot be
// told (another machine, no such socket, the kernel will not say).
bool LoopbackPeerUser(int handle, std::uint32_t* uid);

} // namespace qv::sock
