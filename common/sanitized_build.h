// DSG_SANITIZED is defined in builds under AddressSanitizer,
// ThreadSanitizer or MemorySanitizer. They reserve terabytes of address
// space for their shadow memory, so an address-space limit (ulimit -v) or
// the free address space says nothing about what the program itself may
// allocate there.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DSG_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DSG_SANITIZED 1
#endif
#endif
