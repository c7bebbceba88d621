#include "exchange/DeclarationWriter.h"

#include "exchange/DeclarationCodec.h"
#include "exchange/Verifier.h"
#include "core/Dates.h"
#include "data/LineFields.h"
#include "data/GeneratedFiles.h"
#include "data/LinesAndWorkers.h"
#include "data/WorkerGaps.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vt::exchange {
namespace {

const char* asBytes(const void* p) { return static_cast<const char*>(p); }

QString fieldName(const LineLayout& layout, const char* field) {
  for (const LineField& f : layout.fields) {
    if (std::string_view(f.field) == field)
      return QString::fromLatin1(labelDef(labelOf(f.src)).prefix) + u':' + QString::fromLatin1(field);
  }
  return QString::fromLatin1(field);
}

// The month as the file's name holds it: MMYYYY.
QString fileMonth(int32_t month) {
  const Ymd m = splitDate(month);
  return QStringLiteral("%1%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(m.year, 4, 10, QLatin1Char('0'));
}

// Batches of lines handed from the thread that reads them to the one that
// encodes them. At most two wait, so that memory stays bounded whatever the
// size of the declaration.
class BatchQueue {
 public:
  // Hands `batch` over; false when the encoding has stopped (a write
  // failed), so that reading can stop too.
  bool put(std::vector<LineAndWorker>&& batch) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_waiting.size() < 2 || m_abandoned; });
    if (m_abandoned) return false;
    m_waiting.push_back(std::move(batch));
    m_changed.notify_all();
    return true;
  }
  // The next batch; false when none is left and none will come.
  bool take(std::vector<LineAndWorker>& batch) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_waiting.empty() || m_closed || m_abandoned; });
    if (m_waiting.empty() || m_abandoned) return false;
    batch = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_changed.notify_all();
    return true;
  }
  // No more batches will come.
  void close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
  }
  // A batch encoded, its buffer to be filled again.
  void giveBack(std::vector<LineAndWorker>&& batch) {
    std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(batch));
  }
  // A buffer given back, or an empty one.
  std::vector<LineAndWorker> spare() {
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::vector<LineAndWorker> b = std::move(m_spare.back());
    m_spare.pop_back();
    return b;
  }
  // The encoding stops taking batches.
  void abandon() {
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::vector<LineAndWorker>> m_waiting;
  std::vector<std::vector<LineAndWorker>> m_spare;
  bool m_closed = false;
  bool m_abandoned = false;
};

// Makes a declaration's lines into the file's Tipo4, Tipo5 and Tipo6 lines,
// in order, and digests them. Every worker that lacks data is named, each
// once; from the first such worker or the first value that does not fit,
// nothing more is written, since the file is to be left empty. Touches
// neither the workspace nor its stores.
class LineEncoder {
 public:
  LineEncoder(FileOutput& file, const LineSources& src, const Declaracion& d) : m_file(file), m_src(src), m_digest(d) {}

  // False when a write failed: what follows cannot be written.
  bool encode(const std::vector<LineAndWorker>& rows) {
    for (const LineAndWorker& row : rows) {
      if (!m_io) return false;
      take(row);
    }
    return m_io.ok();
  }
  const Status& io() const { return m_io; }
  const std::vector<MissingWorker>& missing() const { return m_missing; }
  const QString& valueProblem() const { return m_valueProblem; }
  DeclarationDigest& digest() { return m_digest; }

