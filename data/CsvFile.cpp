#include "data/CsvFile.h"

#include <QFileInfo>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Cp1252.h"

namespace vt {

namespace {

// How much of the file is held at once.
constexpr qint64 kChunk = 64 * 1024;

// The code of a check stopped by its caller.
constexpr int kCancelled = -1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// UTF-8 validity over a stream of chunks: a sequence may be split between
// two of them. Overlong forms, surrogates and values past U+10FFFF are not
// valid, as Qt's decoder has it.
class Utf8Check {
 public:
  void feed(const char* data, qsizetype n) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + n;
    while (p < end && !m_bad) {
      // Plain ASCII, eight bytes at a time.
      if (m_need == 0) {
        uint64_t eight;
        while (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ULL) == 0)) p += 8;
        if (p == end) break;
      }
      const unsigned char c = *p++;
      if (m_need == 0) {
        if (c < 0x80) continue;
        m_lo = 0x80;
        m_hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
          m_need = 1;
        } else if (c == 0xE0) {
          m_need = 2;
          m_lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
          m_need = 2;
        } else if (c == 0xED) {
          m_need = 2;
          m_hi = 0x9F;
        } else if (c == 0xF0) {
          m_need = 3;
          m_lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
          m_need = 3;
        } else if (c == 0xF4) {
          m_need = 3;
          m_hi = 0x8F;
        } else {
          m_bad = true;
        }
      } else if (c < m_lo || c > m_hi) {
        m_bad = true;
      } else {
        --m_need;
        m_lo = 0x80;
        m_hi = 0xBF;
      }
    }
  }
  bool valid() const { return !m_bad && m_need == 0; }

 private:
  int m_need = 0;
  unsigned char m_lo = 0x80;
  unsigned char m_hi = 0xBF;
  bool m_bad = false;
};

// The separator of the first line with anything but blanks, read a chunk
// at a time: the one of ';' and ',' it uses most outside quotes.
class SeparatorScan {
 public:
  // False once the line has ended (nothing more to read).
  bool feed(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
      const char c = p[i];
      if (c == '"') m_quoted = !m_quoted;
      if (m_quoted) {
        m_seen = true;
        continue;
      }
      if (isLineEnd(c)) {
        if (m_seen) return false;
        continue;
      }
      if (!isBlank(c)) m_seen = true;
      if (c == ';') ++m_semicolons;
      if (c == ',') ++m_commas;
    }
    return true;
  }
  bool seen() const { return m_seen; }
  QChar separator() const {
    if (m_semicolons == 0 && m_commas == 0) return QChar();
    return m_semicolons >= m_commas ? QChar(u';') : QChar(u',');
  }

 private:
  bool m_quoted = false;
  bool m_seen = false;
  int m_semicolons = 0;
  int m_commas = 0;
};

}  // namespace

// The records of a stream of chunks, strictly as spreadsheets quote: a
// quote opens a field or doubles inside one; a quote inside an unquoted
// field, text after a closing quote or a quote never closed is a fault.
// It stops after each record so that its reader takes records one at a
// time. Without `collect` it only follows the structure (the first pass).
class CsvParser {
 public:
  enum class Fault { None, QuoteInField, TextAfterQuote, Unclosed };

  CsvParser(char separator, bool collect) : m_sep(separator), m_collect(collect) {
    for (unsigned char c : {'"', '\n', '\r'}) m_stopQuoted[c] = m_stop[c] = true;
    m_stop[static_cast<unsigned char>(separator)] = true;
  }

