// The application's built-in configuration: identity and its one window.
#pragma once

#include "deployment_profile.hpp"
#include "main/audio_scheme.hpp"
#include "shell/window_shell.hpp"

#include <string>

namespace korvel {

inline constexpr const char* kProductName = "KORVEL Treasury Terminal";
inline constexpr const char* kVersion = "1.4.0";
inline constexpr const char* kApplicationId = "org.korvel.DesktopWallet";
inline constexpr const char* kDescription = "KORVEL Official Web3 Wallet & Treasury Terminal";

inline shell::WindowConfig main_window_config() {
    shell::WindowConfig config;
    config.application_id = kApplicationId;
    config.application_name = kProductName;
    config.version = kVersion;
    config.title = "KORVEL Treasury Terminal \u00B7 Web3 Official Station";
    config.width = 1024;
    config.height = 740;
    config.icon_resource = "/app/korvel/icons/korvel-32.png";
    config.page_resource_root = "/app/korvel/web";
    // The page reaches its chains, update, faucet and gateway hosts, and the
    // host's audio scheme; nothing else.
    for (std::string_view peer : PAGE_NETWORK_PEERS) config.connect_sources.emplace_back(peer);
    config.connect_sources.push_back(std::string(AUDIO_SCHEME) + ":");
    return config;
}

}  // namespace korvel
