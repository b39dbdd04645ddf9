// Windows side of the calls for unattended runs: child processes fed on standard
// input, owner-only files by their access list, and the data protection (DPAPI)
// that keeps a password for the current Windows user.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <aclapi.h>
#include <dpapi.h>
#include <sddl.h>

#include <cstring>

#include "platform/cp1252.h"
#include "platform/platform.h"
#include "platform/win32_text.h"

namespace quintrel::platform {

namespace {

using win32::QuotedArgument;
using win32::WideFromUtf8;

// Passes the length explicitly, so the whole wide string is converted, not just the part before a
// null.
std::string ToUtf8(const std::wstring& wide) { return win32::Utf8FromWide(wide.data(), wide.size()); }

// The local system account and the built-in Administrators group; FileOwnerOnly accepts allow
// entries for these beside the owner's own.
bool IsWellKnownAdmin(PSID sid) {
  return ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

} // namespace

int RunProgramWithInput(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::vector<std::string>& env, int timeoutMs) {
  // Each piece goes through QuotedArgument, so the child's runtime splits the line back into the
  // same program path and arguments.
  const std::wstring path = WideFromUtf8(Utf8(program));
  std::wstring line = QuotedArgument(path);
  for (const std::string& a : args) line += L" " + QuotedArgument(WideFromUtf8(a));
  // The environment block: this process's, then the added entries.
  std::wstring block;
  if (wchar_t* own = ::GetEnvironmentStringsW()) {
    // The block is a run of null-terminated entries ended by an empty one; each entry is copied
    // with its own terminator, and the walk stops at the empty entry.
    for (const wchar_t* e = own; *e; e += std::wcslen(e) + 1) block.append(e, std::wcslen(e) + 1);
    ::FreeEnvironmentStringsW(own);
  }
  for (const std::string& e : env) block += WideFromUtf8(e) + L'\0';
  // Added entries follow the inherited ones; this extra null closes the block.
  block += L'\0';

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  // Both ends are made inheritable here; inheritance is taken off the write end right after, so
  // the child holds only the read end and sees end of input once this process closes the write
  // end.
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  // Like the POSIX side, the child's standard output joins this process's standard error.
  startup.hStdOutput = ::GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line buffer, so it gets the non-const line.data();
  // inheritance is on so the child receives the read end, and the wide block needs
  // CREATE_UNICODE_ENVIRONMENT.
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr,
                                        &startup, &process);
  ::CloseHandle(readEnd);
  if (!started) {
    ::CloseHandle(writeEnd);
    return -1;
  }
  ::CloseHandle(process.hThread);
  DWORD done = 0;
  // A pipe's buffer takes a notice's few kilobytes without the child reading.
  ::WriteFile(writeEnd, input.data(), static_cast<DWORD>(input.size()), &done, nullptr);
  ::CloseHandle(writeEnd);
  DWORD code = 0;
  int result = -1;
  // A negative timeoutMs casts to 0xFFFFFFFF, which is INFINITE. On a timeout or a failed wait the
  // child is terminated with code 1, and the result stays -1.
  if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0) {
    if (::GetExitCodeProcess(process.hProcess, &code)) result = static_cast<int>(code);
  } else {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, 5000);
  }
  ::CloseHandle(process.hProcess);
  return result;
}

std::vector<std::string> ShellCommand(const std::string& commandLine) { return {"cmd.exe", "/c", commandLine}; }

bool FileOwnerOnly(const std::string& name, bool& ownerOnly) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  std::wstring wide = WideFromUtf8(Utf8(name));
  // Reads the owner and the access list; both pointers point into sd, so they stay usable until sd
  // is freed with LocalFree.
  if (::GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  ownerOnly = dacl != nullptr;  // no list at all: everyone has every right
  // Only allow entries are checked, and deny or other entry types are skipped. An allow entry for
  // any SID besides the owner, SYSTEM or Administrators clears the flag; an entry for the Users
  // group, for example, gives false.
  for (DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) {
      ownerOnly = false;
      break;
    }
    const auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // The SID is stored inside the entry, starting at SidStart.
    PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    if (!::EqualSid(sid, owner) && !IsWellKnownAdmin(sid)) ownerOnly = false;
  }
  ::LocalFree(sd);
  // True means the security data was read, even when ownerOnly came out false.
  return true;
}

bool ProtectForUser(const std::string& plain, std::string& blob) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  // No extra entropy is used, matching UnprotectForUser. CRYPTPROTECT_UI_FORBIDDEN makes the call
  // fail rather than show a prompt during an unattended run.
  if (!::CryptProtectData(&in, L"Quintrel", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  blob.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::LocalFree(out.pbData);
  return true;
}

bool UnprotectForUser(const std::string& blob, std::string& plain) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out{};
  // The decrypted copy from the system is zeroed before it is freed, so only plain keeps the
  // password.
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  plain.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::SecureZeroMemory(out.pbData, out.cbData);
  ::LocalFree(out.pbData);
  return true;
}

std::string CurrentUserName() {
  wchar_t buf[257];
  DWORD n = sizeof buf / sizeof buf[0];
  // On success, n counts the terminating null, hence n - 1 below.
  if (!::GetUserNameW(buf, &n) || n == 0) return std::string();
  return ToUtf8(std::wstring(buf, n - 1));
}

bool StdinIsTerminal() {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so input redirected from a file or pipe
  // gives false.
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

} // namespace quintrel::platform

#endif
