/*
 * Reads and keeps the password of an unattended run so that it never has to appear on the command
 * line. ReadPasswordFile takes the first line of a plain file, but only after checking that nobody
 * but the file's owner has access to it. The other three functions keep one protected blob per
 * user name under "passwoerter" in the program directory. ProtectedPasswordFile derives that
 * blob's path, and both SaveProtectedPassword and LoadProtectedPassword go through it, so a save
 * and a later load for the same user name meet at the same file. Every function reports failure as
 * false with a message in error.
 */
#include "app/password_store.h"

#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {

bool ReadPasswordFile(const std::string& file, std::string& password, std::string& error) {
  // Cleared first, so every false return below leaves password empty.
  password.clear();
  bool ownerOnly = false;
  // A file whose permissions cannot be queried is treated like a missing one.
  if (!platform::FileExists(file) || !platform::FileOwnerOnly(file, ownerOnly)) {
    error = Ansi("Passwortdatei ") + file + Ansi(" ist nicht vorhanden oder nicht lesbar!");
    return false;
  }
  // The file exists but others may read or change it, so it is refused. The hint depends on the
  // path separator: with '/' it gives a chmod line, otherwise a file-properties hint.
  if (!ownerOnly) {
    error = Ansi("Passwortdatei ") + file + Ansi(" wird nicht benutzt: außer ihrem Besitzer dürfen andere sie lesen "
                                               "oder ändern.\r") +
            (platform::kPathSep == '/' ? Ansi("Abhilfe: chmod 600 ") + file
                                       : Ansi("Abhilfe: in den Eigenschaften der Datei (Sicherheit) nur dem Besitzer "
                                              "Zugriff geben, oder \"quintrel-batch passwort-speichern\" benutzen."));
    return false;
  }
  std::string bytes;
  if (!ReadFileBytes(file, bytes, kShareShared)) {
    error = Ansi("Passwortdatei ") + file + Ansi(" kann nicht gelesen werden!");
    return false;
  }
  // These three leading bytes are dropped so that they never become part of the password.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  // Only the text before the first CR or LF counts: "geheim\r\nrest" gives "geheim". With no line
  // end at all, the whole content is taken.
  password = bytes.substr(0, bytes.find_first_of("\r\n"));
  if (password.empty()) {
    error = Ansi("Passwortdatei ") + file + Ansi(" ist leer!");
    return false;
  }
  return true;
}

std::string ProtectedPasswordFile(const std::string& progDir, const std::string& user) {
  std::string name;
  // Spaces, dots, slashes, backslashes and colons become underscores so that the user name stays a
  // single file name: "a.b c" gives "a_b_c.dpapi". An empty user maps to "erster-benutzer".
  for (char c : user.empty() ? std::string("erster-benutzer") : user)
    name += (c == ' ' || c == '.' || c == '/' || c == '\\' || c == ':') ? '_' : c;
  return JoinPath(JoinPath(progDir, "passwoerter"), name + ".dpapi");
}

bool SaveProtectedPassword(const std::string& progDir, const std::string& user, const std::string& password,
                           std::string& error) {
  std::string blob;
  if (!platform::ProtectForUser(password, blob)) {
    error = Ansi("Der Datenschutz des Systems (DPAPI) ist nur unter Windows verfügbar; hier --password-file "
                 "benutzen.");
    return false;
  }
  const std::string file = ProtectedPasswordFile(progDir, user);
  const std::string dir = ExtractDir(file);
  // The directory is made on the first save. A failure to create it and a failure to write the
  // file give the same message.
  if ((!platform::DirExists(dir) && !platform::DirCreate(dir)) || !WriteFileSafely(file, blob)) {
    error = Ansi("Datei ") + file + Ansi(" kann nicht geschrieben werden!");
    return false;
  }
  return true;
}

bool LoadProtectedPassword(const std::string& progDir, const std::string& user, std::string& password,
                           std::string& error) {
  const std::string file = ProtectedPasswordFile(progDir, user);
  std::string blob;
  if (!platform::FileExists(file) || !ReadFileBytes(file, blob, kShareShared)) {
    error = Ansi("Kein gespeichertes Passwort (") + file + Ansi("); mit \"quintrel-batch passwort-speichern\" "
                                                          "speichern oder --password-file angeben.");
    return false;
  }
  // The blob opens only for the system account that protected it, hence the advice to save again
  // under the observing account.
  if (!platform::UnprotectForUser(blob, password)) {
    error = Ansi("Das gespeicherte Passwort in ") + file +
            Ansi(" kann von diesem Windows-Benutzer nicht geöffnet werden; \"quintrel-batch passwort-speichern\" "
                 "unter dem Konto ausführen, unter dem die Beobachtung läuft.");
    return false;
  }
  return true;
}

} // namespace quintrel
