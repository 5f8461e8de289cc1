#include "graphs/cairo_library.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* cairo_soname = "libcairo.so.2";

CairoLibrary loaded_cairo() {
  // RTLD_LOCAL: its symbols serve these pointers only. A program that links cairo itself
  // (velprint) gets the same, already loaded, library.
  void* handle = ::dlopen(cairo_soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw std::runtime_error(std::string("cannot load cairo (") + cairo_soname +
                             "): " + (why ? why : "unknown error"));
  }
  CairoLibrary library;
  // The address of each function; copied bit for bit into its typed pointer (a cast from an
  // object pointer to a function pointer is not portable C++).
  auto look_up = [&](auto& pointer, const char* name) {
    void* address = ::dlsym(handle, name);
    if (!address) throw std::runtime_error(std::string(cairo_soname) + " lacks " + name);
    static_assert(sizeof pointer == sizeof address);
    std::memcpy(&pointer, &address, sizeof pointer);
  };
#define VELMAR_CAIRO_LOOK_UP(name) look_up(library.name, "cairo_" #name);
  VELMAR_CAIRO_FUNCTIONS(VELMAR_CAIRO_LOOK_UP)
#undef VELMAR_CAIRO_LOOK_UP
  return library;
}

}  // namespace

const CairoLibrary& cairo() {
  static const CairoLibrary library = loaded_cairo();
  return library;
}
