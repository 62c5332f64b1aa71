#pragma once
// The image editor's scripting: JavaScript run against the editor's documents with only what the
// catalogue conduit's scripts use:
//
//   app.documents.length          File(url)  ("file://" URLs only, EditorFileURL.h)
//   open(file)                    charIDToTypeID(code), stringIDToTypeID(name)
//   new ActionDescriptor()        with putPath, putBoolean, putObject
//   executeAction(event, descriptor, mode), mode one of DialogModes.ALL, .ERROR, .NO, for
//     'Opn '            open; with "smartObject" true the document holds the file's image as a
//                       smart-object layer and has no file of its own
//     "newPlacedLayer"  the target layer becomes a smart object
//     the conduit event (the automation plug-in's scope) plays the automation plug-in; ALL lets it
//                       show its dialog
//
// One script at a time, on the thread that made the object; a script started while another runs
// (from inside a plug-in's modal dialog) is refused.

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <string>

namespace kveditor {

class EditorHost;

class EditorScriptEngine : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool succeeded = false;
        std::string text; // String() of the completion value, or the error's message
    };

    explicit EditorScriptEngine(EditorHost& host);
    ~EditorScriptEngine() override;

    Result Evaluate(const std::string& script);

    // The native side of the script objects; the scripts cannot reach it by name.
    Q_INVOKABLE int documentCount() const;
    Q_INVOKABLE QString pathOfURL(const QString& url);
    Q_INVOKABLE void openFile(const QString& path, bool smartObject);
    Q_INVOKABLE double charID(const QString& code);
    Q_INVOKABLE double stringID(const QString& name);
    Q_INVOKABLE void executeAction(double event, const QJSValue& items, const QString& mode);

private:
    void Open(const std::string& path, bool smartObject);
    void PlaceTargetLayer();
    void PlayAutomation(int32_t dialogMode);
    void Throw(const std::string& message);

    EditorHost& host_;
    QJSEngine engine_;
    bool running_ = false;
};

} // namespace kveditor
