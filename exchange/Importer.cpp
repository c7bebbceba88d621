#include "exchange/Importer.h"

#include "data/DeclarationLines.h"
#include "data/LineFields.h"
#include "exchange/DeclarationCodec.h"
#include "exchange/DeclarationReader.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vt::exchange {
namespace {

// The key of a stored line as the files compare it, for finding the lines
// of one worker without a read.
std::string lineKey(const DeclaraTra& t) {
  std::string k;
  auto text = [&](std::string_view v) {
    k += foldedKey(v);
    k.push_back('\0');
  };
  text(t.BPS.view());
  text(t.BPSSUB.view());
  k += std::to_string(t.MES) + '/' + std::to_string(t.PAIS) + '/';
  text(t.TIPO.view());
  text(t.DOCUMENTO.view());
  return k;
}

// Second pass: stores what each line carries.
//
// The lines of the declaration are kept in memory and added in file order
// once the file has been read, so that a Tipo5 line updates the lines of its
// worker stored so far without reading them back: the declaration is new
// (a stored one is refused before this pass) and the transaction keeps
// every other writer out, so the lines stored so far under its key are
// exactly those kept here. A worker's add waits for its Tipo6 line when
// that follows, so a new worker is written once, with its address.
//
// The workers, their links and the lines are kept too and stored at the end
// in batches, the engine's bulk add: first every worker added, then the
// addresses rewritten where the line by line order would have rewritten
// them (a worker stored before, or added by an earlier line), then the
// links and the lines. The records stored are the same as adding and
// rewriting line by line.
class StoringSink : public LineSink {
 public:
  StoringSink(Workspace& ws, const Verification& v) : m_ws(ws), m_v(v) {}
  Status status;  // the first engine error, which stops the scan

  bool line(const LineLayout& layout, const ArchivoTXT& text, int64_t) override {
    switch (layout.type) {
      case '1': return flushWorker() && tipo1(layout, text);
      case '2': return flushWorker() && tipo2(layout, text);
      case '3': return flushWorker() && tipo3(layout, text);
      case '4': return flushWorker() && tipo4(layout, text);
      case '5': return tipo5(layout, text);
      case '6': return tipo6(layout, text);
      default: return true;
    }
  }

  // Adds what is still kept: the workers, their addresses, their links and
  // every line.
  bool finish() {
    if (!flushWorker()) return false;
    std::vector<int64_t> added;
    if (!addAll(Label::Trabajadores, m_workers, &added)) return false;
    // A key's first add that stored it, by its place among the adds.
    std::unordered_map<std::string, size_t> firstAdded;
    for (size_t i = 0; i < m_workers.size(); ++i) {
      if (added[i] != 0) firstAdded.emplace(workerKey(m_workers[i]), i);
    }
    for (const AddressChange& c : m_addresses) {
      if (c.ofAdd >= 0) {
        if (added[size_t(c.ofAdd)] != 0) continue;  // stored with this address
      } else if (const auto it = firstAdded.find(workerKey(c.address)); it != firstAdded.end() && it->second >= c.adds) {
        continue;  // not stored yet at this line
      }
      if (!rewriteAddress(c.address)) return false;
    }
    if (!addAll(Label::TrabEmpre, m_links, nullptr)) return false;
    return addAll(Label::DeclaraTra, m_lines, nullptr);
  }

 private:
  char* buf(Label l) { return m_ws.buffer(l); }

  // An add that meets a stored unique key is skipped; any other error stops.
  bool add(Label l, bool* duplicate = nullptr) {
    const Status s = m_ws.add(l);
    if (duplicate) *duplicate = s.code == err::DupKey;
    if (s || s.code == err::DupKey) return true;
    status = s;
    return false;
  }
  bool put(Label l) {
    status = m_ws.put(l);
    return status.ok();
  }

  bool flushWorker() {
    if (!m_pending) return true;
    m_pending = false;
    m_workers.push_back(m_worker);
    return true;
  }

  static std::string workerKey(const Trabajadores& w) {
    return std::to_string(w.PAIS) + '/' + foldedKey(w.TIPO.view()) + '/' + foldedKey(w.DOCUMENTO.view());
  }

  // Adds kept records in one batch; one that meets a stored unique key is
  // skipped (its row id 0 in `rowids`).
  template <class R>
  bool addAll(Label l, const std::vector<R>& kept, std::vector<int64_t>* rowids) {
    std::vector<const char*> records;
    records.reserve(kept.size());
    for (const R& r : kept) records.push_back(reinterpret_cast<const char*>(&r));
    status = m_ws.addMany(l, records, rowids);
    return status.ok();
  }

