// The power-cut disk model: a replay of recorded changes that keeps, for every
// file, what its last sync made durable and what came after, and for every
// directory entry, its state at the directory's last sync and the changes since.
#include "support/power_cut_disk.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

#include "support/scratch_dir.h"

namespace quintrel::test {
namespace fs = std::filesystem;
namespace {

// Normalises lexically and drops trailing slashes but keeps a lone "/": "/r/a/../b/" becomes
// "/r/b". Paths are compared as these strings, so every path passes through here first.
std::string Normal(const std::string& path) {
  std::string p = fs::path(path).lexically_normal().generic_string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The parent of "/r/b" is "/r". A path with no slash, or with its only slash in front, gives "/".
std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Reads the change record. Each record is a kind byte followed by fields, where numbers are 8
// little-endian bytes and texts are an 8-byte length followed by that many bytes.
class Reader {
public:
  explicit Reader(std::string bytes) : b_(std::move(bytes)) {}
  bool AtEnd() const { return at_ >= b_.size(); }
  char Kind() { return b_[at_++]; }
  std::uint64_t Number() {
    Need(8);
    std::uint64_t n = 0;
    // Byte i supplies bits 8*i to 8*i+7, so the bytes 01 02 00 00 00 00 00 00 give 513.
    for (int i = 0; i < 8; ++i) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(b_[at_ + i])) << (8 * i);
    at_ += 8;
    return n;
  }
  std::string Text() {
    const std::uint64_t n = Number();
    Need(n);
    std::string s = b_.substr(at_, n);
    at_ += n;
    return s;
  }

private:
  void Need(std::uint64_t n) const {
    // A record that ends inside a field throws instead of reading past the end.
    if (at_ + n > b_.size()) throw std::runtime_error("change record cut off");
  }
  std::string b_;
  std::size_t at_ = 0;
};

} // namespace

// The fields of each record depend on its kind letter and are read in the order listed. An unknown
// kind or a short record throws, so no partial list is returned.
std::vector<FileChange> ReadFileChanges(const std::string& recordFile) {
  Reader r(ReadRaw(recordFile));
  std::vector<FileChange> out;
  while (!r.AtEnd()) {
    FileChange c;
    c.kind = r.Kind();
    switch (c.kind) {
      case 'C':
      case 'O':
        // C and O bind a handle to a path; later W and S name only the handle.
        c.handle = r.Number();
        c.path = r.Text();
        c.modified = static_cast<std::int64_t>(r.Number());
        break;
      case 'W':
        c.handle = r.Number();
        // For W, number is the byte offset. For S, Apply compares it with each pending write's
        // position among the applied changes.
        c.number = r.Number();
        c.bytes = r.Text();
        c.modified = static_cast<std::int64_t>(r.Number());
        break;
      case 'T':
        c.path = r.Text();
        c.modified = static_cast<std::int64_t>(r.Number());
        break;
      case 'S':
        c.handle = r.Number();
        c.number = r.Number();
        break;
      case 'R':
      case 'L':
        c.path = r.Text();
        c.other = r.Text();
        break;
      case 'U':
      case 'M':
      case 'D':
      case 'Y':
        c.path = r.Text();
        break;
      default:
        throw std::runtime_error(std::string("unknown change kind ") + c.kind);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string Describe(const FileChange& c) {
  const fs::path p(c.path);
  // Names a file by its directory and name. The target of a rename or link is shown by file name
  // only, and W and S show no name because they carry only a handle.
  const std::string name = (p.parent_path().filename() / p.filename()).string();
  switch (c.kind) {
    case 'C': return "create " + name;
    case 'O': return "open " + name;
    case 'W': return "write " + std::to_string(c.bytes.size()) + " bytes at " + std::to_string(c.number);
    case 'S': return "sync file";
    case 'R': return "rename " + name + " -> " + fs::path(c.other).filename().string();
    case 'L': return "link " + name + " -> " + fs::path(c.other).filename().string();
    case 'U': return "unlink " + name;
    case 'M': return "mkdir " + name;
    case 'D': return "rmdir " + name;
    case 'Y': return "sync directory " + name;
    case 'T': return "set time of " + name;
  }
  return "?";
}

std::string DiskImage::Content(const std::string& path) const {
  const auto it = files.find(path);
  return it == files.end() ? std::string() : contents[it->second];
}

// Paths sharing a content index are hard links. The map numbers each distinct index in first-seen
// path order, so two disks with the same links and contents get the same key whatever the order of
// their contents vectors. A content adds its hash and size only once, at its first path.
std::string DiskImage::Key() const {
  // Files numbered in the order of their paths, so that equal disks have equal keys.
  std::string key;
  for (const std::string& d : dirs) key += "d" + d + '\0';
  std::map<std::size_t, std::size_t> number;
  for (const auto& [path, index] : files) {
    const auto [it, fresh] = number.emplace(index, number.size());
    key += "f" + path + '\0' + std::to_string(it->second) + '\0';
    if (fresh)
      key += std::to_string(std::hash<std::string>{}(contents[index])) + ':' + std::to_string(contents[index].size()) + ';';
  }
  return key;
}

// Walks root recursively. On POSIX two paths with the same device and inode share one content
// index, so hard links survive a round trip through LayDiskImage. When stat fails, st stays
// zeroed, no link is found and the time is 0.
DiskImage TakeDiskImage(const std::string& rootPath) {
  DiskImage image;
  const std::string root = Normal(rootPath);
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> seen;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string path = Normal(e.path().string());
    if (e.is_directory()) {
      image.dirs.insert(path);
      continue;
    }
    std::size_t index = image.contents.size();
#ifndef _WIN32
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      const auto [it, fresh] = seen.emplace(std::make_pair(st.st_dev, st.st_ino), index);
      if (!fresh) {
        image.files[path] = it->second;
        continue;
      }
    }
#endif
    image.contents.push_back(ReadRaw(path));
#ifndef _WIN32
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    image.modified.push_back(static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
#else
    image.modified.push_back(0);
#endif
    image.files[path] = index;
  }
  return image;
}

// Empties root, then recreates the directories and files from their absolute paths. The first path
// of each content index gets the bytes, and each later path is hard-linked to it.
void LayDiskImage(const DiskImage& image, const std::string& root) {
  for (const auto& e : fs::directory_iterator(root)) fs::remove_all(e.path());
  for (const std::string& d : image.dirs) fs::create_directories(d);
  std::map<std::size_t, std::string> first;
  for (const auto& [path, index] : image.files) {
    const auto [it, fresh] = first.emplace(index, path);
    if (!fresh) {
      fs::create_hard_link(it->second, path);
      continue;
    }
    WriteRaw(path, image.contents[index]);
#ifndef _WIN32
    // Access and modification get the same time. A time of 0, or an index past modified, leaves
    // the time that writing set.
    const std::int64_t ns = index < image.modified.size() ? image.modified[index] : 0;
    if (ns != 0) {
      struct timespec ts[2];
      ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(ns / 1000000000);
      ts[0].tv_nsec = ts[1].tv_nsec = static_cast<long>(ns % 1000000000);
      ::utimensat(AT_FDCWD, path.c_str(), ts, 0);
    }
#endif
  }
}

std::string VariantName(CutVariant v, unsigned seed) {
  switch (v) {
    case CutVariant::NamesUndoneDataLost: return "names undone, data lost";
    case CutVariant::NamesKeptDataLost: return "names kept, data lost";
    case CutVariant::NamesKeptDataTorn: return "names kept, data torn";
    case CutVariant::NamesKeptDataZeroed: return "names kept, data zeroed";
    case CutVariant::Mixed: return "mixed, seed " + std::to_string(seed);
    case CutVariant::NothingLost: return "nothing lost";
  }
  return "?";
}

// The bytes the running program would read: the pending writes laid over the durable bytes in the
// order they were made.
std::string PowerCutReplay::Inode::Current() const {
  std::string s = durable;
  for (const Write& w : pending) Put(s, w.offset, w.bytes);
  return s;
}

// A write that ends past the string first grows it with zero bytes. Writing 3 bytes at 5 into 4
// bytes gives 8 bytes, with byte 4 zero.
void PowerCutReplay::Put(std::string& s, std::uint64_t offset, const std::string& bytes) {
  if (s.size() < offset + bytes.size()) s.resize(offset + bytes.size(), '\0');
  s.replace(offset, bytes.size(), bytes);
}

// Everything in before starts out durable: all names are synced, all contents are on disk, and
// nothing is pending. Inode numbers are the indices of before.contents, so hard links in before
// stay shared.
PowerCutReplay::PowerCutReplay(const DiskImage& before, const std::string& root) : root_(Normal(root)) {
  for (const std::string& d : before.dirs) names_[d] = kDir;
  for (std::size_t i = 0; i < before.contents.size(); ++i)
    inodes_.push_back(Inode{i < before.modified.size() ? before.modified[i] : 0, before.contents[i], {}});
  for (const auto& [path, index] : before.files) names_[path] = index;
  durable_ = names_;
}

// The prefix includes the slash, so "/rootx/f" is outside "/root" and root itself is not inside.
bool PowerCutReplay::Inside(const std::string& path) const { return path.rfind(root_ + "/", 0) == 0; }

std::size_t PowerCutReplay::Lookup(const std::string& path) const {
  const auto it = names_.find(path);
  return it == names_.end() ? kNone : it->second;
}

// Changes the live name at once and queues the entry change under its parent directory. It becomes
// durable only when that directory is synced (Y). kNone removes the name.
void PowerCutReplay::Change(std::size_t unit, const std::string& path, std::size_t to) {
  if (to == kNone)
    names_.erase(path);
  else
    names_[path] = to;
  pendingNames_.push_back(EntryChange{unit, Parent(path), path, to});
}

// index counts every applied change, and a sync's number is compared with it. unit groups the
// entry changes of one recorded change, so a mixed cut keeps or drops them together, as with both
// names of a rename.
void PowerCutReplay::Apply(const FileChange& c) {
  const std::uint64_t index = applied_++;
  const std::size_t unit = units_++;
  const std::string path = c.path.empty() ? std::string() : Normal(c.path);
  const std::string other = c.other.empty() ? std::string() : Normal(c.other);
  auto unfollowed = [&] { unfollowed_.push_back(Describe(c) + " (" + c.path + ")"); };
  switch (c.kind) {
    case 'C':
      // A create or open rebinds the handle, so a reused handle never writes into its old file. A
      // create outside root leaves the handle unbound, and its writes are ignored.
      handles_.erase(c.handle);
      if (!Inside(path)) return;
      inodes_.push_back(Inode{});
      inodes_.back().modified = c.modified;
      Change(unit, path, inodes_.size() - 1);
      handles_[c.handle] = inodes_.size() - 1;
      return;
    case 'O': {
      handles_.erase(c.handle);
      const std::size_t ino = Inside(path) ? Lookup(path) : kNone;
      if (ino != kNone && ino != kDir) handles_[c.handle] = ino;
      return;
    }
    case 'W': {
      const auto it = handles_.find(c.handle);
      if (it == handles_.end()) return;
      // Writes stay pending until a sync. The time follows the write only when the record carries
      // one.
      inodes_[it->second].pending.push_back(Write{index, c.number, c.bytes});
      if (c.modified != 0) inodes_[it->second].modified = c.modified;
      return;
    }
    case 'S': {
      const auto it = handles_.find(c.handle);
      if (it == handles_.end()) return;
      Inode& ino = inodes_[it->second];
      std::vector<Write> later;
      // Writes recorded before the sync's number become durable in their order. A sync with number
      // 7 makes writes with index 0 to 6 durable and keeps one with index 9 pending.
      for (Write& w : ino.pending) {
        if (w.index < c.number)
          Put(ino.durable, w.offset, w.bytes);
        else
          later.push_back(std::move(w));
      }
      ino.pending = std::move(later);
      return;
    }
    case 'R': {
      // A rename from outside root into it would bring in a file the model never saw, so it is
      // reported as unfollowed. A rename entirely outside root is ignored.
      if (!Inside(path)) {
        if (Inside(other)) unfollowed();
        return;
      }
      const std::size_t ino = Lookup(path);
      if (ino == kNone || ino == kDir) return unfollowed();
      // A move out of root only drops the old name. Both entry changes share one unit.
      if (Inside(other)) Change(unit, other, ino);
      Change(unit, path, kNone);
      return;
    }
    case 'L': {
      // path is the existing name and other the new one. A new name outside root changes nothing
      // modelled, and an unknown or directory source is unfollowed.
      if (!Inside(other)) return;
      const std::size_t ino = Inside(path) ? Lookup(path) : kNone;
      if (ino == kNone || ino == kDir) return unfollowed();
      Change(unit, other, ino);
      return;
    }
    case 'U':
    case 'D':
      // The name goes away, but the inode keeps its contents for any other name linked to it.
      if (Inside(path)) Change(unit, path, kNone);
      return;
    case 'M':
      if (Inside(path)) Change(unit, path, kDir);
      return;
    case 'T': {
      const std::size_t ino = Inside(path) ? Lookup(path) : kNone;
      if (ino != kNone && ino != kDir) inodes_[ino].modified = c.modified;
      return;
    }
    case 'Y': {
      std::vector<EntryChange> left;
      // Only queued entries whose parent is exactly this directory become durable, in queue order.
      // Entries in its subdirectories stay queued.
      for (EntryChange& e : pendingNames_) {
        if (e.dir != path) {
          left.push_back(std::move(e));
          continue;
        }
        if (e.to == kNone)
          durable_.erase(e.path);
        else
          durable_[e.path] = e.to;
      }
      pendingNames_ = std::move(left);
      return;
    }
  }
}

std::size_t PowerCutReplay::PendingFiles() const {
  std::size_t n = 0;
  for (const Inode& i : inodes_) n += !i.pending.empty();
  return n;
}

// Names start from the durable ones and take the queued changes unless the variant undoes names.
// Contents start from the durable bytes and add pending writes as the variant says. The generator
// seeded with seed makes a Mixed cut repeatable.
DiskImage PowerCutReplay::Cut(CutVariant variant, unsigned seed) const {
  std::mt19937 random(seed);
  auto coin = [&] { return (random() & 1u) != 0; };
  // Names: as last synced, then the changes since that survive.
  std::map<std::string, std::size_t> names = durable_;
  std::map<std::size_t, bool> kept;
  for (const EntryChange& e : pendingNames_) {
    bool keep = variant != CutVariant::NamesUndoneDataLost;
    if (variant == CutVariant::Mixed) {
      const auto [it, fresh] = kept.emplace(e.unit, false);
      // The first entry of a unit tosses the coin, and later entries of the same unit reuse it, so
      // a rename's old and new names change together.
      if (fresh) it->second = coin();
      keep = it->second;
    }
    if (!keep) continue;
    if (e.to == kNone)
      names.erase(e.path);
    else
      names[e.path] = e.to;
  }
  // Contents: what was synced, and of the rest what survives.
  std::vector<std::string> content(inodes_.size());
  for (std::size_t i = 0; i < inodes_.size(); ++i) {
    const Inode& ino = inodes_[i];
    CutVariant v = variant;
    if (v == CutVariant::Mixed) {
      // Drawn after all the coin tosses, so a Mixed cut's pick for an inode also depends on how
      // many units were pending. Pick 3 keeps every pending write.
      const unsigned pick = random() % 4;
      v = pick == 0 ? CutVariant::NamesKeptDataLost
          : pick == 1 ? CutVariant::NamesKeptDataTorn
          : pick == 2 ? CutVariant::NamesKeptDataZeroed
                      : CutVariant::Mixed;  // everything written arrived
    }
    std::string s = ino.durable;
    if (v == CutVariant::NamesKeptDataTorn) {
      for (std::size_t w = 0; w < ino.pending.size(); ++w) {
        const Write& write = ino.pending[w];
        // Every pending write but the last lands whole, and the last lands only as its first half:
        // a 10-byte last write leaves 5 bytes.
        Put(s, write.offset, w + 1 < ino.pending.size() ? write.bytes : write.bytes.substr(0, write.bytes.size() / 2));
      }
    } else if (v == CutVariant::NamesKeptDataZeroed) {
      // The ranges of the pending writes exist but hold zeros, which can also lengthen the file.
      for (const Write& write : ino.pending) Put(s, write.offset, std::string(write.bytes.size(), '\0'));
    } else if (v == CutVariant::Mixed || v == CutVariant::NothingLost) {
      // NamesUndoneDataLost and NamesKeptDataLost fall past this chain and keep only the durable
      // bytes.
      s = ino.Current();
    }
    content[i] = std::move(s);
  }
  DiskImage image;
  // A name survives only when every directory from its parent up to root is still named as a
  // directory, so entries under a directory whose creation was lost are dropped.
  auto present = [&](std::string dir) {
    for (; dir != root_; dir = Parent(dir)) {
      const auto it = names.find(dir);
      if (it == names.end() || it->second != kDir) return false;
    }
    return true;
  };
  std::map<std::size_t, std::size_t> index;
  for (const auto& [path, ino] : names) {
    if (!present(Parent(path))) continue;
    if (ino == kDir) {
      image.dirs.insert(path);
      continue;
    }
    // An inode reached by several names gets one content index and is laid down as hard links.
    // Inodes with no surviving name are left out.
    const auto [it, fresh] = index.emplace(ino, image.contents.size());
    if (fresh) {
      image.contents.push_back(content[ino]);
      image.modified.push_back(inodes_[ino].modified);
    }
    image.files[path] = it->second;
  }
  return image;
}

} // namespace quintrel::test
