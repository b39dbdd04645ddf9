#pragma once
// Running the real quintrel-batch from a test: its arguments, and what it printed
// with its exit code.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace quintrel::test {

using Args = std::vector<std::string>;

inline Args operator+(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// How often part stands in text (overlapping ones counted).
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A path as the tool prints it: with the platform's separator.
inline std::string Printed(std::string path) {
  if (platform::kPathSep == '\\') std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

struct ToolResult {
  int rc = -1;
  std::string out, err;
};

// Runs bin with args, input on its standard input; its streams pass through files
// in scratch. rc -1 when it could not be started.
inline ToolResult RunTool(const std::string& bin, const Args& args, const std::string& input,
                          const ScratchDir& scratch) {
  const std::string in = scratch.File("stdin"), out = scratch.File("stdout"), err = scratch.File("stderr");
  WriteRaw(in, input);
  ChildProcess tool;
  ToolResult r;
  if (!tool.Start(bin, args, {in, out, err, {}})) return r;
  r.rc = tool.Wait();
  r.out = ReadRaw(out);
  r.err = ReadRaw(err);
  return r;
}

} // namespace quintrel::test