  // A stored worker takes the address of a Tipo6 line.
  bool rewriteAddress(const Trabajadores& address) {
    m_ws.rec<Label::Trabajadores>() = address;
    const Status found = m_ws.fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
    if (found.code == err::NotFound) return true;
    if (!found) {
      status = found;
      return false;
    }
    Trabajadores& w = m_ws.rec<Label::Trabajadores>();
    w.DOMICILIO = address.DOMICILIO;
    w.DEPARTAMENTO = address.DEPARTAMENTO;
    w.TELEFONO = address.TELEFONO;
    return put(Label::Trabajadores);
  }

  bool tipo1(const LineLayout& layout, const ArchivoTXT& text) {
    m_ws.clear(Label::Empresa);
    decodeLine(layout, text, Label::Empresa, buf(Label::Empresa));
    m_bps = m_ws.rec<Label::Empresa>().BPS;
    m_rut = m_ws.rec<Label::Empresa>().RUT;
    return add(Label::Empresa);
  }

  bool tipo2(const LineLayout& layout, const ArchivoTXT& text) {
    m_ws.clear(Label::Empresa);
    Empresa& e = m_ws.rec<Label::Empresa>();
    e.BPS = m_bps;
    e.RUT = m_rut;
    if (m_ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT)) {
      decodeLine(layout, text, Label::Empresa, buf(Label::Empresa));  // EMAIL and PIN
      if (!put(Label::Empresa)) return false;
    }
    m_header = Declaracion{};
    decodeLine(layout, text, Label::Declaracion, reinterpret_cast<char*>(&m_header));
    m_header.BPS = m_bps;
    m_header.RUT = m_rut;
    m_header.CONTRATISTA = 0;
    m_month = m_header.MES;
    if (m_v.tipo3 == 0) return addHeader();
    return true;
  }

  bool tipo3(const LineLayout& layout, const ArchivoTXT& text) {
    m_ws.clear(Label::Empresa);
    decodeLine(layout, text, Label::Empresa, buf(Label::Empresa));
    const Empresa contracting = m_ws.rec<Label::Empresa>();
    if (!add(Label::Empresa)) return false;
    m_header.CONTRATISTA = 1;
    m_header.BPSSUB = contracting.BPS;
    m_header.RUTSUB = contracting.RUT;
    m_bpssub = contracting.BPS;
    return addHeader();
  }

  bool addHeader() {
    m_ws.rec<Label::Declaracion>() = m_header;
    return add(Label::Declaracion);
  }

  bool tipo4(const LineLayout& layout, const ArchivoTXT& text) {
    m_worker = Trabajadores{};
    decodeLine(layout, text, Label::Trabajadores, reinterpret_cast<char*>(&m_worker));
    m_pending = true;
    DeclaraTra t;
    decodeLine(layout, text, Label::DeclaraTra, reinterpret_cast<char*>(&t));
    t.BPS = m_bps;
    t.BPSSUB = m_bpssub;
    t.MES = m_month;
    m_byKey[lineKey(t)].push_back(m_lines.size());
    m_lines.push_back(t);
    return true;
  }

  // Every line of the worker stored so far takes the periods and the cause.
  bool tipo5(const LineLayout& layout, const ArchivoTXT& text) {
    DeclaraTra key;
    decodeLine(layout, text, Label::DeclaraTra, reinterpret_cast<char*>(&key));
    key.BPS = m_bps;
    key.BPSSUB = m_bpssub;
    key.MES = m_month;
    const auto it = m_byKey.find(lineKey(key));
    if (it == m_byKey.end()) return true;
    for (size_t i : it->second)
      decodeLine(layout, text, Label::DeclaraTra, reinterpret_cast<char*>(&m_lines[i]), false);
    return true;
  }

  bool tipo6(const LineLayout& layout, const ArchivoTXT& text) {
    Trabajadores address;
    decodeLine(layout, text, Label::Trabajadores, reinterpret_cast<char*>(&address));
    if (m_pending && sameWorkerKey(m_worker, address)) {
      // The worker of the Tipo4 line before: added with its address, which
      // a stored worker of that key takes instead.
      m_pending = false;
      m_worker.DOMICILIO = address.DOMICILIO;
      m_worker.DEPARTAMENTO = address.DEPARTAMENTO;
      m_worker.TELEFONO = address.TELEFONO;
      m_addresses.push_back(AddressChange{m_worker, m_workers.size(), int64_t(m_workers.size())});
      m_workers.push_back(m_worker);
    } else {
      if (!flushWorker()) return false;
      // A worker stored by then takes the address.
      m_addresses.push_back(AddressChange{address, m_workers.size(), -1});
    }
    TrabEmpre link;
    decodeLine(layout, text, Label::TrabEmpre, reinterpret_cast<char*>(&link));
    link.BPS = m_bps;
    link.RUT = m_rut;
    m_links.push_back(link);
    return true;
  }