 private:
  void take(const LineAndWorker& row) {
    const DeclaraTra& t = row.line;
    m_digest.add(t);
    const WorkerGaps gaps = workerGaps(row.hasWorker ? &row.worker : nullptr, row.hasLink);
    if (gaps.missing()) {
      if (m_missing.empty() || !sameWorkerKey(m_missing.back(), t))
        m_missing.push_back(MissingWorker{t.PAIS, t.TIPO, t.DOCUMENTO, gaps});
      return;
    }
    if (!m_missing.empty() || !m_valueProblem.isEmpty()) return;
    m_src.worker = asBytes(&row.worker);
    m_src.line = asBytes(&t);
    m_src.link = asBytes(&row.link);
    const bool periods = DeclarationWriter::hasPeriods(t);
    const char* bad = nullptr;
    const LineLayout* failed = nullptr;
    if (!encodeLine(kTipo4, m_src, m_tipo4, &bad)) failed = &kTipo4;
    else if (periods && !encodeLine(kTipo5, m_src, m_tipo5, &bad)) failed = &kTipo5;
    else if (!encodeLine(kTipo6, m_src, m_tipo6, &bad)) failed = &kTipo6;
    if (failed) {
      m_valueProblem = QStringLiteral("El valor de %1 no cabe en el archivo, en el trabajador con documento Nro: %2")
                           .arg(fieldName(*failed, bad), t.DOCUMENTO.toQString());
      return;
    }
    if (Status s = m_file.add(m_tipo4); !s) m_io = s;
    else if (periods && !(s = m_file.add(m_tipo5))) m_io = s;
    else if (!(s = m_file.add(m_tipo6))) m_io = s;
  }

  FileOutput& m_file;
  LineSources m_src;
  DeclarationDigest m_digest;
  Status m_io;
  std::vector<MissingWorker> m_missing;
  QString m_valueProblem;
  std::string m_tipo4, m_tipo5, m_tipo6;
};

}  // namespace

Status FileOutput::add(std::string_view line) {
  if (m_file) {
    if (Status s = m_file->add(line); !s) return s;
  }
  if (m_check) m_check->add(line);
  m_hash.add(line);
  m_hash.add("\r\n");
  m_size += int64_t(line.size()) + 2;
  ++m_lines;
  return {};
}

Status FileOutput::empty() {
  if (m_check) m_check->reset();
  m_hash.reset();
  m_size = 0;
  m_lines = 0;
  return m_file ? m_file->empty() : Status{};
}

QString FileOutput::sha256() const { return m_hash.hex(); }

QString declarationFileName(const Declaracion& d) {
  const std::string_view bps = d.BPS.trimmed();
  // A BPS with ".." or a character listed below gives an empty name instead of being altered, so
  // the caller has to test for that.
  if (bps.find("..") != std::string_view::npos) return {};
  for (unsigned char c : bps) {
    if (c < 0x20 || c == 0x7f || std::string_view("/\\<>:\"|?*").find(char(c)) != std::string_view::npos)
      return {};
  }
  return fromCp1252(bps) + u'-' + fileMonth(d.MES) + QString::fromLatin1(kExtension);
}

bool DeclarationWriter::hasPeriods(const DeclaraTra& t) {
  // The sum wraps as a 32-bit integer would.
  uint32_t sum = 0;
  for (int32_t v : {t.DESDEDISSE, t.HASTADISSE, t.DESDEBSE, t.HASTABSE, t.DESDESEGURO, t.HASTASEGURO,
                    t.DESDESUSPENSION, t.HASTASUSPENSION, t.FECHABAJA})
    sum += uint32_t(v);
  sum += t.CODBAJA;
  // With no dates, a CODBAJA of 1 sums to 1 and gives false, 2 gives true; a sum that wraps to a
  // negative number also gives false.
  return int32_t(sum) > 1;
}

Status DeclarationWriter::company(const Text<14>& bps, const Text<14>& rut, Empresa& shown) {
  m_ws.clear(Label::Empresa);
  Empresa& e = m_ws.rec<Label::Empresa>();
  e.BPS = bps.view();
  e.RUT = rut.view();
  const Status s = m_ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT);
  // A company that is not stored is no failure: shown then carries just its BPS and RUT. Other
  // read errors end the writing.
  if (!s && s.code != err::NotFound) return s;
  if (!s) m_ws.clear(Label::Empresa);
  // Copied out because the next call clears and refills the same Empresa buffer.
  shown = e;
  shown.BPS = bps.view();
  shown.RUT = rut.view();
  return {};
}

