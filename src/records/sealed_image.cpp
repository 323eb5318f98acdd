/*
 * Seals a byte image under a password with libsodium, and opens it again. Argon2id derives the key
 * from the password, a salt and the cost limits kept in the header. A keyed hash of a fixed
 * context under that key lets opening tell a wrong password from damage before it decrypts.
 * XChaCha20-Poly1305 encrypts the image with the whole header as associated data, so a change to
 * any header byte makes decryption fail. Opening checks size, magic and cost limits before it
 * spends anything on key derivation.
 */
#include "records/sealed_image.h"

#include <sodium.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace tdx::store {

namespace {

constexpr char kMagic[8] = {'T', 'D', 'X', 'S', 'E', 'A', 'L', '1'};
// The header layout is magic 0-8, salt 8-24, ops 24-32, mem 32-40, key check 40-56 and nonce
// 56-80; the assert ties the end of the nonce to kSealHeaderSize.
constexpr std::size_t kSaltAt = 8, kOpsAt = 24, kMemAt = 32, kCheckAt = 40, kNonceAt = 56;
static_assert(kNonceAt + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kSealHeaderSize);
static_assert(crypto_pwhash_SALTBYTES == 16);

// Opening must stay well under a tenth of a second; the password is built
// into the program, so the cost only slows down guessing, not a reader.
constexpr std::uint64_t kOpsLimit = 2;
// 8 MiB of memory for Argon2id, at two passes.
constexpr std::uint64_t kMemLimit = 8u << 20;
// A file may ask for more than we write, but not for an unbounded amount
// of memory or time: beyond these it is not a file of ours.
constexpr std::uint64_t kMaxOpsLimit = 4;
// A file asking for more than 4 passes or 16 MiB is refused as damaged.
constexpr std::uint64_t kMaxMemLimit = 16u << 20;

constexpr char kCheckContext[] = "tendrix sealed image key check";

void putU64(unsigned char* p, std::uint64_t v) {
  // Little-endian: byte i holds bits 8i to 8i+7, so 2 is stored as 02 followed by seven zero
  // bytes.
  for (int i = 0; i < 8; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
std::uint64_t getU64(const unsigned char* p) {
  std::uint64_t v = 0;
  // Reads from the last byte back, the inverse of putU64.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct Key {
  unsigned char bytes[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
  // The derived key is wiped on every return path, including the early error returns.
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool deriveKey(Key& key, std::string_view password, const unsigned char* salt, std::uint64_t ops,
               std::uint64_t mem) {
  return crypto_pwhash(key.bytes, sizeof key.bytes, password.data(), password.size(), salt, ops, std::size_t(mem),
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void keyCheck(const Key& key, unsigned char out[16]) {
  // A 16-byte BLAKE2b hash keyed by the derived key, over the context text without its terminating
  // NUL.
  crypto_generichash(out, 16, reinterpret_cast<const unsigned char*>(kCheckContext), sizeof kCheckContext - 1,
                     key.bytes, sizeof key.bytes);
}

err::Error damaged(const char* why) {
  return err::Error::driver(err::InvalidFile, 0, std::string("sealed file: ") + why);
}

}  // namespace

err::Error sealImage(std::string_view image, std::string_view password, std::string& sealed) {
  if (sodium_init() < 0) return err::Error::driver(err::FileSystem, 0, "libsodium cannot start");
  if (password.empty()) return err::Error::of(err::InvalidPassword);
  // The limit is written as a subtraction so that a huge image.size() cannot wrap a sum.
  if (image.size() > kMaxSealedFileBytes - kSealHeaderSize - crypto_aead_xchacha20poly1305_ietf_ABYTES)
    return err::Error::driver(err::FileSystem, 0,
                              "sealed file: an image of " + std::to_string(image.size()) +
                                  " bytes is more than a sealed file can hold");
  // Room for the 80-byte header, the image and the 16-byte authentication tag.
  std::string out(kSealHeaderSize + image.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  auto* h = reinterpret_cast<unsigned char*>(out.data());
  std::memcpy(h, kMagic, sizeof kMagic);
  randombytes_buf(h + kSaltAt, crypto_pwhash_SALTBYTES);
  putU64(h + kOpsAt, kOpsLimit);
  putU64(h + kMemAt, kMemLimit);
  // A fresh random salt and nonce for each seal, so the same image and password never seal alike.
  randombytes_buf(h + kNonceAt, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
  Key key;
  if (!deriveKey(key, password, h + kSaltAt, kOpsLimit, kMemLimit))
    return err::Error::driver(err::FileSystem, 0, "not enough memory to derive the key");
  // The key check goes into the header before encryption, because the header is the associated
  // data and must already be final.
  keyCheck(key, h + kCheckAt);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(h + kSealHeaderSize, &written,
                                             reinterpret_cast<const unsigned char*>(image.data()), image.size(), h,
                                             kSealHeaderSize, nullptr, h + kNonceAt, key.bytes);
  // Trims the output to the length the cipher reported.
  out.resize(kSealHeaderSize + std::size_t(written));
  sealed = std::move(out);
  return {};
}

err::Error unsealImage(std::string_view sealed, std::string_view password, std::string& image) {
  if (sodium_init() < 0) return err::Error::driver(err::FileSystem, 0, "libsodium cannot start");
  // The smallest sealed file is the header plus the tag, 96 bytes for an empty image.
  if (sealed.size() < kSealHeaderSize + crypto_aead_xchacha20poly1305_ietf_ABYTES)
    return damaged("too short");
  if (sealed.size() > kMaxSealedFileBytes) return damaged("larger than a sealed file can be");
  auto* h = reinterpret_cast<const unsigned char*>(sealed.data());
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return damaged("no seal header");
  // The limits are checked before deriveKey, so a file cannot make opening spend unbounded time or
  // memory.
  std::uint64_t ops = getU64(h + kOpsAt), mem = getU64(h + kMemAt);
  if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxOpsLimit || mem < crypto_pwhash_MEMLIMIT_MIN ||
      mem > kMaxMemLimit)
    return damaged("key derivation limits out of range");
  // The password is tested only after the structural checks, so a damaged file is reported as
  // damaged even without a password.
  if (password.empty()) return err::Error::of(err::InvalidPassword);
  Key key;
  if (!deriveKey(key, password, h + kSaltAt, ops, mem))
    return err::Error::driver(err::FileSystem, 0, "not enough memory to derive the key");
  unsigned char check[16];
  keyCheck(key, check);
  // A constant-time compare. Any mismatch, including a damaged check field, is reported as a wrong
  // password.
  if (sodium_memcmp(check, h + kCheckAt, sizeof check) != 0) return err::Error::of(err::InvalidPassword);
  std::size_t cipherSize = sealed.size() - kSealHeaderSize;
  // The length check above guarantees cipherSize is at least the tag size, so this subtraction
  // cannot wrap.
  std::string out(cipherSize - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long got = 0;
  // With the key check already passed, a failure here means the content or the header was altered.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &got, nullptr,
                                                 h + kSealHeaderSize, cipherSize, h, kSealHeaderSize,
                                                 h + kNonceAt, key.bytes) != 0)
    return damaged("content does not authenticate");
  out.resize(std::size_t(got));
  image = std::move(out);
  return {};
}

}  // namespace tdx::store
