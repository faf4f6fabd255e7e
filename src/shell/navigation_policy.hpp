// What the view may show and what leaves it: the view never leaves the own
// origin, web addresses go to the user's default browser, nothing else reaches
// the desktop, and nothing is downloaded.
#pragma once

#include <webkit2/webkit2.h>

namespace shell {

// Hands `uri` to the desktop's default browser when it is an http or https
// address; anything else is refused with a line on standard error.
void open_externally(const char* uri);

// Connects the navigation and new-window policy to `view`, with `owner` as the
// signal data so that the owner can disconnect it by data.
void install_navigation_policy(WebKitWebView* view, gpointer owner);

// Cancels every download `context` starts (a link with a download attribute,
// an answer the view cannot show): the page has nothing to save to disk.
void cancel_downloads(WebKitWebContext* context, gpointer owner);

}  // namespace shell
