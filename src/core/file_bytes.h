#pragma once
// Whole files as bytes, for the chart history, the transfer journal and the undo:
// read at once, written crash-safe (a temporary file beside the target, synced, then
// renamed over it), and a fingerprint that tells two contents apart. Nothing here
// shows a dialog; callers say in their own words what failed.
#include <string>
#include <string_view>

namespace quintrel {

// All bytes of the file; share: kShareShared or kShareExclusive. False when the file
// cannot be opened or read (bytes is then empty).
bool ReadFileBytes(const std::string& name, std::string& bytes, int share);

// The file holds exactly bytes: read in blocks and compared as they come, without a
// buffer of its size. False also when it cannot be opened or read.
bool FileHoldsBytes(const std::string& name, std::string_view bytes, int share);

// Replaces (or creates) name with bytes: at every moment the path holds the old
// content or the complete new one. False when anything failed; the old file is then
// untouched and no temporary file is left. The new content is synced before the
// rename, the directory after it.
bool WriteFileSafely(const std::string& name, const std::string& bytes);

// Size and a 64-bit hash of the bytes as text ("1234:0123456789abcdef").
std::string Fingerprint(const std::string& bytes);

// The bytes have the fingerprint print, in the form above or in the older form
// ("1234-0123456789abcdef", a slower hash) that journals of earlier versions hold.
bool MatchesFingerprint(const std::string& bytes, const std::string& print);

} // namespace quintrel
