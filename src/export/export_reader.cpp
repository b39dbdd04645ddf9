#include "export/export_reader.h"

#include <algorithm>
#include <cstring>

#include "core/cp1252.h"
#include "core/helper_thread.h"
#include "core/sha256.h"
#include "export/export_encoding.h"

namespace quintrel {

void TExportRFile::Open(const std::string& name, int share) {
  AwaitDigest();
  digest_.clear();
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessRead);
  text_.clear();
  pos_ = 0;
  OpenFile();
  if (Failed || AtEof) return;
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return;
  }
  // Whether a file without a mark is UTF-8 is known only after its last byte.
  // Kept as read when it needs no decoding: an export of 300 000 lines is tens of
  // megabytes.
  std::string bytes = ReadToEnd();
  if (Failed) return;  // reported by ReadBlock
  std::string_view read;  // the bytes as read, kept until hashed
  if (DetectExportEncoding(bytes) == ExportEncoding::Ansi) {
    text_ = std::move(bytes);
    read = text_;
  } else {
    text_ = DecodeExportText(bytes);
    if (wantDigest_) {
      raw_ = std::make_shared<const std::string>(std::move(bytes));
      read = *raw_;
    }
  }
  if (wantDigest_) {
    // Hashed beside the selection, which only reads the text; a short one here.
    if (read.size() < 4096) {
      digest_ = Sha256Hex(read);
      raw_.reset();
    } else {
      auto helper = std::make_shared<HelperThread>();
      digestHelper_ = helper;
      digestDue_ = RunOn(helper.get(), [read] { return Sha256Hex(read); });
    }
  }
  if (!text_.empty() && text_.back() == kCtrlZ) {
    // Its last byte may still be being hashed.
    if (!raw_) AwaitDigest();
    text_.pop_back();
  }
  if (text_.empty()) AtEof = true;
}

std::string TExportRFile::ReadLongLn() { return std::string(ReadLongLnView()); }

std::string_view TExportRFile::ReadLongLnView() {
  if (Failed || AtEof) return {};
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return {};
  }
  // The first CR or LF: the LF first, then a CR before it (wide exports have lines
  // of many kilobytes).
  const char* base = text_.data();
  const void* lf = std::memchr(base + pos_, '\n', text_.size() - pos_);
  const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : text_.size();
  const void* cr = std::memchr(base + pos_, '\r', lfAt - pos_);
  const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base)
                             : lf ? lfAt : std::string::npos;
  const std::size_t stop = end == std::string::npos ? text_.size() : end;
  const std::string_view line = std::string_view(text_).substr(pos_, std::min<std::size_t>(stop - pos_, kLongLineMax));
  if (end == std::string::npos) {
    pos_ = text_.size();
  } else {
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  if (pos_ >= text_.size()) AtEof = true;
  return line;
}

void TExportRFile::Close() {
  AwaitDigest();
  TGFile::Close();
  std::string().swap(text_);
  pos_ = 0;
}

void TExportRFile::AwaitDigest() {
  if (digestDue_.valid()) digest_ = digestDue_.get();
  raw_.reset();
  digestHelper_.reset();
}

std::string TExportRFile::Sha256() {
  AwaitDigest();
  return digest_;
}

void TExportRFile::Rewind() {
  if (!Opened || Failed) return;
  pos_ = 0;
  AtEof = text_.empty();
}

} // namespace quintrel
