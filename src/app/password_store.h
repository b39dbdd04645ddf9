#pragma once
// The password of an unattended run, never on the command line: from a file that
// only its owner can read, or (Windows) kept for the current Windows user with the
// system's data protection. Passwords and messages are Windows-1252.
#include <string>

namespace quintrel {

// The first line of file, without its end. Refused (false, a German message in
// error) when the file is missing, empty or readable or writable by others.
bool ReadPasswordFile(const std::string& file, std::string& password, std::string& error);

// Where the protected password of user ("" = the first user of the list) is kept
// in the program directory.
std::string ProtectedPasswordFile(const std::string& progDir, const std::string& user);
// Keeps password for user, protected for the current Windows user; false with a
// German message where the system has no such protection.
bool SaveProtectedPassword(const std::string& progDir, const std::string& user, const std::string& password,
                           std::string& error);
// Reads it back; false with a German message when there is none or it cannot be
// opened by this Windows user.
bool LoadProtectedPassword(const std::string& progDir, const std::string& user, std::string& password,
                           std::string& error);

} // namespace quintrel
