// The plug-in file's SHA-256 through the system's cryptography provider (bcrypt.dll), fed the file
// in pieces, and its version from the fixed part of its version resource.
#include "tools/probe_capture/recording_origin.h"

#include <platform/platform.h>
#include <platform/unique_handle.h>

#include <bcrypt.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/system_text/wide_text.h"

namespace probe_capture {
namespace {

constexpr ULONG kSha256Bytes = 32;
// One buffer of this size serves the whole read loop, so memory use stays the same however large
// the DLL is.
constexpr DWORD kPieceBytes = 64 * 1024;

// Writes two digits per byte, the high half first, so 0x0A becomes "0a" and the 32 bytes of a
// digest become 64 digits.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

// The algorithm provider and the hash object, each closed by its own function.
class Sha256 {
 public:
  Sha256() {
    // A failure here or in the next step leaves hash_ null, which ready() reports; Add and Finish
    // may be called only when ready() is true.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      algorithm_ = nullptr;
      return;
    }
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) hash_ = nullptr;
  }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  // The hash object goes first because it was created from the provider.
  ~Sha256() {
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
    if (algorithm_ != nullptr) BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  bool ready() const { return hash_ != nullptr; }
  bool Add(std::uint8_t* data, ULONG length) { return BCRYPT_SUCCESS(BCryptHashData(hash_, data, length, 0)); }
  // Ends the hash: the object was created without the reusable flag, so nothing can be added
  // afterwards. The array reference makes the compiler hold callers to 32 bytes.
  bool Finish(std::uint8_t (&digest)[kSha256Bytes]) {
    return BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest, kSha256Bytes, 0));
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

// Reads the thread's last error, so it must be called straight after the call that failed.
tools::ToolError Unreadable() {
  return tools::ToolError(tools::kExitBadInput,
                          "the plug-in file cannot be read (error " + std::to_string(GetLastError()) + ")");
}

tools::Result<std::string> FileSha256(const std::wstring& path) {
  // Sharing for reading only keeps others from opening the file for writing while it is being
  // hashed.
  const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return Unreadable();
  const platform::UniqueHandle file(opened);
  Sha256 sha;
  std::vector<std::uint8_t> piece(kPieceBytes);
  bool ok = sha.ready();
  // A successful read of 0 bytes is the end of the file. A file of 153600 bytes arrives as 65536,
  // 65536 and 22528, then 0; an empty file gives the hash of no bytes.
  while (ok) {
    DWORD read = 0;
    if (ReadFile(file.get(), piece.data(), kPieceBytes, &read, nullptr) == FALSE) return Unreadable();
    if (read == 0) break;
    ok = sha.Add(piece.data(), read);
  }
  std::uint8_t digest[kSha256Bytes] = {};
  if (ok && sha.Finish(digest)) return Hex(digest, sizeof(digest));
  return tools::ToolError(tools::kExitBadInput, "the system's SHA-256 provider (bcrypt.dll) failed");
}

std::string FileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  // A missing version is an empty string and no error, here and at the later exits.
  if (size == 0) return "";
  std::vector<std::uint8_t> block(size);
  if (GetFileVersionInfoW(path.c_str(), 0, size, block.data()) == FALSE) return "";
  // Will point into `block`, so it is valid only as long as that vector lives.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) == FALSE || fixed == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return "";
  }
  char text[64];
  std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
                static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)),
                static_cast<unsigned long>(LOWORD(fixed->dwFileVersionLS)));
  return text;
}

}  // namespace

tools::Result<PluginFile> DescribePluginFile(const std::string& path) {
  const std::wstring wide = tools::Widen(path);
  // Without a hash there is no result at all, whereas an empty version is accepted.
  tools::Result<std::string> sha256 = FileSha256(wide);
  if (!sha256) return sha256.error();
  PluginFile file;
  file.version = FileVersion(wide);
  file.sha256 = std::move(*sha256);
  return file;
}

const char* ProbeVersion() { return BDAEXT_PROBE_VERSION; }

}  // namespace probe_capture
