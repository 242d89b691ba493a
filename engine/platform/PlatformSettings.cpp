/*
 * Gathers the platform's settings into one struct and ties deep-link intake to start and stop.
 * Command-line links are queued before the listener opens, so they precede browser redirects.
 */
#include "engine/platform/PlatformSettings.h"

#include "engine/platform/DeepLinks.h"
#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"

namespace engine {

PlatformSettings PlatformSettings::From(const Settings& settings) {
    PlatformSettings p;
    p.dataFolder = UserDataFolder(settings.GetString("game.dataFolderName", "vantrel"));
    p.deepLinkScheme = settings.GetString("links.deepLinkScheme", "vantrel");
    p.redirectPort = settings.GetInt("zebedee.redirectPort", 0);
    p.probeUrl = settings.GetString("connectivity.probeUrl");
    p.walletLauncher = settings.GetString("wallet.launcher");
    p.walletPackage = settings.GetString("wallet.packageName");
    return p;
}

void StartPlatform(const PlatformSettings& settings, int argc, const char* const* argv) {
    DeepLinks::TakeFromCommandLine(argc, argv, settings.deepLinkScheme);
    // Port 0, the default, means no listener here, although StartListener itself would take it as
    // any free port.
    if (settings.redirectPort > 0 && settings.redirectPort < 65536) {
        DeepLinks::StartListener(settings.redirectPort);
    }
}

void StopPlatform() {
    DeepLinks::StopListener();
}

}  // namespace engine
