#pragma once

// Whether this program is built with AddressSanitizer (GCC says so with a macro, clang through
// __has_feature). Such a build runs slower, keeps freed memory in quarantine, and reports faults itself.
#if defined(__SANITIZE_ADDRESS__)
#define SIMHOST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIMHOST_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef SIMHOST_ADDRESS_SANITIZER
#define SIMHOST_ADDRESS_SANITIZER 0
#endif

namespace simhost {
inline constexpr bool kAddressSanitizer = SIMHOST_ADDRESS_SANITIZER != 0;
}  // namespace simhost
