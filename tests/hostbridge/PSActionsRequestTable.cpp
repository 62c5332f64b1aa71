/*
 * Runs each table row against a fresh TestHost with one open document and compares the calls that
 * host recorded, as text, with the row's expected lines. Rows share no host state, because the
 * host is built inside the loop, and both checkers end by requiring default live counts and no
 * recorded misuse. WithDocument gives sweep rows a starting document by wrapping their own set-up.
 */
#include "PSActionsRequestTable.h"

#include <gtest/gtest.h>


#include "hosttest/CallText.h"

namespace kvtest {

namespace {

// "alias(47)" becomes "alias": the length of an alias depends on the path.
std::string WithoutAliasLengths(std::string text)
{
    // "alias(47), x" has its bracket at 5 and its close at 8, so four characters go and "alias, x"
    // is left. Searching on from at + 5 passes this match, so the loop also ends when no ")"
    // follows.
    for (size_t at = text.find("alias("); at != std::string::npos; at = text.find("alias(", at + 5)) {
        const size_t close = text.find(')', at);
        if (close != std::string::npos)
            text.erase(at + 5, close + 1 - (at + 5));
    }
    return text;
}

} // namespace

std::vector<std::string> RequestTexts(const TestHost& host)
{
    std::vector<std::string> texts;
    auto& strings = const_cast<TestHost&>(host).Strings();
    for (const HostCall& call : host.Calls())
        texts.push_back(WithoutAliasLengths(CallText(call, &strings)));
    return texts;
}

std::string PropertyGet(const std::string& key, const std::string& container)
{
    return "Get ['Prpr' prop " + key + " > " + container + "]";
}

void CheckRequestTable(const std::vector<RequestRow>& rows)
{
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestHost host;
        host.App().AddDocument("request");
        if (row.setUp)
            row.setUp(host);
        EXPECT_EQ(row.invoke(), row.result) << testing::PrintToString(host.App().unhandled);
        EXPECT_EQ(RequestTexts(host), row.requests);
        EXPECT_EQ(host.Live(), LiveCounts{});
        EXPECT_TRUE(host.Misuses().empty());
    }
}

void CheckReaderTable(const std::vector<ReaderRow>& rows)
{
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestHost host;
        host.App().AddDocument("reader");
        for (const ScriptedAnswer& answer : row.answers)
            host.ScriptGet(0, answer);
        row.check();
        EXPECT_EQ(host.Live(), LiveCounts{});
        EXPECT_TRUE(host.Misuses().empty());
    }
}

std::vector<SweepRow> WithDocument(std::vector<SweepRow> rows)
{
    // The old set-up moves into the capture before the new lambda is assigned, so the wrapper owns
    // it and does not call itself.
    for (SweepRow& row : rows)
        row.setUp = [setUp = std::move(row.setUp)](TestHost& host) {
            host.App().AddDocument("sweep");
            if (setUp)
                setUp(host);
        };
    return rows;
}

ScriptedAnswer Answer(ActionItemList items)
{
    return ScriptedAnswer{0, std::move(items)};
}

ScriptedAnswer Failure(OSErr code)
{
    // No item list at all, unlike Answer({}), which is a success with an empty list.
    return ScriptedAnswer{code, std::nullopt};
}

} // namespace kvtest
