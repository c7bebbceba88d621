#include "data/LinesAndWorkers.h"

#include <algorithm>
#include <cstring>

#include "data/LineFields.h"
#include "data/RecordStore.h"

namespace vt {
namespace {

// The first batch is small, so that a short declaration costs little; the
// later ones grow to what one look-up query takes, and no further: the file's
// lines of a batch are made while the next is read, and what is left to
// make once the last is read is one batch's work.
constexpr size_t kMaxBatch = 1024;

// The records found, rows[i] for batch[i], into the entries' `R` members.
template <class R>
void take(const std::vector<Row>& rows, std::vector<LineAndWorker>& batch, R LineAndWorker::*member,
          bool LineAndWorker::*has) {
  for (size_t i = 0; i < batch.size() && i < rows.size(); ++i) {
    if (rows[i].rowid == 0 || rows[i].record.size() < sizeof(R)) continue;
    std::memcpy(reinterpret_cast<char*>(&(batch[i].*member)), rows[i].record.data(), sizeof(R));
    batch[i].*has = true;
  }
}

template <class R>
std::vector<const char*> pointers(const std::vector<R>& probes) {
  std::vector<const char*> records;
  records.reserve(probes.size());
  for (const R& p : probes) records.push_back(reinterpret_cast<const char*>(&p));
  return records;
}

}  // namespace

LinesAndWorkers::LinesAndWorkers(Workspace& ws, const Declaracion& d) : m_ws(ws), m_lines(ws, d) {}

Status LinesAndWorkers::fill() {
  m_batch.clear();
  m_batch.reserve(m_size);
  m_at = 0;
  DeclaraTra t;
  while (m_batch.size() < m_size) {
    const Status s = m_lines.next(t);
    if (s.code == err::NoRecord) {
      m_ended = true;
      break;
    }
    if (!s) {
      m_failedLabel = Label::DeclaraTra;
      return s;
    }
    m_batch.emplace_back();
    m_batch.back().line = t;
  }
  m_size = std::min(m_size * 4, kMaxBatch);
  if (m_batch.empty()) return {};
  std::vector<Trabajadores> workers(m_batch.size());
  std::vector<TrabEmpre> links(m_batch.size());
  for (size_t i = 0; i < m_batch.size(); ++i) {
    const DeclaraTra& l = m_batch[i].line;
    workers[i] = workerKeyOf(l);
    links[i].PAIS = l.PAIS;
    links[i].TIPO = l.TIPO;
    links[i].DOCUMENTO = l.DOCUMENTO;
    links[i].BPS = l.BPS;
  }
  // The workers and the links of the batch in one go.
  for (Label l : {Label::Trabajadores, Label::TrabEmpre}) {
    if (Status s = m_ws.open(l); !s) {
      m_failedLabel = l;
      return s;
    }
  }
  const std::vector<const char*> workerKeys = pointers(workers), linkKeys = pointers(links);
  const std::vector<RecordStore::EachRequest> requests = {
      {labelDef(Label::Trabajadores).file, Trabajadores::CLAVEPAISTIPODOCUMENTO, &workerKeys, &m_workerRows},
      {labelDef(Label::TrabEmpre).file, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, &linkKeys, &m_linkRows}};
  size_t failed = 0;
  if (Status s = m_ws.store().findEachTogether(requests, failed); !s) {
    m_failedLabel = failed == 0 ? Label::Trabajadores : Label::TrabEmpre;
    return s;
  }
  take(m_workerRows, m_batch, &LineAndWorker::worker, &LineAndWorker::hasWorker);
  take(m_linkRows, m_batch, &LineAndWorker::link, &LineAndWorker::hasLink);
  return {};
}

Status LinesAndWorkers::nextBatch(std::vector<LineAndWorker>& out) {
  out.clear();
  if (!m_failed) return m_failed;
  if (m_at >= m_batch.size()) {
    if (m_ended) return makeStatus(err::NoRecord);
    if (Status s = fill(); !s) {
      m_failed = s;
      return s;
    }
    if (m_batch.empty()) return makeStatus(err::NoRecord);
  }
  if (m_at == 0) {
    out.swap(m_batch);
  } else {
    out.assign(m_batch.begin() + ptrdiff_t(m_at), m_batch.end());
  }
  m_batch.clear();
  m_at = 0;
  return {};
}

}  // namespace vt
