/* Asks the window whose title starts with argv[1] to close, the way a window
 * manager's close button does (WM_DELETE_WINDOW), so tests can check what the
 * program does when a user closes it. Exits 1 when no such window exists. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static Window find_window(Display* display, Window root, const char* prefix) {
    Window parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XTextProperty name;
        if (XGetWMName(display, children[i], &name) && name.value != NULL) {
            if (strncmp((const char*)name.value, prefix, strlen(prefix)) == 0) found = children[i];
            XFree(name.value);
        }
        if (!found) found = find_window(display, children[i], prefix);
    }
    if (children) XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s TITLE-PREFIX\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    Window window = find_window(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        XCloseDisplay(display);
        return 1;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
