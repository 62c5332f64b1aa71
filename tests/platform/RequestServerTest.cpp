// Requests between programs: a round trip, the verbs every server answers, the registry entry,
// and frames that break the bounds, on both ends.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/BigEndian.h"
#include "platform/PeerCredentials.h"
#include "platform/RunningApplications.h"
#include "platform/Workspace.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

// Gives only the identifier and the name. The process ID and the socket are filled in by Start, as
// the registry test checks.
const plat::RunningApplication kIdentity {"com.example.Server", "Server", "", 0, ""};

// Sends back the verb as well as the body, so a test can see that both arrived whole. The verb
// "fail" gives a reply that is delivered but reports no success.
plat::WorkspaceReply Echo(const plat::WorkspaceRequest& request)
{
    if (request.verb == "fail")
        return {false, "failed: " + request.body};
    return {true, request.verb + ":" + request.body};
}

// The structure starts zeroed and at most size - 1 bytes are copied, so the path always ends in a
// zero byte. A longer path would be cut short.
sockaddr_un Address(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Returns -1 when nobody listens at the path; otherwise the caller has to close the descriptor.
int Connect(const std::string& path)
{
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(path);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(connection);
        return -1;
    }
    // Ends a recv after one second, so a server that keeps the connection open cannot hang the
    // test.
    const timeval limit {1, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return connection;
}

// A request starts with two big-endian 32-bit lengths, the verb's and then the body's. Header(4,
// 10) gives 00 00 00 04 00 00 00 0A.
std::vector<uint8_t> Header(uint32_t verbLength, uint32_t bodyLength)
{
    std::vector<uint8_t> bytes;
    plat::AppendBigEndian32(bytes, verbLength);
    plat::AppendBigEndian32(bytes, bodyLength);
    return bytes;
}

// What the server sends back to these raw bytes before it closes the connection.
std::string AnswerTo(const std::string& socketPath, const std::vector<uint8_t>& bytes)
{
    const int connection = Connect(socketPath);
    EXPECT_GE(connection, 0);
    (void)!send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Tells the server that no more bytes will come, so a frame that is too short is seen as cut
    // off and not as late.
    shutdown(connection, SHUT_WR);
    std::string answer;
    char buffer[256];
    ssize_t count;
    // Stops at 0, when the server has closed, and at -1, after an error or the time limit.
    while ((count = recv(connection, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(count));
    close(connection);
    return answer;
}

class RequestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        server_ = plat::RequestServer::Start(kIdentity, Echo, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use server_
        // without checking it.
        ASSERT_NE(server_, nullptr) << error;
    }

    std::optional<plat::WorkspaceReply> Send(const std::string& verb, const std::string& body = {})
    {
        return plat::SendRequest(server_->SocketPath(), {verb, body}, kvtest::kPatience);
    }

    // A full round trip on a new connection, to show that the bad one before it did not stop the
    // server.
    void ExpectStillServing()
    {
        const auto reply = Send("ping", "again");
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->text, "ping:again");
    }

    std::unique_ptr<plat::RequestServer> server_;
};

TEST_F(RequestServerTest, ARequestGoesToTheHandlerAndItsReplyComesBack)
{
    // The length is given because the text holds a zero byte, where a plain literal would end.
    // "open:" and these 5 bytes make the 10 expected back.
    auto reply = Send("open", std::string("a\0b\nc", 5));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->succeeded);
    EXPECT_EQ(reply->text, std::string("open:a\0b\nc", 10));

    reply = Send("fail", "why");
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->succeeded);
    EXPECT_EQ(reply->text, "failed: why");

    // The largest body the bounds allow goes both ways.
    reply = Send("", std::string(plat::kMaxRequestBodyBytes - 1, 'x'));
    ASSERT_TRUE(reply.has_value());
    // After the empty verb, Echo puts a single colon before the body, so a body one byte under the
    // limit comes back exactly at the limit.
    EXPECT_EQ(reply->text.size(), plat::kMaxRequestBodyBytes);
}