  // Reads from `p` up to `end`; returns where it stopped: after the byte
  // that ended a record (record() then holds it), or `end`; nullptr on a
  // fault.
  const char* feed(const char* p, const char* end) {
    while (p < end) {
      const char c = *p;
      switch (m_state) {
        case State::RowStart:
          if (isLineEnd(c)) {
            lineBreak(c);
            ++p;
          } else if (isBlank(c)) {
            m_cr = false;
            ++p;
          } else {
            m_recordLine = m_line;
            m_significant = false;
            m_cut = false;
            m_count = 0;
            beginCell();
            m_state = State::FieldStart;
          }
          break;
        case State::FieldStart:
          if (isBlank(c)) {
            m_cr = false;
            ++p;
          } else if (c == '"') {
            m_cr = false;
            m_quoted = true;
            m_state = State::Quoted;
            ++p;
          } else if (c == m_sep) {
            m_cr = false;
            endField();
            ++p;
          } else if (isLineEnd(c)) {
            endField();
            return endRecord(p);
          } else {
            m_quoted = false;
            m_keep = 0;
            m_state = State::Unquoted;
          }
          break;
        case State::Unquoted: {
          const char* q = p;
          while (q < end && !m_stop[static_cast<unsigned char>(*q)]) ++q;
          if (q > p) {
            m_cr = false;
            append(p, q);
            p = q;
          } else if (c == '"') {
            return fault(Fault::QuoteInField, m_line);
          } else if (c == m_sep) {
            m_cr = false;
            endField();
            m_state = State::FieldStart;
            ++p;
          } else {
            endField();
            return endRecord(p);
          }
          break;
        }
        case State::Quoted: {
          const char* q = p;
          while (q < end && !m_stopQuoted[static_cast<unsigned char>(*q)]) ++q;
          if (q > p) {
            m_cr = false;
            append(p, q);
            p = q;
          } else if (c == '"') {
            m_cr = false;
            m_state = State::QuoteSeen;
            ++p;
          } else {
            append(p, p + 1);
            lineBreak(c);
            ++p;
          }
          break;
        }
        case State::QuoteSeen:
          if (c == '"') {
            m_cr = false;
            append(p, p + 1);
            m_state = State::Quoted;
            ++p;
          } else {
            m_state = State::AfterQuote;
          }
          break;
        case State::AfterQuote:
          if (isBlank(c)) {
            m_cr = false;
            ++p;
          } else if (c == m_sep) {
            m_cr = false;
            endField();
            m_state = State::FieldStart;
            ++p;
          } else if (isLineEnd(c)) {
            endField();
            return endRecord(p);
          } else {
            return fault(Fault::TextAfterQuote, m_line);
          }
          break;
      }
    }
    return p;
  }

  // The end of the stream: the last record, if one was begun, is ended.
  // False when a quote was never closed.
  bool finish() {
    switch (m_state) {
      case State::RowStart:
        return true;
      case State::Quoted:
        fault(Fault::Unclosed, m_recordLine);
        return false;
      default:
        endField();
        m_state = State::RowStart;
        m_hasRecord = true;
        return true;
    }
  }

  // A record has ended and not been taken yet.
  bool hasRecord() const { return m_hasRecord; }
  void taken() { m_hasRecord = false; }
  int recordLine() const { return m_recordLine; }
  // The record's cells: the first cellCount() of cells().
  const std::vector<std::string>& cells() const { return m_cells; }
  size_t cellCount() const { return m_count < size_t(kCsvCellsKept) ? m_count : size_t(kCsvCellsKept); }
  bool cut() const { return m_cut; }
  // Anything but blanks and line breaks in the record's cells.
  bool significant() const { return m_significant; }
  Fault faultKind() const { return m_fault; }
  int faultLine() const { return m_faultLine; }

 private:
  enum class State { RowStart, FieldStart, Unquoted, Quoted, QuoteSeen, AfterQuote };

  // A line ends at LF, at CR LF, or at a CR alone.
  void lineBreak(char c) {
    if (c == '\r') {
      ++m_line;
      m_cr = true;
    } else {
      if (!m_cr) ++m_line;
      m_cr = false;
    }
  }

  void append(const char* p, const char* q) {
    for (const char* s = p; s < q && !m_significant; ++s)
      if (!isBlank(*s) && !isLineEnd(*s)) m_significant = true;
    if (!m_collect) return;
    std::string& cell = current();
    const size_t room = kCsvCellBytes > cell.size() ? size_t(kCsvCellBytes) - cell.size() : 0;
    const size_t n = size_t(q - p);
    cell.append(p, n < room ? n : room);
    if (n > room) m_cut = true;
    if (!m_quoted) {
      // Blanks at the end of an unquoted field are dropped.
      size_t keep = cell.size();
      while (keep > m_keep && isBlank(cell[keep - 1])) --keep;
      m_keep = keep;
    }
  }

  // The cell being read: the strings of the cells are kept from record to
  // record, so that reading a cell allocates nothing once they are grown.
  std::string& current() { return m_count < size_t(kCsvCellsKept) ? m_cells[m_count] : m_past; }
  void beginCell() {
    if (!m_collect) return;
    if (m_count < size_t(kCsvCellsKept) && m_cells.size() <= m_count) m_cells.emplace_back();
    current().clear();
  }

  void endField() {
    if (m_collect) {
      if (!m_quoted) current().resize(m_keep);
      if (m_count >= size_t(kCsvCellsKept)) m_cut = true;
      ++m_count;
      beginCell();
    }
    m_quoted = false;
    m_keep = 0;
    m_state = State::FieldStart;
  }

