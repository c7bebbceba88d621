#include "data/TextLineFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

// The file is used through the POSIX calls: every write is checked for what
// it really put down, the data reach the disk before the rename, and a
// temporary under way is held by an advisory lock that dies with its writer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {
constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kLineSize = sizeof(ArchivoTXT);

QByteArray native(const QString& path) { return QFile::encodeName(path); }

int statusCode(int errnum, bool forCreate) {
  switch (errnum) {
    case ENOENT: return forCreate ? err::PathNotFound : err::NoFile;
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR: return err::NoAccess;
    default: return err::FileSystem;
  }
}

// ".NAME." and ".tmp": a temporary of NAME is ".NAME.<random>.tmp". It is
// made as ".NAME.<random>.new", locked, and only then given its name, so a
// temporary under its name is always one whose writer has held its lock.
QString tempPrefix(const QString& name) { return u'.' + QFileInfo(name).fileName() + u'.'; }
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kNewSuffix = QStringLiteral(".new");
// A file made but not yet locked is left alone this long: its writer may
// be about to lock it.
constexpr int kNewGraceSeconds = 60;

// Removes the temporaries of `name` whose writer is gone: a live writer
// holds the lock of its temporary until it has renamed it.
void removeAbandoned(const QString& name) {
  const QFileInfo fi(name);
  const QDir dir = fi.absoluteDir();
  const QString prefix = tempPrefix(name);
  // Only the names of this file's temporaries, so that a folder of many
  // files is not looked at entry by entry (a name with brackets, which a
  // name filter would read as a pattern, is looked for among all).
  const bool plain = !prefix.contains(u'[') && !prefix.contains(u']');
  const QStringList entries = dir.entryList(plain ? QStringList{prefix + u'*'} : QStringList(),
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& e : entries) {
    if (!e.startsWith(prefix)) continue;
    const bool temp = e.endsWith(kTempSuffix) && e.size() > prefix.size() + kTempSuffix.size();
    const bool made = e.endsWith(kNewSuffix) && e.size() > prefix.size() + kNewSuffix.size();
    if (!temp && !made) continue;
    const QByteArray path = native(dir.filePath(e));
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    const bool old = ::fstat(fd, &st) == 0 && st.st_mtime + kNewGraceSeconds < ::time(nullptr);
    if ((temp || old) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.constData());
    ::close(fd);
  }
}

