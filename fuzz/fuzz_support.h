#pragma once
// Helpers shared by the fuzz targets: a private scratch directory per process,
// writing the input to a file there, and a hard stop when a property fails (so
// both libFuzzer and the corpus replay see it as a crash).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quintrel::fuzz {

// A directory only this process uses; created on first use.
const std::string& ScratchDir();
// Path of a file in ScratchDir().
std::string ScratchFile(const std::string& name);
// Replaces the file by exactly these bytes.
void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

[[noreturn]] inline void PropertyFailed(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}
#define QUINTREL_FUZZ_CHECK(cond) \
  do {                             \
    if (!(cond)) ::quintrel::fuzz::PropertyFailed(#cond); \
  } while (0)

} // namespace quintrel::fuzz
