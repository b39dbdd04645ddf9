/*
 * Turns a WatchNotice into the texts sent out and delivers them. NoticeSubject and NoticeText give
 * subject and body in Windows-1252, and MailMessage wraps them in a UTF-8 mail with CR LF line
 * ends and an encoded subject. WatchNotifier::Notify first runs the configured command, if any,
 * with the body on standard input and the notice in environment variables. Then, when a mail
 * server is set, it hands the message to an external mail program with the server settings as
 * arguments. Failures are not raised but written through the log callback.
 */
#include "app/watch_notify.h"

#include "core/cp1252.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// The reason token, plain ASCII, used both for the X-Quintrel-Anlass header and for
// QUINTREL_ANLASS.
std::string Anlass(const WatchNotice& n) { return n.outOfControl ? "ausser-kontrolle" : "zurueckgestellt"; }

std::string RfcDate() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const platform::LocalTime t = platform::Now();
  // Zeller-free weekday: days since 1970-01-01 (a Thursday).
  auto days = [](int y, int m, int d) {
    // January and February count as months of the year before, so the shifted year starts in March
    // and a leap day falls at its end.
    y -= m <= 2;
    const int era = y / 400, yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  };
  // Adding 11 keeps the remainder non-negative for days before 1970 and maps day 0 to index 4,
  // "Thu": day 1 gives (1 + 11) % 7 = 5, "Fri", and day -1 gives (-1 + 11) % 7 = 3, "Wed".
  const int wd = ((days(t.year, t.month, t.day) % 7) + 11) % 7;
  char buf[64];
  // Local time without a known offset: told as such ("-0000").
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d -0000", kDays[wd], t.day, kMonths[t.month - 1],
                t.year, t.hour, t.minute, t.second);
  return buf;
}

} // namespace

std::string NoMailMessage() { return Ansi("E-Mail ist in dieser Ausgabe nicht verfügbar"); }

std::string NoticeSubject(const WatchNotice& n) {
  return n.outOfControl ? Ansi("Quintrel: Wert außer Kontrolle (") + n.source + ")"
                        : Ansi("Quintrel: Export-Datei zurückgestellt (") + n.source + ")";
}

std::string NoticeText(const WatchNotice& n) {
  std::string text = NoticeSubject(n) + "\n\n" + Ansi("Quelle:      ") + n.source + "\n" +
                     Ansi("Export-Datei: ") + n.file + "\n\n";
  for (const std::string& l : n.lines) text += l + "\n";
  return text;
}

// Standard base64, three bytes to four characters, with "=" padding for a short last group: "Ma"
// gives "TWE=".
std::string Base64(const std::string& bytes) {
  static const char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kTable[(v >> 18) & 63];
    out += kTable[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kTable[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kTable[v & 63] : '=';
  }
  return out;
}

std::string MailMessage(const MailSettings& mail, const WatchNotice& n) {
  std::string to;
  // Recipients are joined with ", " for the To header and converted to UTF-8 like every header
  // value.
  for (const std::string& r : mail.recipients) to += (to.empty() ? "" : ", ") + Utf8(r);
  std::string body = Utf8(NoticeText(n));
  std::string crlf;
  // Each LF becomes CR LF, the line end of mail: "a\nb" becomes "a\r\nb".
  for (char c : body) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // A line of a single dot would end the mail early on a server that is not told
  // the length: the transport adds the dot, but no line here starts with one anyway.
  return "From: " + Utf8(mail.sender) + "\r\nTo: " + to + "\r\nSubject: =?UTF-8?B?" + Base64(Utf8(NoticeSubject(n))) +
         "?=\r\nDate: " + RfcDate() +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n"
         "X-Quintrel-Anlass: " + Anlass(n) + "\r\n\r\n" + crlf;
}

WatchNotifier::WatchNotifier(const WatchConfig& config, std::string mailProgram,
                             std::function<void(const std::string&)> log)
    : config_(config), mailProgram_(std::move(mailProgram)), log_(std::move(log)) {}

// Command and mail are independent of each other: a failing command does not stop the mail.
void WatchNotifier::Notify(const WatchNotice& notice) {
  if (!config_.hook.empty()) RunHook(notice);
  if (config_.mail.Configured()) SendMail(notice);
}

void WatchNotifier::RunHook(const WatchNotice& n) {
  // The command line is split for the platform's shell. The program name goes back to Windows-1252
  // for the launcher, while the input text and the variables go in UTF-8.
  const std::vector<std::string> shell = platform::ShellCommand(Utf8(config_.hook));
  const std::vector<std::string> env = {
      "QUINTREL_ANLASS=" + Anlass(n), "QUINTREL_QUELLE=" + Utf8(n.source), "QUINTREL_DATEI=" + Utf8(n.file),
      "QUINTREL_BETREFF=" + Utf8(NoticeSubject(n))};
  const int rc = platform::RunProgramWithInput(Ansi(shell[0]), {shell.begin() + 1, shell.end()}, Utf8(NoticeText(n)),
                                               env, kTimeoutMs);
  // Only logged; the notice is not sent again.
  if (rc != 0)
    log_(Ansi("Befehl \"") + config_.hook + Ansi("\" ist fehlgeschlagen (Rückgabewert ") + std::to_string(rc) + ")");
}

void WatchNotifier::SendMail(const WatchNotice& n) {
  // Without a mail program, the notice is only logged as mail not being available.
  if (mailProgram_.empty() || !platform::FileExists(mailProgram_)) {
    log_(NoMailMessage());
    return;
  }
  const MailSettings& m = config_.mail;
  std::vector<std::string> args = {"--server", Utf8(m.server), "--port", std::to_string(m.port), "--from",
                                   Utf8(m.sender)};
  if (m.startTls) args.push_back("--starttls");
  for (const std::string& r : m.recipients) args.insert(args.end(), {"--to", Utf8(r)});
  // The password file is passed only when a user is given.
  if (!m.user.empty()) args.insert(args.end(), {"--user", Utf8(m.user), "--password-file", Utf8(m.passwordFile)});
  const int rc = platform::RunProgramWithInput(mailProgram_, args, MailMessage(m, n), {}, kTimeoutMs);
  std::string to;
  // The log lists the recipients in Windows-1252, like every other log text.
  for (const std::string& r : m.recipients) to += (to.empty() ? "" : ", ") + r;
  log_(rc == 0 ? Ansi("E-Mail an ") + to + Ansi(" gesendet: ") + NoticeSubject(n)
               : Ansi("E-Mail an ") + to + Ansi(" konnte nicht gesendet werden (Server ") + m.server + ":" +
                     std::to_string(m.port) + ")");
}

} // namespace quintrel