  const char* endRecord(const char* p) {
    lineBreak(*p);
    m_state = State::RowStart;
    m_hasRecord = true;
    return p + 1;
  }

  const char* fault(Fault f, int line) {
    m_fault = f;
    m_faultLine = line;
    return nullptr;
  }

  char m_sep;
  bool m_collect;
  // The bytes that end a run of an unquoted field, and of a quoted one.
  bool m_stop[256] = {};
  bool m_stopQuoted[256] = {};
  State m_state = State::RowStart;
  int m_line = 1;
  bool m_cr = false;
  int m_recordLine = 0;
  bool m_hasRecord = false;
  bool m_quoted = false;
  bool m_significant = false;
  bool m_cut = false;
  size_t m_keep = 0;
  std::vector<std::string> m_cells;
  size_t m_count = 0;
  std::string m_past;  // a cell past those kept
  Fault m_fault = Fault::None;
  int m_faultLine = 0;
};

CsvReader::CsvReader(const QString& path, int maxRows) : m_path(path), m_maxRows(maxRows), m_file(path) {}

CsvReader::~CsvReader() = default;

Status CsvReader::open(const std::function<bool(int percent)>& progress) {
  m_status = Status{};
  auto failing = [&](int code, const QString& text) {
    m_status = failureSaying(code, text);
    m_file.close();
    return m_status;
  };
  const QFileInfo info(m_path);
  if (!info.exists() && !info.isSymLink())
    return failing(err::NoFile, QStringLiteral("No existe el archivo %1").arg(m_path));
  if (info.isDir() || !m_file.open(QIODevice::ReadOnly))
    return failing(err::NoAccess, QStringLiteral("No se puede leer el archivo %1").arg(m_path));
  m_size = m_file.size();
  const QString unreadable = QStringLiteral("No se puede leer el archivo %1").arg(m_path);

  // The byte-order mark, when there is one, is not part of the text.
  qint64 start = 0;
  {
    char bom[3];
    if (m_file.read(bom, 3) == 3 && std::memcmp(bom, "\xEF\xBB\xBF", 3) == 0) start = 3;
  }
  QByteArray chunk;
  auto readFrom = [&](qint64 at) { return m_file.seek(at); };
  auto readChunk = [&]() -> bool {
    chunk = m_file.read(kChunk);
    return m_file.error() == QFileDevice::NoError;
  };

  // The header line's separator.
  SeparatorScan scan;
  bool nul = false;
  if (!readFrom(start)) return failing(err::NoAccess, unreadable);
  for (;;) {
    if (!readChunk()) return failing(err::NoAccess, unreadable);
    if (chunk.isEmpty()) break;
    if (chunk.contains('\0')) {
      nul = true;
      break;
    }
    if (!scan.feed(chunk.constData(), chunk.size())) break;
  }
  if (nul) return failing(err::InvalidFile, QStringLiteral("El archivo %1 no es un archivo de texto").arg(m_path));
  if (!scan.seen()) return failing(err::InvalidFile, QStringLiteral("El archivo %1 está vacío").arg(m_path));
  m_separator = scan.separator();
  if (m_separator.isNull())
    return failing(err::InvalidFile,
                   QStringLiteral("El archivo %1 no es un CSV: la primera línea no tiene separador (';' o ',')")
                       .arg(m_path));
  const char sep = char(m_separator.toLatin1());

  // The whole file once: text, encoding, quoting and its count of records.
  {
    CsvParser structure(sep, false);
    Utf8Check utf8;
    int records = 0;
    // The header is the first record; blank records do not count.
    auto countRecord = [&] {
      if (records == 0 || structure.significant()) ++records;
      if (m_maxRows > 0 && records - 1 > m_maxRows) {
        m_overLine = structure.recordLine();
        failing(err::InvalidFile, QStringLiteral("El archivo %1 tiene más de %2 líneas además de la cabecera")
                                      .arg(m_path)
                                      .arg(m_maxRows));
        return false;
      }
      return true;
    };
    qint64 done = start;
    if (!readFrom(start)) return failing(err::NoAccess, unreadable);
    for (;;) {
      if (!readChunk()) return failing(err::NoAccess, unreadable);
      if (chunk.isEmpty()) break;
      if (chunk.contains('\0'))
        return failing(err::InvalidFile, QStringLiteral("El archivo %1 no es un archivo de texto").arg(m_path));
      utf8.feed(chunk.constData(), chunk.size());
      const char* p = chunk.constData();
      const char* end = p + chunk.size();
      while (p && p < end) {
        p = structure.feed(p, end);
        if (p && structure.hasRecord()) {
          structure.taken();
          if (!countRecord()) return m_status;
        }
      }
      if (!p) break;
      done += chunk.size();
      if (progress && m_size > 0 && !progress(int(done * 100 / m_size))) {
        m_cancelled = true;
        return failing(kCancelled, QStringLiteral("Cancelado"));
      }
    }
    if (structure.faultKind() == CsvParser::Fault::None) structure.finish();
    if (structure.faultKind() != CsvParser::Fault::None)
      return failing(err::InvalidFile,
                     QStringLiteral("El archivo %1 no es un CSV válido: comillas mal cerradas en la línea %2")
                         .arg(m_path)
                         .arg(structure.faultLine()));
    if (structure.hasRecord() && !countRecord()) return m_status;
    if (records == 0) return failing(err::InvalidFile, QStringLiteral("El archivo %1 está vacío").arg(m_path));
    m_utf8 = utf8.valid();
  }

  // Ready for the records: the first one is the header.
  if (!readFrom(start)) return failing(err::NoAccess, unreadable);
  m_read = start;
  m_parser = std::make_unique<CsvParser>(sep, true);
  m_opened = true;
  CsvRow header;
  if (!next(header)) {
    if (m_status) m_status = failureSaying(err::InvalidFile, QStringLiteral("El archivo %1 está vacío").arg(m_path));
    m_opened = false;
    m_file.close();
    return m_status;
  }
  m_header = std::move(header.fields);
  m_headerLine = header.line;
  return m_status;
}

