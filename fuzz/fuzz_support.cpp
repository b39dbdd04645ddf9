/*
 * Gives each process its own scratch directory under the system temp directory, named by the
 * process id, so parallel fuzz runs never share files. The byte helpers write and read whole files
 * in binary mode, so no newline translation changes the bytes.
 */
#include "fuzz_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace quintrel::fuzz {

namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("quintrel-fuzz-" + std::to_string(quintrel::platform::ProcessId()));
    std::filesystem::create_directories(p);
    dir = p.string();
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

} // namespace

const std::string& ScratchDir() {
  // This is a function-local static, so the directory is made on the first call and removed at
  // program exit.
  static Scratch scratch;
  return scratch.dir;
}

std::string ScratchFile(const std::string& name) { return ScratchDir() + "/" + name; }

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  WriteBytes(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace quintrel::fuzz
