#include "TextLineFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace vt {
namespace {
constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kLineSize = sizeof(ArchivoTXT);
}  // namespace

TextLineFile::~TextLineFile() { close(); }

void TextLineFile::setName(const QString& name) { m_name = name; }

Status TextLineFile::fail(int code) const { return makeStatus(code, m_file.errorString()); }

Status TextLineFile::create() {
  close();
  m_file.setFileName(m_name);
  if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
    const bool folder = QFileInfo(m_name).absoluteDir().exists();
    return fail(folder ? err::NoAccess : err::PathNotFound);
  }
  return set();
}

Status TextLineFile::open() {
  close();
  m_file.setFileName(m_name);
  if (!QFileInfo(m_name).isFile()) return makeStatus(err::NoFile, m_name);
  if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return fail(err::NoAccess);
  return set();
}

Status TextLineFile::set() {
  if (!m_file.isOpen()) return makeStatus(err::NotOpen);
  if (Status s = flush(); !s) return s;
  if (!m_file.seek(0)) return fail(err::FileSystem);
  m_in.resize(kBufferSize);
  m_inPos = m_inEnd = 0;
  m_eof = false;
  m_consumed = 0;
  return {};
}

Status TextLineFile::next(ArchivoTXT& rec) {
  if (!m_file.isOpen()) return makeStatus(err::NotOpen);
  if (!m_out.empty()) {
    if (Status s = flush(); !s) return s;
  }
  std::string line;  // only used when a line crosses the buffer's end
  bool crossed = false;
  bool any = false;
  for (;;) {
    if (m_inPos == m_inEnd) {
      if (m_eof) break;
      const qint64 n = m_file.read(m_in.data(), qint64(m_in.size()));
      if (n < 0) return fail(err::FileSystem);
      if (n == 0) {
        m_eof = true;
        break;
      }
      m_inPos = 0;
      m_inEnd = size_t(n);
    }
    any = true;
    const char* begin = m_in.data() + m_inPos;
    const char* end = m_in.data() + m_inEnd;
    const char* nl = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
    const char* stop = nl ? nl : end;
    const size_t len = size_t(stop - begin);
    m_consumed += int64_t(len) + (nl ? 1 : 0);
    m_inPos += len + (nl ? 1 : 0);
    if (!nl || crossed) {
      // Keep at most one byte beyond the record so a CR before LF can go.
      const size_t room = line.size() < kLineSize + 1 ? kLineSize + 1 - line.size() : 0;
      line.append(begin, std::min(len, room));
      crossed = true;
      if (nl) break;
      continue;
    }
    size_t n = len;
    if (n > 0 && begin[n - 1] == '\r') --n;
    rec.TEXTO.assign(std::string_view(begin, std::min(n, kLineSize)));
    return {};
  }
  if (!any) return makeStatus(err::NoRecord);
  size_t n = line.size();
  // A CR in the 256th place or later is cut with the rest anyway.
  if (n > 0 && line[n - 1] == '\r') --n;
  rec.TEXTO.assign(std::string_view(line.data(), std::min(n, kLineSize)));
  return {};
}

Status TextLineFile::add(std::string_view line) {
  if (!m_file.isOpen()) return makeStatus(err::NotOpen);
  m_out.append(line.data(), line.size());
  m_out.append("\r\n", 2);
  if (m_out.size() >= kBufferSize) return flush();
  return {};
}

Status TextLineFile::flush() {
  if (m_out.empty()) return {};
  if (!m_file.isOpen()) return makeStatus(err::NotOpen);
  // Writes always go at the end, as appended lines.
  if (!m_file.seek(m_file.size())) return fail(err::FileSystem);
  const qint64 n = m_file.write(m_out.data(), qint64(m_out.size()));
  m_out.clear();
  m_inPos = m_inEnd = 0;
  if (n < 0 || !m_file.flush()) {
    m_writeFailed = true;
    return fail(err::FileSystem);
  }
  return {};
}

Status TextLineFile::empty() {
  if (!m_file.isOpen()) return makeStatus(err::NotOpen);
  m_out.clear();
  if (!m_file.resize(0)) return fail(err::FileSystem);
  return set();
}

Status TextLineFile::close() {
  if (!m_file.isOpen()) return {};
  Status s = flush();
  if (s && m_writeFailed) s = makeStatus(err::FileSystem, m_name);
  m_file.close();
  m_writeFailed = false;
  m_out.clear();
  return s;
}

int64_t TextLineFile::size() const { return m_file.isOpen() ? m_file.size() : QFileInfo(m_name).size(); }

}  // namespace vt