bool CsvReader::fill() {
  if (m_eof) return false;
  m_chunk = m_file.read(kChunk);
  m_at = 0;
  if (m_file.error() != QFileDevice::NoError) {
    m_status = failureSaying(err::NoAccess, QStringLiteral("No se puede leer el archivo %1").arg(m_path));
    m_eof = true;
    return false;
  }
  m_read += m_chunk.size();
  if (m_chunk.isEmpty()) m_eof = true;
  return !m_chunk.isEmpty();
}

CsvRow CsvReader::decoded(int line, const std::vector<std::string>& cells, size_t count, bool cut) const {
  CsvRow row;
  row.line = line;
  row.cut = cut;
  row.fields.reserve(qsizetype(count));
  for (size_t i = 0; i < count; ++i) {
    const std::string& c = cells[i];
    QString s = m_utf8 ? QString::fromUtf8(c.data(), qsizetype(c.size())) : fromCp1252(c);
    if (c.find('\r') != std::string::npos) s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    row.fields.push_back(std::move(s));
  }
  return row;
}

bool CsvReader::next(CsvRow& row) {
  if (!m_opened || !m_status) return false;
  while (m_ready.empty()) {
    if (m_at >= m_chunk.size() && !fill()) {
      if (!m_status) return false;
      // The end of the file ends its last record.
      if (!m_parser->finish()) {
        m_status = failureSaying(err::InvalidFile, QStringLiteral("El archivo %1 cambió mientras se leía").arg(m_path));
        return false;
      }
      if (!m_parser->hasRecord()) return false;
    } else {
      const char* begin = m_chunk.constData() + m_at;
      const char* stop = m_parser->feed(begin, m_chunk.constData() + m_chunk.size());
      if (!stop) {
        // The check of open() found no fault: the file is not what it was.
        m_status = failureSaying(err::InvalidFile, QStringLiteral("El archivo %1 cambió mientras se leía").arg(m_path));
        return false;
      }
      m_at += stop - begin;
    }
    if (m_parser->hasRecord()) {
      m_parser->taken();
      m_ready.push_back(
          decoded(m_parser->recordLine(), m_parser->cells(), m_parser->cellCount(), m_parser->cut()));
    }
  }
  row = std::move(m_ready.front());
  m_ready.pop_front();
  return true;
}

int CsvReader::percent() const {
  if (m_size <= 0) return 100;
  const qint64 at = m_read - m_chunk.size() + m_at;
  return int(at * 100 / m_size);
}

Status readCsv(const QString& path, CsvTable& out, int maxRows) {
  out = CsvTable{};
  CsvReader reader(path, maxRows);
  if (Status s = reader.open(); !s) return s;
  CsvTable t;
  t.header = reader.header();
  t.separator = reader.separator();
  t.utf8 = reader.utf8();
  CsvRow row;
  while (reader.next(row)) t.rows.push_back(std::move(row));
  if (!reader.status()) return reader.status();
  out = std::move(t);
  return Status{};
}

}  // namespace vt
