// One request per connection. All numbers are unsigned 32-bit big-endian:
//   request: verb length (at most kMaxRequestVerbBytes), body length (at most kMaxRequestBodyBytes),
//            the verb's bytes, the body's bytes;
//   reply:   one status byte (1 succeeded, 0 failed), text length (at most kMaxRequestBodyBytes),
//            the text's bytes.
// A length over its bound or another status byte makes the frame malformed: the reader drops the
// connection without reading further.
#include "RequestWire.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

#include "platform/BigEndian.h"

namespace plat::wire {
namespace {

constexpr uint8_t kSucceeded = 1;
constexpr uint8_t kFailed = 0;

int MillisecondsLeft(const Limit& limit)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit.deadline - Clock::now()).count();
    // A passed deadline gives 0, which makes poll return at once; a negative number would make it
    // wait without end. The upper clamp keeps a distant deadline within poll's int.
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// True when `socket` is ready for `events` before the limit.
bool WaitFor(int socket, short events, const Limit& limit)
{
    for (;;) {
        pollfd descriptors[2] = {{socket, events, 0}, {limit.stop, POLLIN, 0}};
        // Computed again on each round, so interrupting signals do not extend the deadline.
        const int left = MillisecondsLeft(limit);
        const int count = poll(descriptors, limit.stop >= 0 ? 2 : 1, left);
        if (count < 0 && errno == EINTR)
            continue;
        // A stop takes priority even when the socket is ready too. With a negative limit.stop,
        // poll is given only the socket and the second entry is ignored.
        if (count <= 0 || (limit.stop >= 0 && descriptors[1].revents != 0))
            return false;
        // Errors and hang-ups also set revents; they count as ready here, and the recv or send
        // that follows reports them.
        return descriptors[0].revents != 0;
    }
}

// Gathers exactly `size` bytes however the stream splits them; the deadline covers the whole
// amount, not each piece. A size of 0 succeeds without waiting, which is how an empty text is
// read.
bool ReadExact(int socket, void* destination, size_t size, const Limit& limit)
{
    auto* bytes = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size) {
        if (!WaitFor(socket, POLLIN, limit))
            return false;
        const ssize_t count = recv(socket, bytes + done, size - done, MSG_DONTWAIT);
        // Readiness is only a hint, and MSG_DONTWAIT keeps recv from blocking beyond the limit
        // when it was wrong, so these errors lead back to the wait.
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // Zero means that the peer closed its side before the expected bytes were complete.
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

bool WriteAll(int socket, const std::vector<uint8_t>& bytes, const Limit& limit)
{
    size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(socket, POLLOUT, limit))
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end
        // the process. A partial send is continued from `done`.
        const ssize_t count = send(socket, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

// Refuses a length over the bound before memory is reserved for it. The bytes 00 00 01 00 give
// 256, which passes a bound of 256 but not one of 255.
std::optional<uint32_t> ReadLength(int socket, size_t bound, const Limit& limit)
{
    uint8_t bytes[4];
    if (!ReadExact(socket, bytes, sizeof bytes, limit))
        return std::nullopt;
    const uint32_t length = ReadBigEndian32(bytes);
    if (length > bound)
        return std::nullopt;
    return length;
}

std::optional<std::string> ReadText(int socket, uint32_t length, const Limit& limit)
{
    std::string text(length, '\0');
    if (!ReadExact(socket, text.data(), length, limit))
        return std::nullopt;
    return text;
}

void AppendText(std::vector<uint8_t>& frame, const std::string& text)
{
    frame.insert(frame.end(), text.begin(), text.end());
}

} // namespace

// Fills `address` for bind or connect. The path must leave room for a final zero byte, which
// clearing the structure supplies: a 108-byte sun_path takes at most 107 bytes. A zero inside the
// path is refused because it would cut the name short.
bool MakeSocketAddress(const std::string& path, sockaddr_un& address, std::string* error)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        if (error)
            *error = "the socket path " + path + " does not fit a socket address (at most " +
                     std::to_string(sizeof address.sun_path - 1) + " bytes)";
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Reads in wire order, with both lengths checked before either text, so an oversized body is
// refused before the verb is read. The one limit spans all four reads.
std::optional<WorkspaceRequest> ReadRequest(int socket, const Limit& limit)
{
    const std::optional<uint32_t> verbLength = ReadLength(socket, kMaxRequestVerbBytes, limit);
    if (!verbLength)
        return std::nullopt;
    const std::optional<uint32_t> bodyLength = ReadLength(socket, kMaxRequestBodyBytes, limit);
    if (!bodyLength)
        return std::nullopt;
    std::optional<std::string> verb = ReadText(socket, *verbLength, limit);
    if (!verb)
        return std::nullopt;
    std::optional<std::string> body = ReadText(socket, *bodyLength, limit);
    if (!body)
        return std::nullopt;
    return WorkspaceRequest {std::move(*verb), std::move(*body)};
}

// Nothing means that no valid reply arrived, whereas a reply with `succeeded` false is an answer
// from the other side.
std::optional<WorkspaceReply> ReadReply(int socket, const Limit& limit)
{
    uint8_t status = 0;
    if (!ReadExact(socket, &status, 1, limit) || (status != kSucceeded && status != kFailed))
        return std::nullopt;
    const std::optional<uint32_t> length = ReadLength(socket, kMaxRequestBodyBytes, limit);
    if (!length)
        return std::nullopt;
    std::optional<std::string> text = ReadText(socket, *length, limit);
    if (!text)
        return std::nullopt;
    return WorkspaceReply {status == kSucceeded, std::move(*text)};
}

bool WriteRequest(int socket, const WorkspaceRequest& request, const Limit& limit)
{
    // Applies the reader's bounds before sending, since the peer would drop such a frame anyway.
    if (request.verb.size() > kMaxRequestVerbBytes || request.body.size() > kMaxRequestBodyBytes)
        return false;
    std::vector<uint8_t> frame;
    // Eight bytes hold the two lengths: a 4-byte verb and a 10-byte body make a frame of 22 bytes.
    frame.reserve(8 + request.verb.size() + request.body.size());
    AppendBigEndian32(frame, static_cast<uint32_t>(request.verb.size()));
    AppendBigEndian32(frame, static_cast<uint32_t>(request.body.size()));
    AppendText(frame, request.verb);
    AppendText(frame, request.body);
    return WriteAll(socket, frame, limit);
}

// Builds the whole frame first, so a text over the bound is refused before a single byte goes out.
// False can also mean that part of the frame was sent before the limit or an error, so the
// connection cannot be used for another frame.
bool WriteReply(int socket, const WorkspaceReply& reply, const Limit& limit)
{
    if (reply.text.size() > kMaxRequestBodyBytes)
        return false;
    std::vector<uint8_t> frame;
    // One status byte and four length bytes precede the text, so a 10-byte text makes 15 bytes.
    frame.reserve(5 + reply.text.size());
    frame.push_back(reply.succeeded ? kSucceeded : kFailed);
    AppendBigEndian32(frame, static_cast<uint32_t>(reply.text.size()));
    AppendText(frame, reply.text);
    return WriteAll(socket, frame, limit);
}

} // namespace plat::wire
