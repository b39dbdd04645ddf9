#pragma once
// The reader of export files. Unlike the program's other text files, an export
// file comes from foreign software: it is read whole when opened, converted from
// its encoding to Windows-1252 (export_encoding.h), and split into lines at
// CR LF, LF or a lone CR, also mixed in one file. A Ctrl-Z as the last character
// is dropped. Opening, sharing and error reports are those of every file object.
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_objects.h"

namespace quintrel {

class TExportRFile : public TGFile {
public:
  TExportRFile() = default;
  ~TExportRFile() { AwaitDigest(); }
  TExportRFile(const TExportRFile&) = delete;
  TExportRFile& operator=(const TExportRFile&) = delete;
  // share: kShareShared or kShareExclusive; the file stays open (and held with
  // that share flag) until Close. AtEof at once for an empty file.
  void Open(const std::string& name, int share);
  // The next line without its end, at most kLongLineMax characters (the rest of
  // a longer line is skipped); "" once Failed or AtEof. AtEof is set as soon as
  // the last line has been delivered.
  std::string ReadLongLn();
  // The same as a view into the text held, valid until the file is opened again or
  // closed.
  std::string_view ReadLongLnView();
  // Back to the first line of the text held (the file stays open and held).
  void Rewind();
  // Closes the file and lets go of its text, which a large export makes large.
  void Close();

  // The SHA-256 of the bytes as read, for the audit trail: asked for before Open,
  // worked out on a helper thread while the lines are read; Sha256() waits for it
  // ("" when not asked for or nothing was read).
  void KeepSha256() { wantDigest_ = true; }
  std::string Sha256();

private:
  void AwaitDigest();

  std::string text_;  // the whole content, Windows-1252
  std::size_t pos_ = 0;
  bool wantDigest_ = false;
  std::shared_ptr<void> digestHelper_;        // the thread the digest is worked out on
  std::shared_ptr<const std::string> raw_;    // the bytes read, while the digest needs them and text_ is decoded
  std::future<std::string> digestDue_;
  std::string digest_;
};

} // namespace quintrel
