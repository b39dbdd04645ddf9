#pragma once
// A section file as the bytes TSList::SaveToFile writes, and back as
// TSList::LoadFromFile reads them, without touching a file: a rewrite that would
// not change the bytes is recognised before it happens, and a preview carries a
// chart from one entry to the next exactly as the file would carry it. The tests
// hold these two to SaveToFile and LoadFromFile.
#include <string>

namespace quintrel {

class TSList;

// The bytes SaveToFile(name, coded, ...) would write for list.
std::string SectionFileImage(const TSList& list, int coded);

// list as LoadFromFile would leave it after reading a file holding bytes.
void LoadSectionImage(TSList& list, const std::string& bytes, int coded);

} // namespace quintrel
