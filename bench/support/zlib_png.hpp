#pragma once

// The PNG writer the host had before its own compressor, kept here only to be measured beside it on the
// same pictures in one run: the same samples, deflated by zlib at its fastest level, a large picture in
// two halves on two threads.

#include <cstdint>
#include <vector>

#include "render/render.hpp"

namespace bench_support {

std::vector<std::uint8_t> zlibPng(const simhost::render::Image& image);

}  // namespace bench_support
