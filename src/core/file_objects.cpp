/*
 * Implements the program's file objects: a base that opens, reads, writes and closes through the
 * platform layer, a buffered line reader, a line writer, an emptying text writer and a read-write
 * record file. Every platform result goes to IOErr. A failure goes through Error or Report, which
 * set Failed and AtEof together. Later reads and writes then return 0 or "" without another
 * dialog. The text reader keeps a 1024-byte buffer that FillBuffer refills, and ReadLine takes it
 * apart in pieces of at most 255 bytes up to each LF.
 */
#include "core/file_objects.h"

#include <algorithm>

#include "core/busy_wait.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/text_util.h"

namespace quintrel {
namespace {

constexpr int kErrorPos = 4;  // bottom right

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

} // namespace

// --- TGFile ------------------------------------------------------------------
TGFile::~TGFile() {
  // Closes without Report, so freeing an object never shows a dialog; an uncommitted temporary
  // file is then deleted.
  if (Opened) platform::FileClose(handle_);
  Opened = 0;
  handle_ = platform::kNoFile;
  DropReplacement();
}

void TGFile::DropReplacement() {
  // The temporary file is also struck from the run's record, so the next start does not look for
  // it.
  if (!pendingTemp_.empty()) {
    platform::FileDelete(pendingTemp_);
    RecordTempGone(pendingTemp_);
  }
  pendingTemp_.clear();
  ReleaseTarget();
}

void TGFile::ReleaseTarget() {
  if (heldTarget_ != platform::kNoFile) platform::FileClose(heldTarget_);
  heldTarget_ = platform::kNoFile;
}

void TGFile::Report(const std::string& message) {
  // Setting AtEof together with Failed ends a caller's read loop on the next test.
  DlgPos = kErrorPos;
  ErrorMsg(Name + ": " + Cut(message, 80));
  Failed = true;
  AtEof = true;
}

void TGFile::Error(const std::string& message) {
  Report(message);
  Close();
}

void TGFile::OpenFile() {
  if (Opened) return;
  Failed = false;
  AtEof = false;
  Opened = 0;
  // A file another run holds is waited for as long as the run may wait.
  RetryWhileBusy([this] {
    IOErr = platform::FileOpen(Name, Mode, handle_);
    return IOErr == 0 || !platform::FileExists(Name);
  });
  if (IOErr != 0) {
    Error(Ansi("Datei kann nicht geöffnet werden!"));
  } else {
    Opened = 1;
  }
}

int32_t TGFile::ReadBlock(void* buffer, int32_t count) {
  // A refused call leaves IOErr as it was.
  if (!Opened || count < 1) return 0;
  std::size_t done = 0;
  IOErr = platform::FileRead(handle_, buffer, static_cast<std::size_t>(count), done);
  if (IOErr != 0) {
    Error(Ansi("Lesefehler!"));
    return 0;
  }
  return static_cast<int32_t>(done);
}

std::string TGFile::ReadToEnd() {
  std::string bytes;
  const std::int64_t size = Opened ? platform::OpenFileSize(handle_) : -1;
  // One byte more than the size, so a file that grew shows up as a full read. A 100-byte file gets
  // 101 bytes: the read gives 100, one more block read gives 0 and ends the loop. An empty file
  // leaves the buffer empty and is read in blocks. The buffer is capped at 1 GiB.
  bytes.resize(size > 0 ? std::min<std::size_t>(static_cast<std::size_t>(size) + 1, 1u << 30) : 0);
  int32_t n = bytes.empty() ? 0 : ReadBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(n));
  // Without regrowing the large buffer.
  while (!Failed && (n > 0 || bytes.empty())) {
    char block[65536];
    n = ReadBlock(block, static_cast<int32_t>(sizeof block));
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  if (Failed) bytes.clear();
  return bytes;
}

int32_t TGFile::WriteBlock(const void* buffer, int32_t count) {
  if (!Opened || count < 1) return 0;
  std::size_t done = 0;
  IOErr = platform::FileWrite(handle_, buffer, static_cast<std::size_t>(count), done);
  if (IOErr != 0) {
    Error(Ansi("Schreibfehler!"));
    return 0;
  }
  return static_cast<int32_t>(done);
}

bool TGFile::CloseHandle() {
  if (!Opened) return true;
  // Opened and the handle are cleared even when the close fails, so a second Close does not close
  // the handle again.
  IOErr = platform::FileClose(handle_);
  handle_ = platform::kNoFile;
  Opened = 0;
  if (IOErr == 0) return true;
  Report(Ansi("Fehler beim Schließen der Datei!"));
  return false;
}

void TGFile::Close() {
  CloseHandle();
  DropReplacement();
}

// --- TTxtRFile ---------------------------------------------------------------
void TTxtRFile::Open(const std::string& name, int share) {
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessRead);
  heldByte_ = false;
  BufCount = 0;
  // BufCount 0 with BufPos 1 means nothing is buffered yet.
  BufPos = 1;
  OpenFile();
  if (!Failed && !AtEof) FillBuffer();
}

