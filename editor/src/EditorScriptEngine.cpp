/*
 * Runs editor scripts in a JavaScript engine and carries out their calls on the host's documents.
 * The bindings script wraps this engine, passed in as the native object, so a script's open, File
 * or executeAction ends in a method below. executeAction picks the work by event number: opening a
 * file, turning a layer into a smart object, or playing the automation plug-in. The operations
 * share the host's document list and its current target. A failure raises a script exception
 * through Throw, and one the script leaves uncaught comes back from Evaluate as a failed result.
 */
#include "editor/EditorScriptEngine.h"

#include <filesystem>
#include <optional>

#include "host/PSEntryPoint.h"
#include "editor/EditorFileURL.h"
#include "editor/EditorHost.h"
#include "editor/EditorHostProcess.h"
#include "editor/EditorOpenImage.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorRunOptions.h"
#include "editor/EditorTestSwitches.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/KVSessionPrefs.h"

namespace kveditor {

namespace {

// The script objects, made over the native object that the closure alone holds.
constexpr const char* kBindings = R"JS(
(function (global, native) {
    'use strict';
    function File(url) {
        if (!(this instanceof File))
            return new File(url);
        Object.defineProperty(this, 'fsName', { value: native.pathOfURL(String(url)), enumerable: true });
    }
    File.prototype.toString = function () { return this.fsName; };
    function pathOf(file) {
        if (!(file instanceof File))
            throw new TypeError('a File is needed');
        return file.fsName;
    }
    function ActionDescriptor() {
        Object.defineProperty(this, 'items', { value: [] });
    }
    ActionDescriptor.prototype.putPath = function (key, file) {
        this.items.push({ key: Number(key), type: 'path', value: pathOf(file) });
    };
    ActionDescriptor.prototype.putBoolean = function (key, value) {
        this.items.push({ key: Number(key), type: 'boolean', value: Boolean(value) });
    };
    ActionDescriptor.prototype.putObject = function (key, classID, descriptor) {
        if (!(descriptor instanceof ActionDescriptor))
            throw new TypeError('putObject takes an ActionDescriptor');
        this.items.push({ key: Number(key), type: 'object', classID: Number(classID), value: descriptor.items });
    };
    var documents = {};
    Object.defineProperty(documents, 'length', { get: function () { return native.documentCount(); } });
    global.app = Object.freeze({ documents: Object.freeze(documents) });
    global.File = File;
    global.ActionDescriptor = ActionDescriptor;
    global.DialogModes = Object.freeze({ ALL: 'ALL', ERROR: 'ERROR', NO: 'NO' });
    global.open = function (file) { native.openFile(pathOf(file), false); };
    global.charIDToTypeID = function (code) { return native.charID(String(code)); };
    global.stringIDToTypeID = function (name) { return native.stringID(String(name)); };
    global.executeAction = function (event, descriptor, mode) {
        if (descriptor !== undefined && !(descriptor instanceof ActionDescriptor))
            throw new TypeError('executeAction takes an ActionDescriptor or undefined');
        native.executeAction(Number(event), descriptor ? descriptor.items : [], String(mode));
        return new ActionDescriptor();
    };
})
)JS";

// The item of that key and type in a descriptor's items; undefined when there is none.
QJSValue FindItem(const QJSValue& items, uint32_t key, const QString& type)
{
    // The items are the plain array that the put methods of ActionDescriptor fill, in the order of
    // the calls, so the first match wins when a key was put twice.
    const int count = items.property("length").toInt();
    for (int at = 0; at < count; ++at) {
        const QJSValue item = items.property(static_cast<quint32>(at));
        // The type has to match as well: a boolean put under the key of a path is passed over, not
        // converted.
        if (item.property("key").toUInt() == key && item.property("type").toString() == type)
            return item.property("value");
    }
    // Undefined is not a string and converts to false, so executeAction can tell a missing path
    // and read a missing boolean as off.
    return QJSValue(QJSValue::UndefinedValue);
}

// The play option of a dialog mode: only ALL lets a plug-in show its dialog.
std::optional<int32_t> DialogModeNamed(const QString& mode)
{
    if (mode == "ALL")
        return plugInDialogDisplay;
    if (mode == "ERROR" || mode == "NO")
        return plugInDialogSilent;
    // A mode the script leaves out arrives here as the text "undefined", because the bindings
    // apply String() to it, and is refused like any other unknown name.
    return std::nullopt;
}

// Spells a code as its four characters, highest byte first, for error messages: 0x4F706E20 becomes
// "Opn ".
std::string CodeText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

} // namespace

