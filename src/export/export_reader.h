#pragma once
// The reader of export files. Unlike the program's other text files, an export
// file comes from foreign software: it is read whole when opened, converted from
// its encoding to Windows-1252 (export_encoding.h), and split into lines at
// CR LF, LF or a lone CR, also mixed in one file. A Ctrl-Z as the last character
// is dropped. Opening, sharing and error reports are those of every file object.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/file_objects.h"

namespace quintrel {

class TExportRFile : public TGFile {
public:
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

private:
  std::string text_;  // the whole content, Windows-1252
  std::size_t pos_ = 0;
};

} // namespace quintrel
