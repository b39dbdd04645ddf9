#pragma once
// The byte-for-byte check of the benchmark's workspace: two whole quintrel-batch
// transfers over the same export (the second must take nothing), and after each a
// digest of every file in the chart directory (charts, backups, and anything left
// behind) and of the terminal output (the log), with the workspace path put back to
// a placeholder. The digest of a known-good build is kept in the source tree; a
// change to the transfer must reproduce it exactly.
#include <string>
#include <vector>

#include "bench_workspace.h"

namespace bench {

// "run<n> <file> <size> <fnv-1a 64 in hex>" lines of both runs, or empty after a
// message when a run could not be done.
std::vector<std::string> CheckDigest(const std::string& batchExe, const fs::path& dir, int exportLines);

// Compares the digest with the reference file (or writes it when write is set).
// Returns 0 when equal (or written), 1 otherwise; prints what differs.
int RunCheck(const std::string& batchExe, const fs::path& dir, const fs::path& reference, bool write);

} // namespace bench
