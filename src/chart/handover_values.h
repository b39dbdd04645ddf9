#pragma once
// The hand-over file read once for a whole run, its lines grouped by their entry
// number (the integer value of the second "^" field), each group in file order:
// every entry then looks at its own values only, instead of reading the whole file
// again. The lines are exactly those a line reader delivers.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quintrel {

class HandOverValues {
public:
  HandOverValues() = default;
  // The lines are views into the object's own text.
  HandOverValues(const HandOverValues&) = delete;
  HandOverValues& operator=(const HandOverValues&) = delete;

  // Reads the file as the transfer opens it (exclusively). False after the file
  // object's message; nothing is held then, so a later call tries again.
  bool Read(const std::string& name);
  // Read in two steps: the file (with its messages), then its lines sorted by entry,
  // which may run on another thread while nothing else uses the object.
  bool ReadFile(const std::string& name);
  // Or takes the file's bytes from its writer, instead of reading them back.
  void TakeText(std::string text);
  // Bytes taken or read, whether sorted yet or not.
  bool HasText() const { return !text_.empty(); }
  void SortLines();
  bool Loaded() const { return loaded_; }

  // The lines of entry r, in file order.
  std::vector<std::string_view> Lines(int r) const;

private:
  bool loaded_ = false;
  using Places = std::vector<std::string_view>;  // into text_ or assembled_
  Places& PlacesOf(int32_t entry);
  const Places* FindPlaces(int32_t entry) const;

  std::string text_;  // the file's bytes, where its lines lie as they are read
  std::deque<std::string> assembled_;  // the few lines the reader puts together
  // By entry number: the numbers a transfer list has directly, any other one (a
  // file written by hand) by look-up.
  std::vector<Places> listed_;
  std::unordered_map<int32_t, Places> others_;
};

} // namespace quintrel
