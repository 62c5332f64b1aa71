// The file URLs the editor takes from scripts, against the URLs the conduit makes for its images.

#include <gtest/gtest.h>

#include <string>

#include "conduit/KVLaunchProxy.h"
#include "editor/EditorFileURL.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

std::optional<std::string> PathOf(const std::string& url)
{
    std::string error;
    std::optional<std::string> path = kveditor::PathOfFileURL(url, error);
    EXPECT_EQ(path.has_value(), error.empty()) << error;
    return path;
}

TEST(EditorFileURL, TheConduitsURLGivesThePathBackWhateverTheHomeFolderHolds)
{
    struct Case {
        std::string home;
        std::string path;
    };
    const Case cases[] = {
        {"/home/ann", "/home/ann/a photo.tif"},
        {"/home/ann", "/home/ann"},
        {"/home/ann/", "/home/ann/a.tif"},       // a trailing slash: "~/a.tif", not "/home/ann//a.tif"
        {"/home/ann//", "/home/ann"},
        {"/home/100%25", "/home/100%25/a.tif"},  // the home folder is never unescaped
        {"/home/a%zz", "/home/a%zz/a.tif"},      // nor refused as a bad escape
        {"/", "/a.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home + " " + c.path);
        ScopedEnv home("HOME", c.home);
        const std::string url = KVLaunchProxy::ImageURL(c.path);
        EXPECT_EQ(PathOf(url), c.path) << url;
    }
    ScopedEnv home("HOME", "/");
    EXPECT_EQ(PathOf("file://~"), "/");
    EXPECT_EQ(PathOf("file://~/a.tif"), "/a.tif");
}

TEST(EditorFileURL, ANulByteRawOrEscapedIsRefused)
{
    // A raw NUL would cut the path short where the system takes it: "/tmp/a" opened for it.
    std::string error;
    EXPECT_FALSE(kveditor::PathOfFileURL(std::string("file:///tmp/a\0/b.tif", 20), error));
    EXPECT_NE(error.find("NUL byte"), std::string::npos) << error;
    EXPECT_FALSE(kveditor::PathOfFileURL("file:///tmp/a%00b.tif", error));
}

} // namespace
} // namespace kvtest
