#pragma once
// The mark of a run that was undone, at the top of its log window and of every
// print-out of its log: "Rückgängig gemacht am <DD.MM.YYYY HH:MM> von <user>" and
// "Grund: …" when a reason was given. Looked up afresh each time, as another
// instance may have undone the run meanwhile.
#include <string>
#include <vector>

namespace quintrel {

// Empty while the run of the journal file is not undone, or its journal cannot be
// read. The reason comes from the audit trail beside the journal.
std::vector<std::string> UndoneMark(const std::string& journalFile);

} // namespace quintrel