DeclarationWriter::Outcome DeclarationWriter::write(FileOutput& file, const Declaracion& d) {
  Outcome out;
  std::string line;
  const char* bad = nullptr;
  auto stop = [&](const QString& problem) {
    out.problem = problem;
    out.io = file.empty();
    return out;
  };
  auto headerProblem = [&](const LineLayout& layout) {
    return QStringLiteral("El valor de %1 no cabe en el archivo, en la declaración %2-%3")
        .arg(fieldName(layout, bad), d.BPS.toQString(), fileMonth(d.MES));
  };
  auto add = [&](std::string_view l) {
    if (out.io) out.io = file.add(l);
    return out.io.ok();
  };

  auto unread = [&](Label l, const Status& s) {
    out.read = s;
    out.unread = l;
    return out;
  };
  const ReadTransaction reading(m_ws, {Label::Empresa, Label::DeclaraTra, Label::Trabajadores, Label::TrabEmpre});
  if (!reading.ok()) return unread(reading.failedLabel(), reading.status());

  if (!add(kStartMarker)) return out;
  LineSources src;
  src.declaration = asBytes(&d);
  Empresa declaring;
  if (Status s = company(d.BPS, d.RUT, declaring); !s) return unread(Label::Empresa, s);
  src.company = asBytes(&declaring);
  if (!encodeLine(kTipo1, src, line, &bad)) return stop(headerProblem(kTipo1));
  if (!add(line)) return out;
  if (!encodeLine(kTipo2, src, line, &bad)) return stop(headerProblem(kTipo2));
  if (!add(line)) return out;
  if (d.CONTRATISTA == 1) {
    Empresa contracting;
    if (Status s = company(d.BPSSUB, d.RUTSUB, contracting); !s) return unread(Label::Empresa, s);
    src.company = asBytes(&contracting);
    if (!encodeLine(kTipo3, src, line, &bad)) return stop(headerProblem(kTipo3));
    if (!add(line)) return out;
  }

  // The lines of the declaration in key order, each with its worker and
  // link, read a batch at a time on this thread, which owns the workspace;
  // a declaration of more than one batch is encoded and written on another
  // thread meanwhile, so that a batch is made into the file's lines while
  // the next is on its way from the store.
  LinesAndWorkers lines(m_ws, d);
  LineEncoder encoder(file, src, d);
  std::vector<LineAndWorker> batch;
  Status s = lines.nextBatch(batch);
  if (s.ok() && !lines.atEnd()) {
    BatchQueue queue;
    std::thread encoding([&] {
      std::vector<LineAndWorker> taken;
      while (queue.take(taken)) {
        if (!encoder.encode(taken)) queue.abandon();
        queue.giveBack(std::move(taken));
      }
    });
    while (s.ok() && queue.put(std::move(batch))) {
      batch = queue.spare();
      s = lines.nextBatch(batch);
    }
    queue.close();
    encoding.join();
  } else if (s.ok()) {
    encoder.encode(batch);
    s = lines.nextBatch(batch);
  }
  if (!encoder.io()) {
    out.io = encoder.io();
    return out;
  }
  if (s.code != err::NoRecord) return unread(lines.failedLabel(), s);
  out.missing = encoder.missing();
  const QString valueProblem = encoder.valueProblem();
  DeclarationDigest& digest = encoder.digest();
  out.declarationDigest = digest.hex();
  if (!valueProblem.isEmpty() || !out.missing.empty()) {
    QStringList problems;
    if (!valueProblem.isEmpty()) problems << valueProblem;
    if (!out.missing.empty()) problems << missingWorkersMessage(out.missing);
    return stop(problems.join(u'|'));
  }
  if (!add(kEndMarker)) return out;
  out.complete = true;
  return out;
}

}  // namespace vt::exchange
