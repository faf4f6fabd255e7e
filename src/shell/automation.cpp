/*
 * Lets an automation session drive the existing view. allow_automation turns automation on for the
 * context and passes `target` to on_automation_started. When a session starts, that handler
 * reports the target's application name and parsed version, then answers every create-web-view
 * request with the target's view.
 */
#include "shell/automation.hpp"

#include "shell/webkit_ptr.hpp"

#include <cstdio>

namespace shell {
namespace {

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, AutomationTarget* target) {
    ApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), target->application_name.c_str());
    guint64 major = 0, minor = 0, micro = 0;
    // If the version does not parse as three numbers, all three become zero: "1.2" reads only two
    // fields, so it is reported as 0.0.0.
    if (std::sscanf(target->version.c_str(), "%lu.%lu.%lu", &major, &minor, &micro) != 3) major = minor = micro = 0;
    webkit_application_info_set_version(info.get(), major, minor, micro);
    webkit_automation_session_set_application_info(session, info.get());
    // A session never opens a second view: it drives the window's own.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, AutomationTarget* self) { return self->view; }), target);
}

}  // namespace

void allow_automation(WebKitWebContext* context, AutomationTarget* target) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

}  // namespace shell
