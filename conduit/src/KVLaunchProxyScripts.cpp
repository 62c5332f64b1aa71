/*
 * Builds the AppleScript texts that make the editor open an image or run the plug-in, without
 * running them. Each text is a tell block that activates the application and passes JavaScript
 * inside a double-quoted string.
 */
#include "conduit/KVLaunchProxy.h"

namespace {

// Leaves the tell block open; the caller has to add "end tell".
std::string TellApplication(const char* applicationName)
{
    return std::string("tell application \"") + applicationName + "\"\nactivate\n";
}

// Ends with the double quote that closes the string begun in OpenDocumentScript, so the JavaScript
// itself uses only single quotes. The URL is inserted unchanged and must contain neither kind of
// quote.
std::string OpenAsSmartObject(const std::string& url)
{
    return "var idOpn = charIDToTypeID( 'Opn ' );\n"
           "var desc1 = new ActionDescriptor();\n"
           "var idnull = charIDToTypeID( 'null' );\n"
           "desc1.putPath( idnull, new File('" + url + "'));\n"
           "var idAs = charIDToTypeID( 'As  ' );\n"
           "var desc2 = new ActionDescriptor();\n"
           "var idmaximizeCompatibility = stringIDToTypeID( 'maximizeCompatibility' );\n"
           "desc2.putBoolean( idmaximizeCompatibility, false );\n"
           "var idPhtthree = charIDToTypeID( 'Pht3' );\n"
           "desc1.putObject( idAs, idPhtthree, desc2 );\n"
           "var idsmartObject = stringIDToTypeID( 'smartObject' );\n"
           "desc1.putBoolean( idsmartObject, true );\n"
           "executeAction( idOpn, desc1, DialogModes.NO );\"\n";
}

std::string OpenAndPlace(const std::string& url)
{
    return "open(File('" + url + "'));\n"
           "var idnewPlacedLayer = stringIDToTypeID( 'newPlacedLayer' );\n"
           "executeAction( idnewPlacedLayer, undefined, DialogModes.NO );\"\n";
}

std::string OpenPlain(const std::string& url) { return "open(File('" + url + "'));\"\n"; }

} // namespace

std::string KVLaunchProxy::OpenDocumentScript(const char* applicationName, const std::string& url, int editTarget,
                                              bool editAsSmartObject)
{
    std::string script = TellApplication(applicationName) + "do javascript \"";
    // The flag counts only for target 1: target 0 with the flag set still gets the plain open.
    if (editTarget == 2)
        script += OpenAsSmartObject(url);
    else if (editTarget == 1 && editAsSmartObject)
        script += OpenAndPlace(url);
    else
        script += OpenPlain(url);
    return script + "end tell\n";
}

std::string KVLaunchProxy::RunPluginScript(const char* applicationName)
{
    // The plug-in may show its dialog and hold the script while the user works, hence 14400
    // seconds, or four hours, in place of AppleScript's two-minute default. With no document open
    // the script does nothing.
    return TellApplication(applicationName) +
           "with timeout of 14400 seconds\n"
           "do javascript \""
           "if (app.documents.length > 0) {\n"
           "var appID = stringIDToTypeID('com.lumakworks.Kestrovane2');\n"
           "var desc = new ActionDescriptor();\n"
           "var result = executeAction(appID, desc, DialogModes.ALL);\n"
           "}\"\n"
           "end timeout\n"
           "end tell\n";
}
