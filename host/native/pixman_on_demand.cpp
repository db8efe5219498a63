// The pixman calls the scaler makes, answered by the library opened on the first of them:
// only pictures written at another size scale with pixman, so a window run, which writes
// none, never maps the library or runs its start-up. The program is not linked with pixman;
// these definitions stand in for its functions and forward to the library's own.
#include "host/native/shared_library.h"

#include <cstdio>
#include <dlfcn.h>
#include <pixman.h>

namespace {

constexpr const char* PixmanLibraryName = "libpixman-1.so.0";

struct PixmanLibrary {
    decltype(&::pixman_image_create_bits) createBits = nullptr;
    decltype(&::pixman_image_set_transform) setTransform = nullptr;
    decltype(&::pixman_image_set_filter) setFilter = nullptr;
    decltype(&::pixman_image_set_repeat) setRepeat = nullptr;
    decltype(&::pixman_image_composite32) composite32 = nullptr;
    decltype(&::pixman_image_unref) unref = nullptr;
};

// The library's functions, or null ones (once said on standard error) when it will not open.
const PixmanLibrary& pixman() {
    static const PixmanLibrary library = [] {
        PixmanLibrary found;
        void* opened = platform::openLibrary(PixmanLibraryName);
        if (opened == nullptr) {
            std::fprintf(stderr, "cannot scale pictures: %s\n", dlerror());
            return found;
        }
        if (!platform::bindFunctions(opened, {{found.createBits, "pixman_image_create_bits"},
                                              {found.setTransform, "pixman_image_set_transform"},
                                              {found.setFilter, "pixman_image_set_filter"},
                                              {found.setRepeat, "pixman_image_set_repeat"},
                                              {found.composite32, "pixman_image_composite32"},
                                              {found.unref, "pixman_image_unref"}})) {
            std::fprintf(stderr, "cannot scale pictures: %s lacks a function\n", PixmanLibraryName);
            platform::closeLibrary(opened);
        }
        return found;
    }();
    return library;
}

} // namespace

// Without the library no image is made, and the calls on none do nothing.
pixman_image_t* pixman_image_create_bits(pixman_format_code_t format, int width, int height,
                                         uint32_t* bits, int rowstride_bytes) {
    const auto create = pixman().createBits;
    return create != nullptr ? create(format, width, height, bits, rowstride_bytes) : nullptr;
}

pixman_bool_t pixman_image_set_transform(pixman_image_t* image,
                                         const pixman_transform_t* transform) {
    return image != nullptr && pixman().setTransform(image, transform);
}

pixman_bool_t pixman_image_set_filter(pixman_image_t* image, pixman_filter_t filter,
                                      const pixman_fixed_t* filter_params, int n_filter_params) {
    return image != nullptr && pixman().setFilter(image, filter, filter_params, n_filter_params);
}

void pixman_image_set_repeat(pixman_image_t* image, pixman_repeat_t repeat) {
    if (image != nullptr) pixman().setRepeat(image, repeat);
}

void pixman_image_composite32(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask,
                              pixman_image_t* dest, int32_t src_x, int32_t src_y, int32_t mask_x,
                              int32_t mask_y, int32_t dest_x, int32_t dest_y, int32_t width,
                              int32_t height) {
    if (src != nullptr && dest != nullptr)
        pixman().composite32(op, src, mask, dest, src_x, src_y, mask_x, mask_y, dest_x, dest_y,
                             width, height);
}

pixman_bool_t pixman_image_unref(pixman_image_t* image) {
    return image != nullptr && pixman().unref(image);
}
