// What the conduit sends the image editor: the image's file URL and the two scripts.

#include <gtest/gtest.h>

#include <string>

#include "conduit/KVLaunchProxy.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// The blank in the home folder is escaped only when the path is written out in full; the
// abbreviation to ~ hides it.
constexpr const char* kHome = "/tmp/kv urls/ann";

struct URLCase {
    const char* name;
    std::string path;
    std::string url;
};

// Letters, digits, slashes and the marks - _ . ~ stay; other bytes become % and two capital hex
// digits. Escaping goes byte by byte without normalizing, so a composed é gives %C3%A9 and a
// decomposed one e%CC%81. A % in the name is escaped too: "%41" becomes "%2541", or it would be
// decoded to "A". The home folder is abbreviated only at a path boundary, so "/tmp/kv urls/anna"
// is not taken for something inside "ann".
TEST(ImageURL, KeepsOnlyUnreservedBytesAndAbbreviatesTheHomeFolder)
{
    ScopedEnv home("HOME", kHome);
    const std::string h = kHome;
    const URLCase cases[] = {
        {"home folder", h + "/Pictures/a.tif", "file://~/Pictures/a.tif"},
        {"home itself", h, "file://~"},
        {"sibling starting with the home's name", h + "a/b.tif", "file:///tmp/kv%20urls/anna/b.tif"},
        {"outside home", "/srv/Photo-1_x.~tif", "file:///srv/Photo-1_x.~tif"},
        {"blanks", h + "/my photo.tif", "file://~/my%20photo.tif"},
        {"apostrophe", h + "/ann's.tif", "file://~/ann%27s.tif"},
        {"double quote and backslash", h + "/a\"b\\c.tif", "file://~/a%22b%5Cc.tif"},
        {"newline", h + "/a\nb.tif", "file://~/a%0Ab.tif"},
        {"literal escape", h + "/%41.tif", "file://~/%2541.tif"},
        {"composed", h + "/caf\xC3\xA9.tif", "file://~/caf%C3%A9.tif"},
        {"decomposed", h + "/cafe\xCC\x81.tif", "file://~/cafe%CC%81.tif"},
        {"script closers", h + "/x'));alert(1);//\".tif", "file://~/x%27%29%29%3Balert%281%29%3B//%22.tif"},
    };
    for (const URLCase& c : cases)
        EXPECT_EQ(KVLaunchProxy::ImageURL(c.path), c.url) << c.name;
}

// A slash at the end of HOME must not hinder the match or swallow the one after ~. A home of "/"
// is not abbreviated, although every absolute path lies below it.
TEST(ImageURL, HomeWithTrailingSlashOrUnsetIsHandled)
{
    {
        ScopedEnv home("HOME", std::string(kHome) + "/");
        EXPECT_EQ(KVLaunchProxy::ImageURL(std::string(kHome) + "/a.tif"), "file://~/a.tif");
    }
    ScopedEnv root("HOME", "/");
    EXPECT_EQ(KVLaunchProxy::ImageURL("/a.tif"), "file:///a.tif");
}

TEST(ImageURL, LongerThanTheLimitIsRefusedNeverCut)
{
    ScopedEnv home("HOME", kHome);
    const size_t prefix = std::string("file://").size();
    // The prefix takes 7 bytes and the leading slash 1, and the letters fill the rest, so this URL
    // has exactly the permitted length. One more letter gives an empty string, since a shortened
    // URL would name a different file.
    const std::string fits = "/" + std::string(KVLaunchProxy::kMaxImageURLBytes - prefix - 1, 'a');
    EXPECT_EQ(KVLaunchProxy::ImageURL(fits).size(), KVLaunchProxy::kMaxImageURLBytes);
    EXPECT_EQ(KVLaunchProxy::ImageURL(fits + "a"), "");
    // Escaping triples a byte: the limit counts the URL, not the path.
    const std::string escaped = "/" + std::string((KVLaunchProxy::kMaxImageURLBytes - prefix) / 3 + 1, ' ');
    // With a limit of 100, for example, this would be 93 / 3 + 1 = 32 blanks: a path of only 33
    // bytes, but a URL of 7 + 1 + 96 = 104.
    EXPECT_EQ(KVLaunchProxy::ImageURL(escaped), "");
}

// Target 0 opens the file plainly, even with the last argument set. Target 1 depends on that
// argument: when true, the opened image is then turned into a placed layer; when false, the script
// equals that of target 0. Target 2 opens the file as a smart object in a single action, here with
// the argument false.
TEST(EditorScripts, OpenScriptForEachEditTarget)
{
    const std::string url = "file://~/a.tif";
    EXPECT_EQ(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS5", url, 0, true),
              "tell application \"Adobe Photoshop CS5\"\n"
              "activate\n"
              "do javascript \"open(File('file://~/a.tif'));\"\n"
              "end tell\n");
    EXPECT_EQ(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS5", url, 1, false),
              KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS5", url, 0, false));
    EXPECT_EQ(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS4", url, 1, true),
              "tell application \"Adobe Photoshop CS4\"\n"
              "activate\n"
              "do javascript \"open(File('file://~/a.tif'));\n"
              "var idnewPlacedLayer = stringIDToTypeID( 'newPlacedLayer' );\n"
              "executeAction( idnewPlacedLayer, undefined, DialogModes.NO );\"\n"
              "end tell\n");
    // Character IDs have exactly four characters, so the blanks in 'Opn ' and 'As  ' belong to
    // them and must not be trimmed.
    EXPECT_EQ(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS2", url, 2, false),
              "tell application \"Adobe Photoshop CS2\"\n"
              "activate\n"
              "do javascript \"var idOpn = charIDToTypeID( 'Opn ' );\n"
              "var desc1 = new ActionDescriptor();\n"
              "var idnull = charIDToTypeID( 'null' );\n"
              "desc1.putPath( idnull, new File('file://~/a.tif'));\n"
              "var idAs = charIDToTypeID( 'As  ' );\n"
              "var desc2 = new ActionDescriptor();\n"
              "var idmaximizeCompatibility = stringIDToTypeID( 'maximizeCompatibility' );\n"
              "desc2.putBoolean( idmaximizeCompatibility, false );\n"
              "var idPhtthree = charIDToTypeID( 'Pht3' );\n"
              "desc1.putObject( idAs, idPhtthree, desc2 );\n"
              "var idsmartObject = stringIDToTypeID( 'smartObject' );\n"
              "desc1.putBoolean( idsmartObject, true );\n"
              "executeAction( idOpn, desc1, DialogModes.NO );\"\n"
              "end tell\n");
}

// 4 * 60 * 60 = 14400 seconds, because the script returns only when the event has finished and
// AppleScript would otherwise stop waiting after its much shorter default. The event is played
// only if a document is open, and with DialogModes.ALL, which allows dialogs, where the open
// scripts use NO.
TEST(EditorScripts, RunScriptPlaysTheConduitEventWithFourHours)
{
    EXPECT_EQ(KVLaunchProxy::RunPluginScript("Adobe Photoshop CS3"),
              "tell application \"Adobe Photoshop CS3\"\n"
              "activate\n"
              "with timeout of 14400 seconds\n"
              "do javascript \"if (app.documents.length > 0) {\n"
              "var appID = stringIDToTypeID('com.lumakworks.Kestrovane2');\n"
              "var desc = new ActionDescriptor();\n"
              "var result = executeAction(appID, desc, DialogModes.ALL);\n"
              "}\"\n"
              "end timeout\n"
              "end tell\n");
}

} // namespace
} // namespace kvtest