EditorScriptEngine::EditorScriptEngine(EditorHost& host) : host_(host)
{
    // Without this, the wrapper made by newQObject would take ownership of an object that has no
    // parent, and the garbage collector could delete this engine while C++ still holds it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    // Evaluating the bindings only yields their outer function; the call is what puts app, File,
    // open and the rest on the global object.
    engine_.evaluate(kBindings).call({engine_.globalObject(), engine_.newQObject(this)});
}

EditorScriptEngine::~EditorScriptEngine() = default;

// Runs one script to its end and answers success with the text of its last value, or failure with
// the error's text. The same engine serves each call, so globals set by one script are still there
// for the next.
EditorScriptEngine::Result EditorScriptEngine::Evaluate(const std::string& script)
{
    // A call that arrives before the running script has returned is refused, not nested; a nested
    // one would also clear the flag while the outer script still runs.
    if (running_)
        return {false, "another script is running"};
    running_ = true;
    const QJSValue value = engine_.evaluate(QString::fromStdString(script));
    running_ = false;
    // A thrown Error comes back as the value of evaluate, so this is where the exceptions raised
    // by Throw become a failed result.
    if (value.isError())
        return {false, value.toString().toStdString()};
    return {true, value.toString().toStdString()};
}

int EditorScriptEngine::documentCount() const { return static_cast<int>(host_.App().documents.size()); }

// Called by the File constructor, so a bad URL fails when the File is made, not when it is first
// used.
QString EditorScriptEngine::pathOfURL(const QString& url)
{
    std::string error;
    const std::optional<std::string> path = PathOfFileURL(url.toStdString(), error);
    if (!path) {
        Throw(error);
        // The empty string is a mere placeholder: the pending exception takes effect as soon as
        // control returns to the script.
        return {};
    }
    return QString::fromStdString(*path);
}

void EditorScriptEngine::openFile(const QString& path, bool smartObject) { Open(path.toStdString(), smartObject); }

// The result is a double because script numbers are doubles, which hold any 32-bit code exactly.
double EditorScriptEngine::charID(const QString& code)
{
    const std::string bytes = code.toStdString();
    // The length is counted in UTF-8 bytes, so "Opn " passes, "Opn" is one short, and an accented
    // letter counts as two.
    if (bytes.size() != 4) {
        Throw("charIDToTypeID takes four characters, not \"" + bytes + "\"");
        return 0;
    }
    return PI_FOURCC(bytes[0], bytes[1], bytes[2], bytes[3]);
}

double EditorScriptEngine::stringID(const QString& name) { return host_.TypeID(name.toStdString().c_str()); }

// Dispatches on the event number. The mode is checked first, so a bad one throws for any event,
// even for those that show no dialog.
void EditorScriptEngine::executeAction(double event, const QJSValue& items, const QString& mode)
{
    const std::optional<int32_t> dialogMode = DialogModeNamed(mode);
    if (!dialogMode)
        return Throw("executeAction takes a DialogModes value, not \"" + mode.toStdString() + "\"");
    const auto id = static_cast<uint32_t>(event);
    // Null when no automation plug-in is loaded; its event then falls through to the error at the
    // end.
    const PSEntryPoint* automation = EditorPlugins::AutomationEntry();
    if (id == kEventOpen) {
        const QJSValue path = FindItem(items, kKeyNull, "path");
        if (!path.isString())
            return Throw("'Opn ' needs a path");
        // The same host lookup serves stringIDToTypeID, so the key a script got for "smartObject"
        // equals the one searched for here.
        return Open(path.toString().toStdString(), FindItem(items, host_.TypeID("smartObject"), "boolean").toBool());
    }
    // This event works on the current target alone; the descriptor and the mode play no part.
    if (id == host_.TypeID("newPlacedLayer"))
        return PlaceTargetLayer();
    if (automation && id == automation->typeID)
        return PlayAutomation(*dialogMode);
    Throw("the event '" + CodeText(id) + "' is not offered");
}