TEST_F(RequestServerTest, TheServerIsRegisteredWithItsSocketForItsLife)
{
    const auto entry = plat::RunningApplicationWithIdentifier("com.example.Server");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->requestSocket, server_->SocketPath());
    EXPECT_EQ(entry->processID, getpid());
    EXPECT_EQ(entry->name, "Server");

    // Copied first, since server_ is null after the reset and the path is still needed to check
    // that the socket file is gone.
    const std::string socketPath = server_->SocketPath();
    server_.reset();
    EXPECT_FALSE(plat::RunningApplicationWithIdentifier("com.example.Server").has_value());
    EXPECT_NE(access(socketPath.c_str(), F_OK), 0);
    EXPECT_FALSE(plat::SendRequest(socketPath, {"ping", ""}, 200ms).has_value());
}

TEST_F(RequestServerTest, ActivationsAreCountedAndHandedToTheAction)
{
    // Atomic, because the action may run on a thread other than the test's.
    std::atomic<int> raised {0};
    server_->SetActivationAction([&raised] { ++raised; });
    const auto entry = plat::RunningApplicationNamed("Server");
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(plat::ActivateApplication(*entry));
    EXPECT_TRUE(plat::ActivateApplication(*entry));
    // Read without waiting: both activations must already be counted when ActivateApplication
    // returns.
    EXPECT_EQ(server_->ActivationCount(), 2);
    EXPECT_EQ(raised.load(), 2);
    const auto count = Send(std::string(plat::kActivationsVerb));
    ASSERT_TRUE(count.has_value());
    EXPECT_TRUE(count->succeeded);
    // The bare number shows that the server answered by itself; Echo would have put the verb and a
    // colon before it.
    EXPECT_EQ(count->text, "2");

    plat::RunningApplication silent = *entry;
    silent.requestSocket.clear();
    EXPECT_FALSE(plat::ActivateApplication(silent));
}

TEST_F(RequestServerTest, FramesBreakingTheBoundsOrMalformedAreDroppedAndServingGoesOn)
{
    const std::string socketPath = server_->SocketPath();
    // As many verb bytes follow as the header promises, so only the limit can be the reason for
    // dropping this frame.
    std::vector<uint8_t> longVerb = Header(plat::kMaxRequestVerbBytes + 1, 0);
    longVerb.resize(longVerb.size() + plat::kMaxRequestVerbBytes + 1, 'v');
    const std::vector<uint8_t> longBody = Header(4, plat::kMaxRequestBodyBytes + 1);
    // Added in 32 bits these two wrap around to 0xFFFFFFFE, so a check must not rely on such a
    // sum.
    const std::vector<uint8_t> hugeLengths = Header(0xFFFFFFFF, 0xFFFFFFFF);
    // Promises 4 + 10 bytes but carries only the verb and one byte of the body.
    std::vector<uint8_t> truncated = Header(4, 10);
    truncated.insert(truncated.end(), {'p', 'i', 'n', 'g', 'x'});
    // Read as a header, the first four bytes "GET " are 0x47455420, a verb length of over a
    // billion.
    const std::string text = "GET / HTTP/1.0\r\n\r\n";
    const std::vector<uint8_t> garbage(text.begin(), text.end());
    for (const auto& frame : {longVerb, longBody, hugeLengths, truncated, garbage, std::vector<uint8_t> {1, 2}}) {
        EXPECT_EQ(AnswerTo(socketPath, frame), "");
        ExpectStillServing();
    }
    EXPECT_EQ(server_->ActivationCount(), 0);
}

TEST_F(RequestServerTest, TheSenderRefusesRequestsBreakingTheBounds)
{
    EXPECT_FALSE(Send(std::string(plat::kMaxRequestVerbBytes + 1, 'v')).has_value());
    EXPECT_FALSE(Send("ping", std::string(plat::kMaxRequestBodyBytes + 1, 'b')).has_value());
    ExpectStillServing();
}

// The frame of the request {"ping", ""}: the verb's and the body's lengths, then the verb.
constexpr size_t kPingFrameBytes = 4 + 4 + 4;

