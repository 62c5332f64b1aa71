// A program that takes requests under the name it was started as (the last part of argv[0]):
// "javascript" answers with its body, "getenv" with that environment variable's value.
// KV_REQUESTEE_FAIL makes "javascript" fail with its value as the error; KV_REQUESTEE_HANG makes
// it never answer.

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"

namespace {

plat::WorkspaceReply Answer(const plat::WorkspaceRequest& request)
{
    if (request.verb == "getenv") {
        const char* value = std::getenv(request.body.c_str());
        return {value != nullptr, value ? value : ""};
    }
    if (request.verb != plat::kJavaScriptVerb)
        return {false, "unknown verb " + request.verb};
    if (std::getenv("KV_REQUESTEE_HANG"))
        for (;;)
            pause();
    if (const char* failure = std::getenv("KV_REQUESTEE_FAIL"))
        return {false, failure};
    return {true, request.body};
}

} // namespace

int main(int, char** argv)
{
    // Never outlives a test that lost track of it.
    alarm(20);
    const std::string path = argv[0];
    const std::string name = path.substr(path.rfind('/') + 1);
    auto server = plat::RequestServer::Start({"com.example.Requestee", name, "", 0, ""}, Answer);
    if (!server)
        return 1;
    for (;;)
        pause();
}
