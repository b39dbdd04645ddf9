#pragma once
// A restore's entry in the audit trail: the one place a restore reaches it.
#include <string>
#include <vector>

namespace quintrel {

struct RestoreAudit {
  std::string user;
  std::string journal;     // the restore's journal file
  std::string chart;
  std::string generation;  // the generation restored (its file name)
  std::vector<std::string> taken;  // the data lines it brought back
};

// Appends the restore to the audit trail of progDir; true when it is durable there.
bool RecordRestoreInAuditTrail(const std::string& progDir, const RestoreAudit& restore);

} // namespace quintrel
