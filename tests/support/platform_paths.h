#pragma once
// Expectations about paths written once and held to the platform's rules: on
// Windows a backslash, names compared without case (kept in lower case by the
// program, handed back in capitals by its dialogs); on Linux "/" and case kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/paths.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel::test {

// A path written with "/" in the platform's form; case kept.
inline std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSep);
  return path;
}

// As the program keeps a path it was given: in the platform's form and case.
inline std::string Named(const std::string& path) { return PathCase(Native(path)); }

// As the file and directory dialogs hand a name back: in capitals where the
// platform ignores case, as it is elsewhere.
inline std::string DialogCase(const std::string& path) {
  return platform::kCaseInsensitiveNames ? UpperText(path) : path;
}

inline ::testing::AssertionResult SamePathFormat(const char* aText, const char* bText, const std::string& a,
                                                 const std::string& b) {
  if (SamePath(a, b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << aText << " and " << bText << " name different files:\n  " << a
                                       << "\n  " << b;
}

} // namespace quintrel::test

// The two paths name the same file by the platform's rules (on Linux: equal).
#define EXPECT_SAME_PATH(a, b) EXPECT_PRED_FORMAT2(::quintrel::test::SamePathFormat, a, b)