void TTxtRFile::FillBuffer() {
  int32_t start = 0;
  // A byte held back by the Ctrl-Z look-ahead goes first into the new block.
  if (heldByte_) {
    Buf[0] = held_;
    heldByte_ = false;
    start = 1;
  }
  BufCount = start + ReadBlock(Buf + start, static_cast<int32_t>(sizeof Buf) - start);
  BufPos = 1;
  if (Failed) {
    BufCount = 0;
    return;
  }
  // A Ctrl-Z ends the data only as the very last byte of the file: look one byte
  // ahead and keep that byte for the next block when there is one.
  if (BufCount > 0 && Buf[BufCount - 1] == kCtrlZ) {
    char next = 0;
    int32_t n = ReadBlock(&next, 1);
    if (Failed) {
      BufCount = 0;
      return;
    }
    if (n == 0) {
      --BufCount;
    } else {
      held_ = next;
      heldByte_ = true;
    }
  }
  if (BufCount == 0) AtEof = true;
}

template <class Append>
std::string TTxtRFile::ReadLine(Append append) {
  Line.clear();
  if (Failed || AtEof) return std::string();
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return std::string();
  }
  while (!AtEof) {
    // Count is the number of unread bytes in the buffer, capped at 255 per piece. A 600-byte line
    // is appended in pieces of 255, 255 and 90 bytes, across buffer refills.
    Count = BufCount - BufPos + 1;
    if (Count < 1) return Line;
    if (Count > 255) Count = 255;
    Piece.assign(Buf + BufPos - 1, static_cast<std::size_t>(Count));
    std::size_t lf = Piece.find('\n');
    LfPos = lf == std::string::npos ? 0 : static_cast<int32_t>(lf) + 1;
    if (LfPos > 0) {
      BufPos += LfPos;
      Piece.resize(static_cast<std::size_t>(LfPos - 1));
      if (!Piece.empty() && Piece.back() == '\r') Piece.pop_back();
      append(Piece);
      if (BufPos > BufCount) FillBuffer();
      return Line;
    }
    // The CR of a CR LF split between two pieces.
    if (Piece.back() == '\r') Piece.pop_back();
    append(Piece);
    BufPos += Count;
    if (BufPos > BufCount) FillBuffer();
  }
  return Line;
}

std::string TTxtRFile::ReadLn() {
  return ReadLine([this](const std::string& piece) {
    // Bytes past kShortMax are still consumed, so the next call starts at the next line.
    if (Line.size() < kShortMax) Line += piece.substr(0, kShortMax - Line.size());
  });
}

std::string TTxtRFile::ReadLongLn() {
  std::string longLine;
  const std::size_t limit = kLongLineMax;
  // The pieces go to a local string, so Line stays empty for ReadLongLn.
  ReadLine([&](const std::string& piece) {
    if (longLine.size() < limit) longLine += piece.substr(0, limit - longLine.size());
  });
  return longLine;
}

// --- writers -----------------------------------------------------------------
void TTxtOFile::WriteLn(const std::string& text) {
  if (Failed || AtEof) return;
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return;
  }
  std::string buf = ShortText(text);
  // The line end goes in the same WriteBlock; Written is 0 after a failed write.
  buf += "\r\n";
  Count = static_cast<int32_t>(buf.size());
  Written = WriteBlock(buf.data(), Count);
}

void TTxtWFile::Open(const std::string& name, int share) {
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessWrite);
  // Emptied or created first, because OpenFile opens only an existing file.
  CreateEmptyFile(Name);
  OpenFile();
}


void TRndFile::Open(const std::string& name, int share) {
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessReadWrite);
  // Existing content is kept; the file is created only when it is missing.
  if (!platform::FileExists(Name)) CreateEmptyFile(Name);
  OpenFile();
}

int32_t TRndFile::Read(void* buffer, int32_t count) {
  if (Failed) return 0;
  // Unlike ReadBlock, which returns 0 silently, this reports an unopened file.
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return 0;
  }
  Count = ReadBlock(buffer, count);
  return Count;
}

} // namespace quintrel
