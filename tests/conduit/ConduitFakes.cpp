/*
 * Lets the conduit meet a running editor and catalogue without either program, by serving requests
 * in the test process under their identities. The fake editor takes its name from the flavour that
 * InstallEditorFlavour sets up and its executable from the file the installed entry links to, so
 * the running and the installed application agree. The remaining helpers prepare and read what is
 * shared with the conduit through stored preferences and the error log. They open the preferences
 * anew on each call and write changes out before returning.
 */
#include "ConduitFakes.h"

#include <filesystem>

#include "conduit/KVPhotoshopFlavors.h"
#include "conduit/KVLaunchProxy.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace kvtest {

namespace {

// The folder entry, the Paths file and the fake editor's name all derive from this number and must
// stay on the same flavour.
constexpr int kInstalledFlavour = 4;

std::string ApplicationsFolder()
{
    const std::string folder = TestRoot() + "/Applications";
    std::filesystem::create_directories(folder);
    return folder;
}

// Throws when the server cannot start, so that no test goes on with nobody to answer its requests.
std::unique_ptr<plat::RequestServer> StartServer(const std::string& identifier, const std::string& name,
                                                 const std::string& executable, plat::RequestServer::Handler handler)
{
    plat::RunningApplication identity;
    identity.bundleIdentifier = identifier;
    identity.name = name;
    identity.executablePath = executable;
    std::string error;
    std::unique_ptr<plat::RequestServer> server = plat::RequestServer::Start(identity, std::move(handler), &error);
    if (!server)
        throw std::runtime_error("cannot serve as " + name + ": " + error);
    return server;
}

} // namespace

// Resolved to the real file, as /bin may itself be a link. The program does nothing and exits with
// 0, so launching it leaves no editor running.
std::string EditorExecutable() { return std::filesystem::canonical("/bin/true").string(); }

void InstallEditorFlavour()
{
    setenv("KESTROVANE_APPLICATIONS_DIR", ApplicationsFolder().c_str(), 1);
    const std::string entry = ApplicationsFolder() + "/" + KVPhotoshopFlavors::ApplicationName(kInstalledFlavour);
    // Creating a link over an existing entry throws, so one from an earlier call is removed first;
    // it is no error if there is none.
    std::error_code ignored;
    std::filesystem::remove(entry, ignored);
    std::filesystem::create_symlink(EditorExecutable(), entry);
    const std::string paths = KVPhotoshopFlavors::PathsFile(kInstalledFlavour);
    std::filesystem::create_directories(std::filesystem::path(paths).parent_path());
    WriteFileText(paths, entry + "\n");
}

void UninstallEditorFlavours()
{
    // Goes through every flavour, not just the installed one, since a test may have written other
    // Paths files. A flavour with no Paths file has an empty path and is skipped.
    for (int flavour = 0; flavour < KVPhotoshopFlavors::kFlavorCount; ++flavour) {
        std::error_code ignored;
        if (const std::string paths = KVPhotoshopFlavors::PathsFile(flavour); !paths.empty())
            std::filesystem::remove(paths, ignored);
    }
}

// The handler captures this object and uses its members. The server is declared last in the class,
// so it is destroyed first, while the mutex, the scripts and the answer still exist.
FakeEditor::FakeEditor(Answer answer) : answer_(std::move(answer))
{
    server_ = StartServer("com.adobe.Photoshop", KVPhotoshopFlavors::ApplicationName(kInstalledFlavour),
                          EditorExecutable(), [this](const plat::WorkspaceRequest& request) {
                              if (request.verb != plat::kJavaScriptVerb)
                                  return plat::WorkspaceReply{false, "unknown verb"};
                              {
                                  // The lock covers only the recording. An answer that calls
                                  // Scripts() would otherwise wait for a lock its own thread
                                  // holds.
                                  std::lock_guard<std::mutex> lock(mutex_);
                                  scripts_.push_back(request.body);
                              }
                              return answer_ ? answer_(request.body) : plat::WorkspaceReply{true, "undefined"};
                          });
}

FakeEditor::~FakeEditor() = default;

std::vector<std::string> FakeEditor::Scripts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return scripts_;
}

FakeCatalogue::FakeCatalogue()
{
    // Refuses every request: the tests need only its presence under the identifier.
    server_ = StartServer(KVLaunchProxy::kCatalogueIdentifiers[1], "kvcatalogue", "",
                          [](const plat::WorkspaceRequest&) { return plat::WorkspaceReply{false, "unknown verb"}; });
}

// The first type that fits decides the text, so an integer 3 and a string 3 both read as "3". A
// null value counts as missing, which is what the clearing functions below rely on.
std::string SessionValue(const char* key)
{
    KVSessionPrefs prefs;
    plat::Plist value;
    if (prefs.getPropertyList(key, value) != 0 || value.isNull())
        return "missing";
    bool flag = false;
    int64_t number = 0;
    std::string text;
    if (value.getBool(flag))
        return flag ? "true" : "false";
    if (value.getInteger(number))
        return std::to_string(number);
    if (value.getString(text))
        return text;
    return "other";
}

void ClearSessionValues()
{
    KVSessionPrefs prefs;
    for (const char* key : {KVSessionPrefs::kShowPluginUI, KVSessionPrefs::kPresetName,
                            KVSessionPrefs::kSmartObjectFilePath, KVSessionPrefs::kSessionState,
                            KVSessionPrefs::kUsePreset})
        prefs.putPropertyList(key, plat::Plist());
    prefs.synchronize();
}

namespace {
// Must name the same keys as StorePaletteSettings, or a setting stored by one test would outlast
// the clearing.
constexpr const char* kPaletteKeys[] = {"EditTarget", "FileFormat", "ColorSpace", "BitDepth",
                                        "EditWithApp", "StackWithOriginal", "EditAsSmartObject"};
}

// The tests vary three settings; the other four are written with fixed values so that no earlier
// ones remain.
void StorePaletteSettings(int editTarget, int editWithApp, bool editAsSmartObject)
{
    KVSessionPrefs prefs;
    const std::string prefix = KVSessionPrefs::kPaletteModelPrefix;
    prefs.putInt(prefix + "EditTarget", editTarget);
    prefs.putInt(prefix + "FileFormat", 1);
    prefs.putInt(prefix + "ColorSpace", 0);
    prefs.putInt(prefix + "BitDepth", 0);
    prefs.putInt(prefix + "EditWithApp", editWithApp);
    prefs.putBool(prefix + "StackWithOriginal", true);
    prefs.putBool(prefix + "EditAsSmartObject", editAsSmartObject);
    prefs.synchronize();
}

void ClearPaletteSettings()
{
    KVSessionPrefs prefs;
    for (const char* key : kPaletteKeys)
        prefs.putPropertyList(std::string(KVSessionPrefs::kPaletteModelPrefix) + key, plat::Plist());
    prefs.synchronize();
}

// The search resumes one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa".
int LogCount(const std::string& text)
{
    const std::string log = ReadFileText(LumakErrors::LogPath());
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

} // namespace kvtest