  Workspace& m_ws;
  const Verification& m_v;
  Text<14> m_bps, m_rut, m_bpssub;
  int32_t m_month = 0;
  Declaracion m_header;
  Trabajadores m_worker;  // the worker of the last Tipo4 line, not yet added
  bool m_pending = false;
  std::vector<DeclaraTra> m_lines;
  std::unordered_map<std::string, std::vector<size_t>> m_byKey;
  // An address of a Tipo6 line for a stored worker: the worker's fields
  // carry it; `adds` is how many workers were kept for adding before it,
  // `ofAdd` the add it came with (-1: none, a worker stored by then).
  struct AddressChange {
    Trabajadores address;
    size_t adds;
    int64_t ofAdd;
  };
  std::vector<Trabajadores> m_workers;  // in file order, the first of a key stored
  std::vector<AddressChange> m_addresses;
  std::vector<TrabEmpre> m_links;
};

}  // namespace

ImportResult importFile(Workspace& ws, const QString& path, Progress* progress) {
  ImportResult r;
  r.verification = countFile(path, progress, true);
  if (r.verification.cancelled) {
    r.outcome = ImportResult::Outcome::Cancelled;
    return r;
  }
  if (reportChecks(ws.desk(), r.verification) > 0) {
    r.outcome = ImportResult::Outcome::ChecksFailed;
    return r;
  }
  const Verification& v = r.verification;

  Transaction tx(ws, {Label::Empresa, Label::Trabajadores, Label::Declaracion, Label::DeclaraTra, Label::TrabEmpre},
                 kWaitTurn, true);
  if (!tx.ok()) {
    r.status = tx.status();
    showTransactionCancelled(ws, tx);
    r.outcome = ImportResult::Outcome::Cancelled;
    return r;
  }

  // A declaration is stored once: its lines must not join a stored one.
  // Lines standing before the Tipo3 line are stored without the contracting
  // company, so that declaration must not be stored either.
  for (const Text<14>& sub : {v.bpssub, v.linesBeforeTipo3 ? Text<14>() : v.bpssub}) {
    ws.clear(Label::Declaracion);
    Declaracion& d = ws.rec<Label::Declaracion>();
    d.BPS = v.bps;
    d.BPSSUB = sub;
    d.MES = v.month;
    if (ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES)) {
      ws.message(QStringLiteral("ATENCION"),
                 QStringLiteral("Ya existe la declaración de la empresa %1 para el mes %2|No se importa el archivo")
                     .arg(v.bps.toQString(), monthText(v.month)));
      r.outcome = ImportResult::Outcome::AlreadyStored;
      return r;
    }
  }

  StoringSink sink(ws, v);
  const ScanResult scan =
      DeclarationReader(path).scan(sink, progress, QStringLiteral("Importando el archivo"), true);
  if (scan.end == ScanResult::End::Cancelled) {
    r.outcome = ImportResult::Outcome::Cancelled;
    return r;
  }
  r.status = scan.end == ScanResult::End::Unreadable ? scan.status : sink.status;
  // What is stored must be what was checked: a file changed between the
  // passes (its bytes differ) stores nothing.
  if (r.status && scan.digest != v.digest) {
    ws.message(QStringLiteral("ERROR"),
               QStringLiteral("El archivo cambió mientras se importaba|No se importa el archivo; impórtelo otra vez"));
    r.outcome = ImportResult::Outcome::FileChanged;
    return r;
  }
  if (r.status && !sink.finish()) r.status = sink.status;
  // The header counts what is stored under its key, as every write of
  // lines keeps it.
  if (r.status) {
    r.status = storeHeaderTotals(ws, v.bps, v.bpssub, v.month);
    if (r.status.code == err::NotFound) r.status = {};
  }
  if (r.status) {
    if (progress) progress->setText(QStringLiteral("Guardando los datos"));
    r.status = tx.commit();
  }
  if (!r.status) {
    ws.message(QStringLiteral("ERROR"), QStringLiteral("No se pudo importar el archivo|%1 (%2)")
                                            .arg(r.status.text).arg(r.status.code));
    r.outcome = ImportResult::Outcome::Failed;
    return r;
  }
  ws.message(QString(), QStringLiteral("Importacion Completada"), Icon::None);
  r.outcome = ImportResult::Outcome::Completed;
  return r;
}

}  // namespace vt::exchange