// A stand-in server that answers the first connection's "ping" with the bytes given (or holds it
// open without answering when there are none) and then closes it.
class FakeServer {
public:
    // Binds and listens before the thread starts, so a sender can connect as soon as the
    // constructor returns, even if accept has not been reached yet.
    explicit FakeServer(std::vector<uint8_t> answer) : path_(kvtest::MakeTempDir("fake") + "/socket")
    {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(path_);
        EXPECT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        thread_ = std::thread([this, answer = std::move(answer)] {
            const int connection = accept(listener_, nullptr, nullptr);
            if (answer.empty()) {
                // Reads until the sender gives up and closes its end.
                char ignored[64];
                while (recv(connection, ignored, sizeof ignored, 0) > 0) {
                }
            } else {
                // The whole "ping" request first: a peer closed on unread bytes fails the sender's
                // write before it reads the answer.
                uint8_t request[kPingFrameBytes];
                (void)!recv(connection, request, sizeof request, MSG_WAITALL);
                (void)!send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            close(connection);
        });
    }
    ~FakeServer()
    {
        // On Linux this wakes an accept that is still waiting, so join returns even if nobody ever
        // connected. The descriptor is closed only after the join, while no thread can still be
        // using it.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
};

// A reply is one status byte, a big-endian 32-bit length and the text. The length is passed
// separately so that it can disagree with the text.
std::vector<uint8_t> Reply(uint8_t status, uint32_t length, const std::string& text)
{
    std::vector<uint8_t> bytes {status};
    plat::AppendBigEndian32(bytes, length);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TEST(SendRequestTest, AMalformedLateOrMissingReplyIsNoReply)
{
    {
        FakeServer fake(Reply(1, 2, "ok"));
        const auto reply = plat::SendRequest(fake.path(), {"ping", ""}, kvtest::kPatience);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->text, "ok");
    }
    // In turn: a length over the limit, a status of 7, and 10 bytes promised with only 5 sent
    // before the close.
    for (const auto& answer : {Reply(1, plat::kMaxRequestBodyBytes + 1, "too long"), Reply(7, 2, "ok"),
                               Reply(1, 10, "short")}) {
        FakeServer fake(answer);
        EXPECT_FALSE(plat::SendRequest(fake.path(), {"ping", ""}, kvtest::kPatience).has_value());
    }
    FakeServer silent({});
    // The silent server holds the connection until the sender gives up at its time-out.
    EXPECT_FALSE(plat::SendRequest(silent.path(), {"ping", ""}, 200ms).has_value());

    EXPECT_FALSE(plat::SendRequest(kvtest::TestRoot() + "/no-such-socket", {"ping", ""}, 200ms).has_value());
}

TEST(RequestServerStartTest, ASocketPathTooLongForASocketAddressIsRefused)
{
    // The folder's name alone is as long as the whole address field, so no socket path below it
    // can fit.
    const std::string deep = kvtest::MakeTempDir("runtime") + "/" + std::string(sizeof(sockaddr_un::sun_path), 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    kvtest::ScopedEnv runtime("XDG_RUNTIME_DIR", deep);
    std::string error;
    EXPECT_EQ(plat::RequestServer::Start(kIdentity, Echo, &error), nullptr);
    EXPECT_NE(error.find("does not fit a socket address"), std::string::npos) << error;
    // The refused start must not leave a registry entry that points to a server nobody can reach.
    EXPECT_FALSE(plat::RunningApplicationWithIdentifier("com.example.Server").has_value());
    EXPECT_FALSE(plat::SendRequest(deep + "/lumakworks-running/1.sock", {"ping", ""}, 200ms).has_value());
}

// Another user's process cannot be faked here; the check both ends make is tested on a pair of
// connected sockets, which the kernel records as this user's.
TEST(PeerCredentialsTest, OnlyTheUserTheKernelRecordedIsThePeer)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_EQ(plat::PeerUser(pair[0]), geteuid());
    EXPECT_TRUE(plat::PeerIsUser(pair[0], geteuid()));
    EXPECT_FALSE(plat::PeerIsUser(pair[0], geteuid() + 1));
    close(pair[0]);
    close(pair[1]);
    // The descriptor is closed by now, so the kernel has no user to report, and that must count as
    // no match.
    EXPECT_FALSE(plat::PeerIsUser(pair[0], geteuid()));
}

} // namespace
