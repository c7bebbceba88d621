#pragma once

#include <QString>
#include <memory>
#include <string_view>

namespace vt {

// A running SHA-256 digest, through the system's cryptographic library
// (which uses the processor's SHA instructions where it has them): the
// digest of a declaration file as it is written.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(std::string_view bytes);
  // Back to the digest of nothing.
  void reset();
  // The digest of every byte added since the start or the last reset,
  // lowercase hex; more bytes may be added after it.
  QString hex() const;

 private:
  struct Context;
  std::unique_ptr<Context> m_context;
};

}  // namespace vt
