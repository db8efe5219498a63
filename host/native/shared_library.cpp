/*
 * Opens libraries with dlopen and looks functions up by name with dlsym, filling the callers'
 * typed pointers.
 */
#include "host/native/shared_library.h"

#include <dlfcn.h>

namespace platform {

void* openLibrary(const char* name) {
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

bool bindFunctions(void* library, std::initializer_list<LibraryFunction> functions) {
    bool isComplete = true;
    for (const LibraryFunction& function : functions) {
        void* address = dlsym(library, function.name);
        function.assign(function.slot, address);
        isComplete = isComplete && address != nullptr;
    }
    // A single missing name clears the pointers already found as well, which is why the loop above
    // runs to its end first.
    if (!isComplete)
        for (const LibraryFunction& function : functions) function.assign(function.slot, nullptr);
    return isComplete;
}

void closeLibrary(void* library) {
    dlclose(library);
}

} // namespace platform
