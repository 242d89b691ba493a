#pragma once
// What the platform services read from the build's settings, and their start-up.

#include <filesystem>
#include <string>

namespace engine {

class Settings;

struct PlatformSettings {
    std::filesystem::path dataFolder;  // the user's data folder for "game.dataFolderName"
    std::string deepLinkScheme;        // "links.deepLinkScheme"
    int redirectPort = 0;              // "zebedee.redirectPort": loopback port of the redirect
    std::string probeUrl;              // "connectivity.probeUrl"
    std::string walletLauncher;        // "wallet.launcher"; empty: no wallet app
    std::string walletPackage;         // "wallet.packageName"

    static PlatformSettings From(const Settings& settings);
};

// Start-up of the desktop platform: queues the deep links given on the command line and
// listens for browser redirects on the redirect port (when it is set).
void StartPlatform(const PlatformSettings& settings, int argc, const char* const* argv);
// Stops the redirect listener.
void StopPlatform();

}  // namespace engine
