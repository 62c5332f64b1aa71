// Fuzz target of the frames other processes send over the request sockets: the bytes as a request
// the server reads and as a reply the client reads, each sent down a socket pair. A frame that is
// read is written again and must give back the bytes it was read from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "RequestWire.h"

namespace {

// Bigger inputs would not fit a socket pair's buffer without a second thread.
constexpr size_t kMaxInputBytes = 64 * 1024;

class SocketPair {
public:
    SocketPair()
    {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends_) != 0)
            std::abort();
    }
    ~SocketPair()
    {
        close(ends_[0]);
        if (ends_[1] >= 0)
            close(ends_[1]);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    int Reader() const { return ends_[0]; }
    int Writer() const { return ends_[1]; }

    // The bytes sent whole, then the writing end closed, so that a reader sees the end after them.
    void SendAndClose(const uint8_t* data, size_t size)
    {
        if (size && send(ends_[1], data, size, MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(size))
            std::abort();
        CloseWriter();
    }
    void CloseWriter()
    {
        close(ends_[1]);
        ends_[1] = -1;
    }
    // Everything the writer sent, once it is closed.
    std::vector<uint8_t> Received() const
    {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        ssize_t count;
        while ((count = recv(ends_[0], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + count);
        return bytes;
    }

private:
    int ends_[2] = {-1, -1};
};

plat::wire::Limit SoonLimit()
{
    return {plat::wire::Clock::now() + std::chrono::seconds(2), -1};
}

// The frame's own bytes must open the input.
void CheckWrittenAgain(const std::vector<uint8_t>& written, const uint8_t* data, size_t size)
{
    if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0)
        std::abort();
}

void ReadAsRequest(const uint8_t* data, size_t size)
{
    SocketPair pair;
    pair.SendAndClose(data, size);
    const std::optional<plat::WorkspaceRequest> request = plat::wire::ReadRequest(pair.Reader(), SoonLimit());
    if (!request)
        return;
    SocketPair again;
    if (!plat::wire::WriteRequest(again.Writer(), *request, SoonLimit()))
        std::abort();
    again.CloseWriter();
    CheckWrittenAgain(again.Received(), data, size);
}

void ReadAsReply(const uint8_t* data, size_t size)
{
    SocketPair pair;
    pair.SendAndClose(data, size);
    const std::optional<plat::WorkspaceReply> reply = plat::wire::ReadReply(pair.Reader(), SoonLimit());
    if (!reply)
        return;
    SocketPair again;
    if (!plat::wire::WriteReply(again.Writer(), *reply, SoonLimit()))
        std::abort();
    again.CloseWriter();
    CheckWrittenAgain(again.Received(), data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    ReadAsRequest(data, size);
    ReadAsReply(data, size);
    return 0;
}
