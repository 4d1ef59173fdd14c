// The problem failing_certificate.cpp finds in every cut, for the tests
// that expect it in densest's message.
#pragma once

inline constexpr const char* failing_certificate_problem = "every cut fails this check";
