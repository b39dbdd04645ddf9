// quintrel-batch-mail: sends one mail, read whole from standard input, through an
// SMTP server with libcurl. A program of its own beside quintrel-batch, which
// stays a static program without the TLS libraries; the watcher starts it.
//   quintrel-batch-mail --server HOST --port N [--starttls] --from ADDR --to ADDR...
//                       [--user NAME --password-file DATEI]
#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/password_store.h"
#include "core/cp1252.h"

namespace {

// Cursor over the mail text that libcurl reads from; `text` points at `mail` in main, so that
// string must outlive curl_easy_perform, and `pos` counts the bytes already handed over.
struct Source {
  const std::string* text;
  std::size_t pos = 0;
};

// Read callback for the upload: copies at most size*count bytes from `pos` and advances it, so a
// 100-byte mail read into a 64-byte buffer gives 64, then 36, then 0, and the 0 tells libcurl the
// mail is complete.
std::size_t ReadMail(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* s = static_cast<Source*>(user);
  const std::size_t n = std::min(size * count, s->text->size() - s->pos);
  std::memcpy(buffer, s->text->data() + s->pos, n);
  s->pos += n;
  return n;
}

// Writes the message after the program prefix on standard error and returns 1, which main returns
// as the exit status.
int Fail(const std::string& utf8) {
  std::fprintf(stderr, "quintrel-batch-mail: %s\n", utf8.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  // The port stays "25" unless --port is given; it is only pasted into the URL, never checked as a
  // number.
  std::string server, port = "25", from, user, passwordFile;
  std::vector<std::string> to;
  bool startTls = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value; if the option is the last argument it returns
    // false, and the chain then falls through to the unknown-option error.
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--starttls") startTls = true;
    else if (a == "--server" && value(server)) {}
    else if (a == "--port" && value(port)) {}
    else if (a == "--from" && value(from)) {}
    else if (a == "--user" && value(user)) {}
    else if (a == "--password-file" && value(passwordFile)) {}
    else if (a == "--to" && value(v)) to.push_back(v);
    else return Fail("unbekannte Angabe \"" + a + "\"");
  }
  // Checked after the loop, so options may come in any order; several --to each add one recipient.
  if (server.empty() || from.empty() || to.empty()) return Fail("--server, --from und --to sind nötig");
  std::string password;
  // A password is read only together with --user; the file path goes through quintrel::Ansi before
  // reading, and the password through quintrel::Utf8 before libcurl sees it.
  if (!user.empty()) {
    std::string error;
    if (!quintrel::ReadPasswordFile(quintrel::Ansi(passwordFile), password, error))
      return Fail(quintrel::Utf8(error));
    password = quintrel::Utf8(password);
  }
  // Reads standard input to its end before any connection is made, holding the whole mail in
  // memory for ReadMail.
  const std::string mail{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};

  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  if (!curl) return Fail("libcurl nicht verfügbar");
  const std::string url = "smtp://" + server + ":" + port;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // CURLUSESSL_ALL makes TLS a requirement, so the send fails rather than continuing in plain text
  // when the server cannot upgrade.
  if (startTls) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
  }
  // SMTP envelope addresses are sent in angle brackets, both for MAIL FROM here and for each RCPT
  // TO below.
  const std::string envelopeFrom = "<" + from + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
  curl_slist* recipients = nullptr;
  for (const std::string& r : to) recipients = curl_slist_append(recipients, ("<" + r + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  Source source{&mail};
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMail);
  curl_easy_setopt(curl, CURLOPT_READDATA, &source);
  // Upload mode makes libcurl send what ReadMail supplies as the mail body.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // Up to 15 seconds to connect and 50 seconds for the whole transfer.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
  const CURLcode rc = curl_easy_perform(curl);
  // Everything is released before rc is examined, so the failure path cleans up as well; the error
  // names the URL and libcurl's text for the code.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  if (rc != CURLE_OK) return Fail(std::string("Senden an ") + url + " fehlgeschlagen: " + curl_easy_strerror(rc));
  return 0;
}
