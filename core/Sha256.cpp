/*
 * Feeds bytes into one OpenSSL digest context that lives as long as the object, and finishes the
 * digest on a copy each time its hex form is asked for.
 */
#include "core/Sha256.h"

#include <openssl/evp.h>

#include <new>

namespace vt {

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
  // Checked before reset(), which hands the context to OpenSSL.
  if (!m_context->ctx) throw std::bad_alloc();
  reset();
}

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) { EVP_DigestUpdate(m_context->ctx, bytes.data(), bytes.size()); }

void Sha256::reset() { EVP_DigestInit_ex(m_context->ctx, EVP_sha256(), nullptr); }

QString Sha256::hex() const {
  // Finished on a copy, so that the running digest goes on.
  Context copy;
  // Room for the largest digest OpenSSL has; SHA-256 sets size to 32, so 64 characters come out.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!copy.ctx || EVP_MD_CTX_copy_ex(copy.ctx, m_context->ctx) != 1 || EVP_DigestFinal_ex(copy.ctx, digest, &size) != 1)
    return QString();
  static const char* const kHex = "0123456789abcdef";
  QString out;
  out.reserve(int(size) * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out += QLatin1Char(kHex[digest[i] >> 4]);
    out += QLatin1Char(kHex[digest[i] & 15]);
  }
  return out;
}

}  // namespace vt
