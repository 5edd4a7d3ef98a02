#pragma once

#include <QString>
#include <chrono>

namespace vellaro {

class Prompts;
class SecretStore;
class StructureTable;

// What the main window is given from outside. A new service is a new member with a default,
// so that existing callers keep compiling.
struct MainServices {
    StructureTable& table;
    Prompts& prompts;
    SecretStore* secrets = nullptr; // FTP passwords; none means they live for the run only
    // How often unsaved changes are written to the recovery file.
    std::chrono::milliseconds autosaveInterval = std::chrono::seconds(60);
    QString recoveryFolder = {}; // empty: beside the per-user settings
};

} // namespace vellaro
