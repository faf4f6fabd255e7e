// Owning handles for GLib/GObject values, so that every native reference the
// shell takes is released exactly once, on every path.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace shell {

struct GObjectUnref {
    void operator()(gpointer object) const noexcept {
        if (object != nullptr) g_object_unref(object);
    }
};
struct GFreeDeleter {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct GBytesUnref {
    void operator()(GBytes* bytes) const noexcept {
        if (bytes != nullptr) g_bytes_unref(bytes);
    }
};
struct GErrorFree {
    void operator()(GError* error) const noexcept {
        if (error != nullptr) g_error_free(error);
    }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Takes over a reference the caller already owns (a "transfer full" return).
template <class T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

// Adds a reference of our own to a borrowed object.
template <class T>
GObjectPtr<T> retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr<T>(object);
}

}  // namespace shell
