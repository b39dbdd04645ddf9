#pragma once
// Inside the platform layer only: the recording of file changes that
// StartChangeRecording and QUINTREL_RECORD_CHANGES steer (see platform.h). Each
// hook costs one flag test while recording is off.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quintrel::platform::detail {

std::atomic<bool>& RecordingOn();
inline bool Recording() { return RecordingOn().load(std::memory_order_relaxed); }

// path: as the OS takes it (UTF-8 on POSIX). Called after the operation succeeded.
// modified: the file's modification time after it, in nanoseconds since 1970 (0:
// unknown), which lock files are told by.
void RecordOpen(FileHandle handle, const std::string& path, bool created, std::int64_t modified = 0);
void RecordWrite(FileHandle handle, std::int64_t offset, const void* data, std::size_t count,
                 std::int64_t modified = 0);
void RecordModified(const std::string& path, std::int64_t modified);
// seq: RecordSyncBegin's number, taken before the sync started: only writes
// recorded before it are known to be covered.
std::uint64_t RecordSyncBegin();
void RecordSync(FileHandle handle, std::uint64_t seq);
void RecordRename(const std::string& from, const std::string& to);
void RecordLink(const std::string& existing, const std::string& newName);
void RecordUnlink(const std::string& path);
void RecordMkdir(const std::string& path);
void RecordRmdir(const std::string& path);
void RecordDirSync(const std::string& path);

} // namespace quintrel::platform::detail
