#include "core/file_backup.h"

#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {

std::string BackupName(const std::string& name) { return MarkedName(name, "_"); }

void MakeBackup(const std::string& name) {
  if (!platform::FileExists(name)) return;
  std::string b = BackupName(name);
  platform::FileDelete(b);
  const std::string target = platform::LinkTarget(name);
  if (target != name || !platform::FileLink(name, b)) platform::FileCopy(target, b);
}

bool MayRewrite(const std::string& name) {
  std::uint32_t mode = 0;
  if (!platform::FileWritable(name) || !platform::FilePermissions(name, mode)) return false;
  // Without any write bit the file is read-only, also for an administrator.
  return (mode & 0222) != 0;
}

} // namespace quintrel
