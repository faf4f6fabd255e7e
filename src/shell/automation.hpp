// Test builds only: lets a WebDriver (WebKitWebDriver) drive the one view.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell {

struct AutomationTarget {
    std::string application_name;
    std::string version;            // "major.minor.micro"
    WebKitWebView* view = nullptr;  // the view every session drives
};

// Allows automation on `context` and answers each session with `target`'s
// view; `target` is the signal data and must stay until it is disconnected.
void allow_automation(WebKitWebContext* context, AutomationTarget* target);

}  // namespace shell
