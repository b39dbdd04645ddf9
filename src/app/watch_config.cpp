/*
 * Turns the text of the import settings file into a WatchConfig: the text is decoded and split
 * into lines, and each key is checked against the section it stands in. The first unknown section,
 * unknown key or bad value fails with a message naming the line. Poll interval, settle time and
 * archive may be set in [Allgemein] or per source, and parallel flag vectors record which ones a
 * source set itself. After the last line the general values, or the defaults, fill in the rest
 * whatever the order of the sections. The required folder and filter of each source, and the mail
 * sender and recipients, are checked only at the end.
 */
#include "app/watch_config.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// Checks only the shape of UTF-8: a lead byte 110xxxxx, 1110xxxx or 11110xxx must be followed by
// one, two or three bytes 10xxxxxx. "ä" as C3 A4 passes, while a Windows-1252 E4 fails unless the
// next two bytes happen to be 10xxxxxx.
bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0) return false;
    for (int k = 1; k <= more; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// On backslash systems forward slashes are swapped first. A path counts as absolute when it starts
// with a separator or '/', or has a colon as its second character as in "D:\daten"; otherwise it
// is joined to the configuration file's folder. An empty value stays empty, so an empty Archiv=
// keeps files where they are.
std::string Resolve(const std::string& baseDir, std::string path) {
  if (path.empty()) return path;
  if constexpr (platform::kPathSep == '\\') std::replace(path.begin(), path.end(), '/', '\\');
  const bool absolute = path[0] == platform::kPathSep || path[0] == '/' || (path.size() > 1 && path[1] == ':');
  return absolute ? path : JoinPath(baseDir, path);
}

// Accepts one to six plain digits only, so std::stoi cannot overflow and signs or spaces are
// refused. out is written even when the value is below low: "0" with low 1 sets 0 and returns
// false.
bool ParseSeconds(const std::string& value, int low, int& out) {
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(value);
  return out >= low;
}

// Compared on the lowered text, so "Ja", "YES" and "1" all give true. Any other value leaves out
// untouched and returns false.
bool ParseYesNo(const std::string& value, bool& out) {
  const std::string v = LowerText(value);
  if (v == "ja" || v == "1" || v == "yes") return out = true, true;
  if (v == "nein" || v == "0" || v == "no") return out = false, true;
  return false;
}

// The first separator is appended so the last item is flushed too. Items are trimmed and empty
// ones dropped, so "a, b;;c" with ",;" gives a, b and c.
std::vector<std::string> SplitList(const std::string& value, const std::string& separators) {
  std::vector<std::string> items;
  std::string item;
  for (char c : value + separators[0]) {
    if (separators.find(c) != std::string::npos) {
      item = TrimText(item, kTrimBoth);
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

} // namespace

bool NameMatches(const std::string& pattern, const std::string& name) {
  // Iterative "*" matching with one back-track point.
  std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowCaseChar(pattern[p]) == LowCaseChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and the name position where it starts to match. On a later mismatch the
      // pattern resumes after the star with the name one character further on, so in "*.csv"
      // against "Daten.CSV" the star swallows "Daten" before ".CSV" matches without case.
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match an empty rest, so "*" matches any name, an empty one included.
  return p == pattern.size();
}

bool ParseWatchConfig(const std::string& file, const std::string& raw, WatchConfig& config, std::string& error) {
  // The config is reset first, so a failed parse leaves only what was read up to the failing line
  // and nothing from an earlier call.
  config = WatchConfig{};
  config.file = file;
  const std::string baseDir = ExtractDir(file);
  std::string text = raw;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // Valid UTF-8 is converted to Windows-1252, and any other text is taken as Windows-1252 already.
  if (ValidUtf8(text)) text = Ansi(text);

  enum class Section { None, General, Mail, Source } section = Section::None;
  WatchSource* source = nullptr;
  int generalPoll = -1, generalSettle = -1;
  std::string generalArchive;
  // One flag per source, kept in step with config.sources, telling whether the source set that
  // value itself.
  std::vector<bool> sourcePoll, sourceSettle, sourceArchive;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = Ansi("Konfiguration ") + file + Ansi(", Zeile ") + std::to_string(lineNo) + ": " + what;
    return false;
  };
  std::size_t pos = 0;
  // The <= lets a last line without a line break be read. Lines are counted from 1 for the
  // messages.
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimText(std::string_view(text).substr(pos, end - pos), kTrimBoth);
    ++lineNo;
    pos = end + 1;
    // A CR LF pair counts as one break, while a lone CR or LF each ends a line, so the counted
    // line numbers follow the file's own line breaks.
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail(Ansi("\"]\" fehlt"));
      const std::string name = TrimText(std::string_view(line).substr(1, line.size() - 2), kTrimBoth);
      const std::string lower = LowerText(name);
      // Cleared on every header, so keys under [Allgemein] or [E-Mail] never reach a source.
      source = nullptr;
      if (lower == "allgemein") {
        section = Section::General;
      } else if (lower == "e-mail") {
        section = Section::Mail;
      } else if (lower == "quelle" || lower.starts_with("quelle ")) {
        section = Section::Source;
        config.sources.emplace_back();
        // The pointer into the vector is only invalidated by the next emplace_back, which happens
        // only at the next source header, where it is set anew.
        source = &config.sources.back();
        // Skips the six letters of "Quelle". A bare "[Quelle]" gets its position as its name, e.g.
        // "2" for the second source.
        source->name = TrimText(std::string_view(name).substr(6), kTrimBoth);
        if (source->name.empty()) source->name = std::to_string(config.sources.size());
        sourcePoll.push_back(false);
        sourceSettle.push_back(false);
        sourceArchive.push_back(false);
      } else {
        return fail(Ansi("unbekannter Abschnitt [") + name + Ansi("] (erlaubt: [Allgemein], [E-Mail], [Quelle NAME])"));
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return fail(Ansi("\"Name=Wert\" erwartet"));
    const std::string key = LowerText(TrimText(std::string_view(line).substr(0, eq), kTrimBoth));
    const std::string value = TrimText(std::string_view(line).substr(eq + 1), kTrimBoth);
    const std::string keyShown = TrimText(std::string_view(line).substr(0, eq), kTrimBoth);
    auto badValue = [&] { return fail(Ansi("ungültiger Wert für ") + keyShown + ": \"" + value + "\""); };

    // Settings that may stand overall or per source.
    if ((section == Section::General || section == Section::Source) &&
        (key == "abfrageintervall" || key == "ruhezeit" || key == "archiv")) {
      // Index of the current source, used only when source is set.
      const std::size_t s = config.sources.size() - 1;
      if (key == "archiv") {
        (source ? source->archive : generalArchive) = Resolve(baseDir, value);
        if (source) sourceArchive[s] = true;
      } else if (key == "abfrageintervall") {
        int v = 0;
        if (!ParseSeconds(value, 1, v)) return badValue();
        (source ? source->pollSeconds : generalPoll) = v;
        if (source) sourcePoll[s] = true;
      } else {
        int v = 0;
        if (!ParseSeconds(value, 0, v)) return badValue();
        (source ? source->settleSeconds : generalSettle) = v;
        if (source) sourceSettle[s] = true;
      }
      continue;
    }
    switch (section) {
      case Section::None:
        return fail(Ansi("Angabe vor dem ersten Abschnitt"));
      case Section::General:
        if (key == "programmverzeichnis") config.progDir = Resolve(baseDir, value);
        else if (key == "passwortdatei") config.passwordFile = Resolve(baseDir, value);
        else if (key == "befehl") config.hook = value;
        else if (key == "versuche") {
          if (!ParseSeconds(value, 1, config.retryLimit)) return badValue();
        } else return fail(Ansi("unbekannte Angabe ") + keyShown + Ansi(" in [Allgemein]"));
        break;
      case Section::Mail:
        if (key == "server") config.mail.server = value;
        else if (key == "port") {
          if (!ParseSeconds(value, 1, config.mail.port) || config.mail.port > 65535) return badValue();
        } else if (key == "starttls") {
          if (!ParseYesNo(value, config.mail.startTls)) return badValue();
        } else if (key == "absender") config.mail.sender = value;
        else if (key == "empfaenger" || key == Ansi("empfänger")) config.mail.recipients = SplitList(value, ",;");
        else if (key == "benutzer") config.mail.user = value;
        else if (key == "passwortdatei") config.mail.passwordFile = Resolve(baseDir, value);
        else return fail(Ansi("unbekannte Angabe ") + keyShown + Ansi(" in [E-Mail]"));
        break;
      case Section::Source:
        if (key == "verzeichnis") source->folder = Resolve(baseDir, value);
        else if (key == "muster") source->patterns = SplitList(value, ";, ");
        else if (key == "filter") source->filter = Resolve(baseDir, value);
        else if (key == "benutzer") source->user = value;
        else if (key == Ansi("zurückhalten") || key == "zurueckhalten") {
          if (!ParseYesNo(value, source->holdOutOfControl)) return badValue();
        } else return fail(Ansi("unbekannte Angabe ") + keyShown + Ansi(" in [Quelle ") + source->name + "]");
        break;
    }
  }
  lineNo = 0;
  if (config.sources.empty()) {
    error = Ansi("Konfiguration ") + file + Ansi(": keine Quelle ([Quelle NAME]) angegeben");
    return false;
  }
  for (std::size_t s = 0; s < config.sources.size(); ++s) {
    WatchSource& src = config.sources[s];
    // The source's own value comes first, then the general one, then the default. generalPoll
    // stays -1 when unset, since a set value is at least 1, while generalSettle may legitimately
    // be 0.
    if (!sourcePoll[s]) src.pollSeconds = generalPoll > 0 ? generalPoll : kDefaultPollSeconds;
    if (!sourceSettle[s]) src.settleSeconds = generalSettle >= 0 ? generalSettle : kDefaultSettleSeconds;
    if (!sourceArchive[s]) src.archive = generalArchive;
    // Without Muster= every file name matches.
    if (src.patterns.empty()) src.patterns.push_back("*");
    const std::string where = Ansi("Konfiguration ") + file + Ansi(", [Quelle ") + src.name + "]: ";
    if (src.folder.empty()) return error = where + Ansi("Verzeichnis= fehlt"), false;
    if (src.filter.empty()) return error = where + Ansi("Filter= fehlt"), false;
  }
  // Mail counts as wanted once Server= is given, and only then are sender and recipients required.
  if (config.mail.Configured() && (config.mail.sender.empty() || config.mail.recipients.empty())) {
    error = Ansi("Konfiguration ") + file + Ansi(", [E-Mail]: Absender= und Empfaenger= sind nötig");
    return false;
  }
  return true;
}

// A file that cannot be read is reported without a line number.
bool ReadWatchConfig(const std::string& file, WatchConfig& config, std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(file, bytes, kShareShared)) {
    error = Ansi("Konfiguration ") + file + Ansi(" kann nicht gelesen werden");
    return false;
  }
  return ParseWatchConfig(file, bytes, config, error);
}

} // namespace quintrel