// An open file is made the target again, as the editor does; no second document is made for it.
void EditorScriptEngine::Open(const std::string& path, bool smartObject)
{
    std::vector<EditorDocument>& documents = host_.App().documents;
    // Makes different spellings of one path compare equal: "a/../b.png" and "b.png" give the same
    // text. The work is lexical, so symbolic links are not followed.
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    // A smart object skips the search and gets a document of its own, even when the file is
    // already open.
    if (!smartObject)
        for (const EditorDocument& document : documents)
            if (document.path == absolute) {
                host_.App().targetDocument = document.id;
                return;
            }
    std::string error;
    // The image is read before a document is made, so an unreadable file leaves the document list
    // as it was.
    const std::optional<EditorImage> image = ReadEditorImage(path, error);
    if (!image)
        return Throw(error);
    EditorDocument& document = OpenImageDocument(host_, path, *image);
    if (smartObject) {
        // With no path, this document cannot match a later plain open of the same file, which then
        // gets its own document.
        document.path.clear();
        EditorLayer& layer = document.layers.front();
        layer.kind = EditorLayer::Kind::Smart;
        layer.background = false;
        // The layer takes the file's name without folder or extension: "/tmp/cat.png" gives "cat".
        layer.name = std::filesystem::path(path).stem().string();
    }
}

// Changes the target layer in place; no layer is added and its name stays.
void EditorScriptEngine::PlaceTargetLayer()
{
    EditorDocument* document = host_.App().TargetDocument();
    // Null both when no document is open and when the document has no target layer, so one check
    // covers the two.
    EditorLayer* layer = document ? document->TargetLayer() : nullptr;
    if (!layer)
        return Throw("newPlacedLayer needs an open document");
    layer->kind = EditorLayer::Kind::Smart;
    layer->background = false;
}

// Plays the automation plug-in as its menu item plays, on the target document; a conduit session
// may have it save the document and close it.
void EditorScriptEngine::PlayAutomation(int32_t dialogMode)
{
    const EditorDocument* document = host_.App().TargetDocument();
    PSEntryPoint* entry = EditorPlugins::AutomationEntry();
    if (!document || !entry)
        return Throw(document ? "the automation plug-in is not loaded" : "the conduit event needs an open document");
    int32_t result = 0;
    {
        // The id is copied out before the plug-in runs. The plug-in may close the document, so the
        // pointer must not be used after the play. The block ends the process object's life before
        // the result is handled.
        const EditorHostProcess process(std::nullopt, EditorRunOptions{}.applicationClass,
                                        static_cast<plat::HostWindowID>(document->id));
        result = EditorPlugins::PlayAutomation(host_, *entry, dialogMode);
    }
    // Written after the play, so the test's value replaces a state the plug-in stored there, and
    // before the result is checked, so it is stored even when the plug-in fails or the user
    // cancels.
    if (const std::optional<int> state = EditorTestSwitches::FromEnvironment().sessionState) {
        KVSessionPrefs prefs;
        prefs.putInt(KVSessionPrefs::kSessionState, *state);
        prefs.synchronize();
    }
    if (result == userCanceledErr)
        return Throw("the user cancelled the operation");
    if (result != 0)
        Throw("the automation plug-in failed (" + std::to_string(result) + ")");
}

// Only marks the exception; the C++ code goes on running, which is why callers return straight
// after it.
void EditorScriptEngine::Throw(const std::string& message) { engine_.throwError(QString::fromStdString(message)); }

} // namespace kveditor