void syncFolder(const QString& name) {
  const QByteArray dir = native(QFileInfo(name).absolutePath());
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

TextLineFile::~TextLineFile() { close(); }

void TextLineFile::setName(const QString& name) { m_name = name; }

Status TextLineFile::fail(int code, int errnum) const {
  return makeStatus(code, QString::fromLocal8Bit(std::strerror(errnum)), errnum);
}

Status TextLineFile::openFd(const QString& path, bool create, bool exclusive) {
  int flags = O_CLOEXEC;
  if (create) flags |= O_RDWR | O_CREAT | (exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
  else flags |= O_RDONLY;
  int fd;
  do {
    fd = ::open(native(path).constData(), flags, mode_t(m_mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    return fail(statusCode(e, create), e);
  }
  // A file made new gets its mode whole, whatever the umask took of it.
  if (create && exclusive) ::fchmod(fd, mode_t(m_mode));
  m_fd = fd;
  m_writeFailed = false;
  m_firstFailure = Status{};
  return {};
}

void TextLineFile::closeFd() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

Status TextLineFile::create() {
  close();
  if (Status s = openFd(m_name, true, false); !s) return s;
  return set();
}

Status TextLineFile::createReplacing() {
  close();
  removeAbandoned(m_name);
  const QDir dir = QFileInfo(m_name).absoluteDir();
  if (!dir.exists()) return makeStatus(err::PathNotFound, m_name);
  Status s;
  QString temp, made;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString base = dir.filePath(tempPrefix(m_name) + QString::number(QRandomGenerator::global()->generate64(), 16));
    temp = base + kTempSuffix;
    made = base + kNewSuffix;
    if (QFileInfo::exists(temp)) continue;
    s = openFd(made, true, true);
    if (s) break;
    if (s.fileCode != EEXIST) return s;
  }
  if (!s) return s;
  // Held until the rename over the name: a later writer of the same name
  // sees that this temporary is still being written and leaves it alone.
  // Where the file system has no such locks, nobody can take the lock and
  // no temporary is ever removed by another writer.
  ::flock(m_fd, LOCK_EX | LOCK_NB);
  if (::rename(native(made).constData(), native(temp).constData()) != 0) {
    const int e = errno;
    ::unlink(native(made).constData());
    closeFd();
    return fail(statusCode(e, true), e);
  }
  m_temp = temp;
  return set();
}

Status TextLineFile::commit() {
  if (m_temp.isEmpty() || m_fd < 0) return makeStatus(err::NotOpen);
  Status s = flush();
  if (s && m_writeFailed) s = m_firstFailure;
  if (s && ::fsync(m_fd) != 0) s = fail(err::FileSystem, errno);
  if (s && ::rename(native(m_temp).constData(), native(m_name).constData()) != 0) s = fail(statusCode(errno, true), errno);
  if (!s) {
    abandon();
    return s;
  }
  syncFolder(m_name);
  m_temp.clear();
  const int fd = m_fd;
  m_fd = -1;
  m_out.clear();
  if (::close(fd) != 0 && errno != EINTR) return fail(err::FileSystem, errno);
  return {};
}

void TextLineFile::abandon() {
  if (m_temp.isEmpty()) return;
  ::unlink(native(m_temp).constData());
  m_temp.clear();
  m_out.clear();
  closeFd();
}

Status TextLineFile::open() {
  close();
  if (!QFileInfo(m_name).isFile()) return makeStatus(err::NoFile, m_name);
  if (Status s = openFd(m_name, false, false); !s) return s.code == err::NoFile ? makeStatus(err::NoFile, m_name) : s;
  return set();
}

Status TextLineFile::set() {
  if (m_fd < 0) return makeStatus(err::NotOpen);
  if (Status s = flush(); !s) return s;
  if (::lseek(m_fd, 0, SEEK_SET) < 0) return fail(err::FileSystem, errno);
  m_in.resize(kBufferSize);
  m_inPos = m_inEnd = 0;
  m_eof = false;
  m_consumed = 0;
  if (m_hashing) m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Blake2b_256);
  else m_hash.reset();
  return {};
}

Status TextLineFile::next(ArchivoTXT& rec) {
  if (m_fd < 0) return makeStatus(err::NotOpen);
  if (!m_out.empty()) {
    if (Status s = flush(); !s) return s;
  }
  std::string line;  // only used when a line crosses the buffer's end
  bool crossed = false;
  bool any = false;
  for (;;) {
    if (m_inPos == m_inEnd) {
      if (m_eof) break;
      ssize_t n;
      do {
        n = ::read(m_fd, m_in.data(), m_in.size());
      } while (n < 0 && errno == EINTR);
      if (n < 0) return fail(err::FileSystem, errno);
      if (n == 0) {
        m_eof = true;
        break;
      }
      if (m_hash) m_hash->addData(QByteArrayView(m_in.data(), qsizetype(n)));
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
  if (m_fd < 0) return makeStatus(err::NotOpen);
  if (m_writeFailed) return m_firstFailure;
  m_out.append(line.data(), line.size());
  m_out.append("\r\n", 2);
  if (m_out.size() >= kBufferSize) return flush();
  return {};
}

Status TextLineFile::writeAll(const char* data, size_t n) {
  // Writes always go at the end, as appended lines.
  const off_t end = ::lseek(m_fd, 0, SEEK_END);
  if (end < 0) return fail(err::FileSystem, errno);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(m_fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return fail(err::FileSystem, errno);
    if (w == 0) return fail(err::FileSystem, ENOSPC);
    done += size_t(w);
  }
  return {};
}

Status TextLineFile::flush() {
  if (m_out.empty()) return m_writeFailed ? m_firstFailure : Status{};
  if (m_fd < 0) return makeStatus(err::NotOpen);
  const Status s = writeAll(m_out.data(), m_out.size());
#ifdef __linux__
  // A replacement is synced whole before it takes the name: its pages go
  // to the disk from now on, so that the sync at the end finds little
  // left to write. Only a start; what it does not do the sync does.
  if (s && !m_temp.isEmpty()) {
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    if (end > 0) ::sync_file_range(m_fd, end - off_t(m_out.size()), off_t(m_out.size()), SYNC_FILE_RANGE_WRITE);
  }
#endif
  m_out.clear();
  m_inPos = m_inEnd = 0;
  if (!s) {
    // The file holds a fragment from here on: every later write and the
    // close tell the same failure.
    if (!m_writeFailed) m_firstFailure = s;
    m_writeFailed = true;
    return m_firstFailure;
  }
  return {};
}

Status TextLineFile::empty() {
  if (m_fd < 0) return makeStatus(err::NotOpen);
  m_out.clear();
  if (::ftruncate(m_fd, 0) != 0) return fail(err::FileSystem, errno);
  // Nothing of the failed writes stands any more.
  m_writeFailed = false;
  m_firstFailure = Status{};
  return set();
}

Status TextLineFile::close() {
  if (m_fd < 0) {
    m_temp.clear();
    return {};
  }
  if (!m_temp.isEmpty()) {
    abandon();
    return {};
  }
  Status s = flush();
  if (s && m_writeFailed) s = m_firstFailure;
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0 && s && errno != EINTR) s = fail(err::FileSystem, errno);
  m_writeFailed = false;
  m_out.clear();
  return s;
}

int64_t TextLineFile::size() const {
  if (m_fd >= 0) {
    struct stat st;
    if (::fstat(m_fd, &st) == 0) return int64_t(st.st_size);
    return 0;
  }
  return QFileInfo(m_name).size();
}

QByteArray TextLineFile::digest() const { return m_hash ? m_hash->result() : QByteArray(); }

}  // namespace vt
