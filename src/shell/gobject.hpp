#pragma once
// Ownership of GLib and GObject handles.

#include <memory>

#include <glib-object.h>

namespace ardel::shell {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
// One reference to a GObject, dropped when the owner goes.
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already holds.
template <class T>
GRef<T> adopt(T* object) {
  return GRef<T>(object);
}
// Adds a reference of our own.
template <class T>
GRef<T> retain(T* object) {
  return GRef<T>(static_cast<T*>(g_object_ref(object)));
}

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GString = std::unique_ptr<char, GFree>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace ardel::shell
