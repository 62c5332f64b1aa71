#pragma once
// Who is at the other end of a connected Unix socket, from the kernel's record (SO_PEERCRED).

#include <optional>
#include <sys/types.h>

namespace plat {

// The effective user of the peer when the socket was connected; nullopt when unknown.
std::optional<uid_t> PeerUser(int socket);

// Whether the peer is `user`; false when the peer is unknown.
bool PeerIsUser(int socket, uid_t user);

} // namespace plat
