#pragma once
// The editor's answers to the requests of its request server: the JavaScript of a script runs on
// the main thread, in the editor's script engine, while the server's thread waits for its end.
// Requests come one at a time, so a script never starts inside another's modal dialog. The test
// switches (EditorTestSwitches.h) apply here.

#include <QObject>

#include <condition_variable>
#include <mutex>

#include "platform/Workspace.h"

namespace kveditor {

class EditorScriptEngine;

class EditorRequestHandler {
public:
    // Made on the main thread, whose event loop runs the scripts.
    explicit EditorRequestHandler(EditorScriptEngine& engine);
    ~EditorRequestHandler();
    EditorRequestHandler(const EditorRequestHandler&) = delete;
    EditorRequestHandler& operator=(const EditorRequestHandler&) = delete;

    plat::WorkspaceReply Handle(const plat::WorkspaceRequest& request);

    // From here on requests fail at once, and those waiting are let go; the main thread calls it
    // when its event loop has ended.
    void Stop();

private:
    plat::WorkspaceReply RunOnMainThread(const std::string& script);

    EditorScriptEngine& engine_;
    QObject mainThread_; // the receiver of the handed-over scripts
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
};

} // namespace kveditor
