#pragma once
// What a power cut can leave on the disk, from the changes the platform layer
// recorded (platform::StartChangeRecording). The model is pessimistic, as a disk
// cache and a file system may be: bytes written to a file since its last sync may
// be lost or torn, and a name made, renamed or removed in a directory since that
// directory's last sync may be undone. Only what lies under one root directory is
// modelled; names of one file (links) stay one file.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quintrel::test {

// One recorded change; see the platform layer for the kinds.
struct FileChange {
  char kind = 0;        // C create, O open, W write, S sync, R rename, L link, U unlink,
                        // M mkdir, D rmdir, Y directory sync, T modification time set
  std::uint64_t handle = 0;
  std::uint64_t number = 0;  // W: offset; S: changes recorded before the sync began
  std::int64_t modified = 0; // C, W, T: the file's modification time after it (ns, 0: unknown)
  std::string path, other, bytes;
};
std::vector<FileChange> ReadFileChanges(const std::string& recordFile);
std::string Describe(const FileChange& change);

// The directories and files under a root: paths absolute, names of one file share
// an index into contents.
struct DiskImage {
  std::set<std::string> dirs;
  std::map<std::string, std::size_t> files;
  std::vector<std::string> contents;
  std::vector<std::int64_t> modified;  // by content, ns since 1970; 0: now

  std::string Content(const std::string& path) const;  // "" when missing
  bool Has(const std::string& path) const { return files.count(path) != 0; }
  std::string Key() const;  // equal for equal disks
};
DiskImage TakeDiskImage(const std::string& root);
// Replaces everything under root by the image.
void LayDiskImage(const DiskImage& image, const std::string& root);

// The ways a power cut treats what was not synced yet.
enum class CutVariant {
  NamesUndoneDataLost,  // the disk as last synced
  NamesKeptDataLost,    // every name change done, unsynced bytes gone
  NamesKeptDataTorn,    // every name change and write done, the last write of each file half
  NamesKeptDataZeroed,  // every name change done, unsynced bytes read as zeros
  Mixed,                // a seeded random choice per name change and per file
  NothingLost,          // as a killed process leaves it
};
inline constexpr int kFixedVariants = 4;
std::string VariantName(CutVariant v, unsigned seed);

// Replays the changes one at a time from the image before them.
class PowerCutReplay {
public:
  PowerCutReplay(const DiskImage& before, const std::string& root);
  void Apply(const FileChange& change);
  std::size_t Applied() const { return applied_; }
  // The disk a cut right now may leave.
  DiskImage Cut(CutVariant variant, unsigned seed = 0) const;
  // Changes outside the root or that could not be followed (they make the model blind).
  const std::vector<std::string>& Unfollowed() const { return unfollowed_; }
  // Files with unsynced bytes and name changes not yet synced, now.
  std::size_t PendingFiles() const;
  std::size_t PendingNames() const { return pendingNames_.size(); }

private:
  struct Write {
    std::uint64_t index;  // position in the recording
    std::uint64_t offset;
    std::string bytes;
  };
  struct Inode {
    std::int64_t modified = 0;  // as last recorded: a lock file is told by it
    std::string durable;
    std::vector<Write> pending;
    std::string Current() const;
  };
  // One change of a directory entry: path leads to inode (npos: no file; kDir: a directory).
  struct EntryChange {
    std::size_t unit;  // changes of one operation go together (a rename)
    std::string dir, path;
    std::size_t to;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDir = static_cast<std::size_t>(-2);

  bool Inside(const std::string& path) const;
  std::size_t Lookup(const std::string& path) const;
  void Change(std::size_t unit, const std::string& path, std::size_t to);
  static void Put(std::string& s, std::uint64_t offset, const std::string& bytes);

  std::string root_;
  std::vector<Inode> inodes_;
  std::map<std::string, std::size_t> names_;    // now (kDir for directories)
  std::map<std::string, std::size_t> durable_;  // as last synced in their directories
  std::vector<EntryChange> pendingNames_;
  std::map<std::uint64_t, std::size_t> handles_;
  std::size_t applied_ = 0, units_ = 0;
  std::vector<std::string> unfollowed_;
};

} // namespace quintrel::test
