/*
 * Asks the kernel through SO_PEERCRED which user is at the other end of a socket; a failed query
 * yields no user and matches nobody.
 */
#include "platform/PeerCredentials.h"

#include <sys/socket.h>

namespace plat {

std::optional<uid_t> PeerUser(int socket)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool PeerIsUser(int socket, uid_t user)
{
    const std::optional<uid_t> peer = PeerUser(socket);
    return peer && *peer == user;
}

} // namespace plat
