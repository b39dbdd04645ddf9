#pragma once
// The backup kept beside a data file that is rewritten, and whether it may be.
#include <string>

namespace quintrel {

// The backup name: at the first "." of the file-name part, "_" and the next two
// characters ("karte.mwk" -> "karte._mw"); no "." -> name + "._".
std::string BackupName(const std::string& name);
// If the file exists: deletes an old backup and gives the backup name the file's
// content (a second link, or a copy; behind a symbolic link always a copy of
// the file it points to). The file itself stays in place until the
// rewrite that follows replaces it, so a failed rewrite never leaves the path
// empty. Failures are ignored. TTxtWFile::Commit and TSList::SaveToFile make the
// backup themselves; calling this before them does no harm.
void MakeBackup(const std::string& name);
// The existing file may be rewritten: this process may write it and it is not
// read-only (it has a write permission bit).
bool MayRewrite(const std::string& name);

} // namespace quintrel
