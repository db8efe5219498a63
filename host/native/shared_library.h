// Shared libraries opened when first needed rather than linked: the library is opened by name
// and the functions wanted are looked up into typed pointers, all of them or none.
#pragma once

#include <initializer_list>

namespace platform {

// One function to look up: its name in the library and the pointer that takes it.
struct LibraryFunction {
    template <typename Function>
    LibraryFunction(Function*& pointer, const char* functionName)
        : name(functionName), slot(&pointer), assign([](void* slot, void* address) {
              *static_cast<Function**>(slot) = reinterpret_cast<Function*>(address);
          }) {}
    const char* name;
    void* slot;
    void (*assign)(void* slot, void* address);
};

// The library's handle, or null when it will not open (dlerror() then says why).
void* openLibrary(const char* name);

// Sets every pointer to its function in the library; true when all were found. When one is
// missing, every pointer is left null, so a half-bound library offers nothing to call.
bool bindFunctions(void* library, std::initializer_list<LibraryFunction> functions);

void closeLibrary(void* library);

} // namespace platform
