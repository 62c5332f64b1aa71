#pragma once
// The running-application registry: a program registers its bundle identifier, name, executable
// and process id for its life, and any process of the same user lists the programs that run.
//
// Each registration is an entry file in a per-user runtime folder ($XDG_RUNTIME_DIR, else one in
// the state folder; mode 0700, refused when another user owns it or others may write it), on
// which the program holds an exclusive flock for its life. The entry is written under a
// temporary name and renamed into place once locked, so a reader never takes a new entry for a
// dead one; an entry whose lock a reader can take belongs to a process that ended, and is removed.

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

struct RunningApplication {
    std::string bundleIdentifier;
    std::string name;
    std::string executablePath; // real path
    pid_t processID = 0;
    // Where the program takes requests; empty when it takes none.
    std::string requestSocket;
};

class ApplicationRegistration {
public:
    ~ApplicationRegistration(); // the entry goes
    ApplicationRegistration(const ApplicationRegistration&) = delete;
    ApplicationRegistration& operator=(const ApplicationRegistration&) = delete;

    const std::string& EntryPath() const { return path_; }

private:
    friend std::unique_ptr<ApplicationRegistration> RegisterRunningApplication(const RunningApplication&, std::string*);
    ApplicationRegistration(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}
    int descriptor_;
    std::string path_;
};

// The registry's folder, created when missing; empty (with the reason in `error`) when it cannot
// be made or is not safe to use.
std::string RunningApplicationsFolder(std::string* error = nullptr);

// Registers this process under the identity given (its process id and executable are filled in
// here when left empty). Null, with the reason, when the entry cannot be made.
std::unique_ptr<ApplicationRegistration> RegisterRunningApplication(const RunningApplication& application,
                                                                    std::string* error = nullptr);

// The live registrations in the order they were made; entries of ended processes are removed.
std::vector<RunningApplication> RunningApplications();

} // namespace plat
