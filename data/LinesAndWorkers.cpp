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

Status LinesAndWorkers::fill(std::vector<LineAndWorker>& batch) {
  batch.clear();
  batch.reserve(m_size);
  DeclaraTra t;
  while (batch.size() < m_size) {
    const Status s = m_lines.next(t);
    if (s.code == err::NoRecord) {
      m_ended = true;
      break;
    }
    if (!s) {
      m_failedLabel = Label::DeclaraTra;
      return s;
    }
    batch.emplace_back();
    batch.back().line = t;
  }
  m_size = std::min(m_size * 4, kMaxBatch);
  if (batch.empty()) return {};
  std::vector<Trabajadores> workers(batch.size());
  std::vector<TrabEmpre> links(batch.size());
  for (size_t i = 0; i < batch.size(); ++i) {
    const DeclaraTra& l = batch[i].line;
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
  take(m_workerRows, batch, &LineAndWorker::worker, &LineAndWorker::hasWorker);
  take(m_linkRows, batch, &LineAndWorker::link, &LineAndWorker::hasLink);
  return {};
}

Status LinesAndWorkers::nextBatch(std::vector<LineAndWorker>& out) {
  out.clear();
  if (!m_failed) return m_failed;
  if (m_ended) return makeStatus(err::NoRecord);
  if (Status s = fill(out); !s) {
    m_failed = s;
    return s;
  }
  if (out.empty()) return makeStatus(err::NoRecord);
  return {};
}

}  // namespace vt
