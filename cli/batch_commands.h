#pragma once
// The commands of quintrel-batch. Each returns the process's exit status:
// 0 every entry written, 1 refused by a check, the selection or the log-on,
// 2 usage error, 3 the run went through but at least one entry was refused.
#include <string>

namespace quintrel::batch {

inline constexpr int kExitOK = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitEntryRefused = 3;

// Paths are as given on the command line (UTF-8).
struct TransferArgs {
  std::string filterFile;
  std::string exportFile;
  std::string userName;   // empty: the first user of the list
  std::string homeDir;    // empty: the directory of quintrel-batch
  bool answerYes = false;
};

// The main window's export command without a window: log-on, filter, export file,
// row selection, transfer; the log goes to standard output.
int RunTransferCommand(const TransferArgs& args);

// Prints the decoded lines of an encoded section file.
int DecodeCommand(const std::string& file);
// Encodes a plain UTF-8 text file line by line into out.
int EncodeCommand(const std::string& plainFile, const std::string& outFile);

} // namespace quintrel::batch
