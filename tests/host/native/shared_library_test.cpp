/*
 * Opens the C maths library at run time, binds functions from it by name and checks that binding
 * is all or nothing. Each handle is asserted non-null before use and handed to closeLibrary as the
 * last step, after the pointers bound from it were called or checked.
 */
#include "host/native/shared_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

constexpr const char* MathLibrary = "libm.so.6";

TEST(SharedLibrary, AnAbsentLibraryDoesNotOpenAndSaysWhy) {
    EXPECT_EQ(platform::openLibrary("libquivenal-absent.so.0"), nullptr);
    // dlerror returns the message of the latest failure and clears it, so it is read once, right
    // after the failed open.
    const char* reason = dlerror();
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find("libquivenal-absent.so.0"), std::string::npos);
}

TEST(SharedLibrary, BindsEveryFunctionOfACompleteList) {
    void* library = platform::openLibrary(MathLibrary);
    ASSERT_NE(library, nullptr);
    double (*cosine)(double) = nullptr;
    double (*squareRoot)(double) = nullptr;
    EXPECT_TRUE(platform::bindFunctions(library, {{cosine, "cos"}, {squareRoot, "sqrt"}}));
    ASSERT_NE(cosine, nullptr);
    ASSERT_NE(squareRoot, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(squareRoot(9.0), 3.0);
    platform::closeLibrary(library);
}

// The function found before the missing one must not stay bound: callers test one pointer,
// or none, before calling.
TEST(SharedLibrary, ALibraryLackingOneFunctionBindsNone) {
    void* library = platform::openLibrary(MathLibrary);
    ASSERT_NE(library, nullptr);
    double (*cosine)(double) = nullptr;
    void (*absent)() = nullptr;
    double (*squareRoot)(double) = nullptr;
    // The absent name stands between two that exist, so one pointer is found before the failure
    // and one is listed after it.
    EXPECT_FALSE(platform::bindFunctions(
        library, {{cosine, "cos"}, {absent, "quivenal_absent_function"}, {squareRoot, "sqrt"}}));
    EXPECT_EQ(cosine, nullptr);
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(squareRoot, nullptr);
    platform::closeLibrary(library);
}

} // namespace
