#pragma once
// Text helpers of the Windows platform files, shared by them only.
#ifdef _WIN32
#include <cstddef>
#include <string>

namespace quintrel::platform::win32 {

std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const wchar_t* wide, std::size_t len);
// One argument as the C runtime of the started program splits its command line:
// quoted when it holds blanks, backslashes doubled before a quote.
std::wstring QuotedArgument(const std::wstring& arg);

} // namespace quintrel::platform::win32
#endif
