// The layer's libraries opened at their first use (dlopen) rather than linked: their functions
// are found by name. Private to the layer.
#pragma once

#include <dlfcn.h>

namespace qvsys {

// The function named in the opened library, as a pointer of its declared type; false when the
// library has none of that name.
template <typename F>
bool FindSymbol(void* lib, const char* name, F* fn) {
  *fn = reinterpret_cast<F>(dlsym(lib, name));
  return *fn != nullptr;
}

}  // namespace qvsys
