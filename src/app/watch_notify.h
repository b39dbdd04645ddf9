#pragma once
// The word the unattended import sends when a value is out of control or an
// export is parked: a command (the text on its standard input, the details in
// environment variables) and a mail through the SMTP server of the settings,
// handed to the mail program beside quintrel-batch.
#include <functional>
#include <string>

#include "app/watch_config.h"
#include "app/watch_pass.h"

namespace quintrel {

// Subject and text of a notice (Windows-1252).
std::string NoticeSubject(const WatchNotice& notice);
std::string NoticeText(const WatchNotice& notice);
// The whole mail (UTF-8, CR LF lines) as the SMTP server takes it.
std::string MailMessage(const MailSettings& mail, const WatchNotice& notice);
// Base64 of bytes, for the encoded subject.
std::string Base64(const std::string& bytes);

// The message when this edition has no mail program.
std::string NoMailMessage();

class WatchNotifier : public WatchNotifyPort {
public:
  // mailProgram: the program that sends a mail (empty or missing: none in this
  // edition); log: every line about what was sent.
  WatchNotifier(const WatchConfig& config, std::string mailProgram, std::function<void(const std::string&)> log);
  void Notify(const WatchNotice& notice) override;

  static constexpr int kTimeoutMs = 60000;

private:
  void RunHook(const WatchNotice& notice);
  void SendMail(const WatchNotice& notice);

  const WatchConfig& config_;
  std::string mailProgram_;
  std::function<void(const std::string&)> log_;
};

} // namespace quintrel
