/*
 * Loads workers and their links to companies from rows that may carry both. The reading pass keeps
 * one record per worker, however many rows repeat it, and one link per row that names a company,
 * each pointing to its worker by index. It resolves companies against the store as it goes, and
 * notes problems without stopping. When there are none, one transaction checks the companies
 * again, stores the workers and then the links, which need the workers' keys as stored.
 */
#include "exchange/LoadWorkers.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "data/RecordStore.h"
#include "exchange/LoadStore.h"

namespace vt::exchange {

namespace {

constexpr Label T = Label::Trabajadores;
constexpr Label L = Label::TrabEmpre;

// The columns fill two records, told apart by their label. The link's PAIS, TIPO and DOCUMENTO are
// not columns of its own: they are copied from the worker of the same row.
const std::vector<CsvColumn>& workerColumns() {
  static const std::vector<CsvColumn> c = {
      {"PAIS", ColumnUse::Required, T},         {"TIPO", ColumnUse::Required, T},
      {"DOCUMENTO", ColumnUse::Required, T},    {"APELLIDO1", ColumnUse::Required, T},
      {"NOMBRE1", ColumnUse::Required, T},      {"APELLIDO2", ColumnUse::Optional, T},
      {"NOMBRE2", ColumnUse::Optional, T},      {"FECHANAC", ColumnUse::Optional, T},
      {"SEXO", ColumnUse::Optional, T},         {"NACIONALIDAD", ColumnUse::Optional, T},
      {"DOMICILIO", ColumnUse::Optional, T},    {"DEPARTAMENTO", ColumnUse::Optional, T},
      {"TELEFONO", ColumnUse::Optional, T},     {"BPS", ColumnUse::Optional, L},
      {"RUT", ColumnUse::Optional, L},          {"INGRESO", ColumnUse::Optional, L},
  };
  return c;
}

QString workerName(const Trabajadores& w) {
  // TIPO and DOCUMENTO go in with one call, so a percent sign in the first cannot be taken for the
  // place of the second.
  return QStringLiteral("%1 %2 %3").arg(w.PAIS).arg(w.TIPO.toQString(), w.DOCUMENTO.toQString());
}

// The stored companies a link may name, read once per BPS (or BPS and
// RUT) however many rows name it.
class Companies {
 public:
  explicit Companies(Workspace& ws) : m_ws(ws) {}

  // The companies of `bps`, or of `bps` and `rut` when a RUT is given.
  Status find(const Text<14>& bps, const Text<14>& rut, std::vector<Empresa>& out) {
    Empresa probe;
    probe.BPS = bps;
    probe.RUT = rut;
    // The star keeps a search by BPS alone apart from one by BPS and RUT. It follows the zero byte
    // that ends the key, so the two kinds cannot meet in the map.
    const std::string key = storedKey(Label::Empresa, Empresa::CLAVEBPSRUT, reinterpret_cast<const char*>(&probe)) +
                            (rut.isEmpty() ? "*" : "");
    if (auto it = m_found.find(key); it != m_found.end()) {
      out = it->second;
      return {};
    }
    if (Status s = m_ws.open(Label::Empresa); !s) return s;
    std::vector<Row> rows;
    const LabelDef& d = labelDef(Label::Empresa);
    // The number is how many leading key components must match: 1 finds each company of the BPS, 2
    // needs the RUT as well. Finding none is not an error here; it leaves the list empty for the
    // caller to report.
    if (Status s = m_ws.store().findAll(d.file, Empresa::CLAVEBPSRUT, rut.isEmpty() ? 1 : 2,
                                        reinterpret_cast<const char*>(&probe), rows);
        !s && s.code != err::NotFound)
      return s;
    out.clear();
    for (const Row& r : rows) {
      Empresa e;
      std::memcpy(&e, r.record.data(), sizeof e);
      out.push_back(e);
    }
    // An empty answer is kept too, so a missing company named on a thousand rows is searched for
    // once.
    m_found.emplace(key, out);
    return {};
  }

 private:
  Workspace& m_ws;
  std::map<std::string, std::vector<Empresa>> m_found;
};

struct WorkerRow {
  Trabajadores record;
  // The line where the worker first stood; later rows are compared with that one.
  int line;
};

struct LinkRow {
  TrabEmpre record;
  size_t worker;  // index into the workers
};

}  // namespace

LoadWorkersResult loadWorkers(Workspace& ws, const QString& path) {
  LoadWorkersResult r;
  CsvColumns columns(workerColumns(), QStringLiteral("un campo del trabajador ni de su vínculo con una empresa"));
  columns.lookUpCodesIn(&ws);
  Companies companies(ws);
  std::vector<WorkerRow> workers;
  std::vector<LinkRow> links;
  std::unordered_map<std::string, size_t> byKey;  // worker's key, index
  std::unordered_map<std::string, int> linked;    // link's key, line
  const LabelDef& wd = labelDef(T);
  // The worker's fields the file has, which its rows must agree on.
  std::vector<int> given;

  CsvPassOptions options;
  options.maxRows = kMaxWorkerRows;
  options.tooMany = QStringLiteral("un archivo tiene a lo sumo %1 líneas de trabajadores").arg(kMaxWorkerRows);
  options.title = QStringLiteral("Importar Trabajadores");
  CsvPass pass = readCsvRows(ws, path, columns, r.problems, options, [&](const CsvRow& row, QChar sep) {
    // Filled at the first row because the header has not been read before the pass starts. Key
    // fields are left out: rows of one worker may spell them in different letter case.
    if (given.empty()) {
      const std::vector<int>& key = wd.key(Trabajadores::CLAVEPAISTIPODOCUMENTO).components;
      for (int i = 0; i < wd.fieldCount(); ++i)
        if (columns.has(wd.field(i).name) && std::find(key.begin(), key.end(), i) == key.end()) given.push_back(i);
    }
    Trabajadores w;
    TrabEmpre link;
    bool good = false;
    Status s = columns.readRow(row, sep,
                               [&](Label l) {
                                 return l == T ? reinterpret_cast<char*>(&w) : reinterpret_cast<char*>(&link);
                               },
                               r.problems, &good);
    if (!s) return s;

    // The same worker on another row: the values must be the same.
    size_t worker = 0;
    // A row that did not read well registers no worker, so later rows are not compared with
    // half-read values.
    if (good) {
      const std::string key = storedKey(T, Trabajadores::CLAVEPAISTIPODOCUMENTO, reinterpret_cast<const char*>(&w));
      const auto [at, fresh] = byKey.emplace(key, workers.size());
      worker = at->second;
      if (fresh) workers.push_back({w, row.line});
    }
    // A different line means the worker was met before. `good` is tested first because `worker` is
    // a valid index only then.
    if (good && workers[worker].line != row.line) {
      const WorkerRow& first = workers[worker];
      QStringList differ;
      for (int i : given) {
        const FieldDef& f = wd.field(i);
        if (std::memcmp(reinterpret_cast<const char*>(&w) + f.offset,
                        reinterpret_cast<const char*>(&first.record) + f.offset, f.width) != 0)
          differ << QLatin1String(f.name);
      }
      if (!differ.isEmpty()) {
        r.problems.add(row.line, QStringLiteral("los datos del trabajador %1 no coinciden con los de la línea %2: %3")
                                     .arg(workerName(w))
                                     .arg(first.line)
                                     .arg(differ.join(QStringLiteral(", "))));
        // The row goes on to the company checks, so one reading can report both kinds of problem.
        good = false;
      }
    }

    // The link is optional: a row with no BPS brings only the worker. A RUT or INGRESO without a
    // BPS has no company to belong to and is a problem.
    if (link.BPS.isEmpty()) {
      if (!link.RUT.isEmpty() || link.INGRESO != 0)
        r.problems.add(row.line, QStringLiteral("BPS: falta el valor: la línea tiene RUT o INGRESO"));
      return s;
    }
    std::vector<Empresa> found;
    if (s = companies.find(link.BPS, link.RUT, found); !s) return s;
    if (found.empty()) {
      r.problems.add(row.line, link.RUT.isEmpty()
                                   ? QStringLiteral("BPS: no existe ninguna empresa con BPS %1").arg(quoteCell(link.BPS.toQString()))
                                   : QStringLiteral("no existe la empresa con BPS %1 y RUT %2")
                                         .arg(quoteCell(link.BPS.toQString()), quoteCell(link.RUT.toQString())));
      return s;
    }
    // A BPS alone is enough while one company has it; with two or more the row must give the RUT
    // rather than have one picked for it.
    if (found.size() > 1) {
      r.problems.add(row.line, QStringLiteral("BPS: hay %1 empresas con BPS %2: indique el RUT")
                                   .arg(found.size())
                                   .arg(quoteCell(link.BPS.toQString())));
      return s;
    }
    // Taken from the stored company, which gives the BPS as stored and supplies the RUT when the
    // row left it out.
    link.BPS = found.front().BPS;
    link.RUT = found.front().RUT;
    link.PAIS = w.PAIS;
    link.TIPO = w.TIPO;
    link.DOCUMENTO = w.DOCUMENTO;
    // Held back until now so that a bad row still has its company checked, but adds no link.
    if (!good) return s;
    // The RUT is not in this key: one worker linked twice to the same BPS under two RUTs is a
    // repeat, and the second row is refused.
    const auto [was, first] =
        linked.emplace(storedKey(L, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, reinterpret_cast<const char*>(&link)),
                       row.line);
    if (!first) {
      r.problems.add(row.line, QStringLiteral("el trabajador %1 ya está vinculado a la empresa %2 en la línea %3")
                                   .arg(workerName(w), link.BPS.toQString())
                                   .arg(was->second));
      return s;
    }
    // An index, since the vector of workers may still grow and move its elements.
    links.push_back({link, worker});
    return s;
  });
  if (!finishedReading(pass, r)) return r;

  // Empresa is only read in this transaction, but is included so that the check of the companies
  // belongs to it as well as the writes.
  LoadStore store(ws, {Label::Empresa, T, L}, pass.progress.get(), QStringLiteral("Guardando los trabajadores"));
  if (!store.begin(r)) return r;
  // The companies named, as they now stand: one deleted meanwhile is no
  // company to link to.
  {
    std::set<std::string> checked;
    for (const LinkRow& l : links) {
      Empresa& e = ws.rec<Label::Empresa>();
      e.BPS = l.record.BPS;
      e.RUT = l.record.RUT;
      // Each company is fetched once: 500 links to one company cost one lookup.
      if (!checked.insert(storedKey(Label::Empresa, Empresa::CLAVEBPSRUT, reinterpret_cast<const char*>(&e))).second)
        continue;
      if (Status s = ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT); !s) {
        store.abandon();
        r.outcome = LoadResult::Outcome::Failed;
        r.reason = s.code == err::NotFound ? QStringLiteral("la empresa %1 %2 ya no existe")
                                                 .arg(l.record.BPS.toQString(), l.record.RUT.toQString())
                                           : s.text;
        return r;
      }
    }
  }
  // Both loops share one scale. With 300 workers and 300 links, link 212 is step 512 and shows 85
  // percent, so the progress does not start again.
  const size_t steps = workers.size() + links.size();
  const auto takeWorker = [&](const char* from, char* to) { columns.copyPresent(T, from, to); };
  for (size_t i = 0; i < workers.size(); ++i) {
    if (!store.step(i, steps, r)) return r;
    // The upsert leaves the stored record in the label's buffer, which is read back right after
    // it; nothing may use that buffer in between.
    if (!store.upsert(T, Trabajadores::CLAVEPAISTIPODOCUMENTO, reinterpret_cast<const char*>(&workers[i].record),
                      takeWorker, r.workers, r))
      return r;
    // The links carry the worker's key as it is stored ("do" is "DO").
    workers[i].record = ws.rec<T>();
  }
  // Without the column each link read has INGRESO 0, and copying that would wipe the stored dates.
  const bool hireDates = columns.has("INGRESO");
  const auto takeLink = [&](const char* from, char* to) {
    const auto* f = reinterpret_cast<const TrabEmpre*>(from);
    auto* t = reinterpret_cast<TrabEmpre*>(to);
    // The RUT lies outside the link's key, so a link stored with another RUT of the same BPS is
    // found and changed, not added a second time.
    t->RUT = f->RUT;
    if (hireDates) t->INGRESO = f->INGRESO;
  };
  for (size_t i = 0; i < links.size(); ++i) {
    if (!store.step(workers.size() + i, steps, r)) return r;
    TrabEmpre& link = links[i].record;
    const Trabajadores& w = workers[links[i].worker].record;
    // Replaces the key copied while reading with the one the worker's upsert left, so both records
    // spell it alike.
    link.PAIS = w.PAIS;
    link.TIPO = w.TIPO;
    link.DOCUMENTO = w.DOCUMENTO;
    if (!store.upsert(L, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS, reinterpret_cast<const char*>(&link), takeLink,
                      r.links, r))
      return r;
  }
  store.commit(r);
  return r;
}

QString workersSummary(const LoadWorkersResult& r) {
  const LoadCounts& w = r.workers;
  const LoadCounts& l = r.links;
  switch (r.outcome) {
    case LoadResult::Outcome::Stored:
      // When nothing was written the text says so in words, and mentions links only if the file
      // had some. Otherwise it gives the six counts on two lines, split by "|".
      if (w.added + w.changed + l.added + l.changed == 0) {
        QString what = w.unchanged == 1 ? QStringLiteral("el trabajador")
                                        : QStringLiteral("los %1 trabajadores").arg(w.unchanged);
        if (l.unchanged > 0)
          what += l.unchanged == 1 ? QStringLiteral(" y su vínculo con una empresa")
                                   : QStringLiteral(" y los %1 vínculos con empresas").arg(l.unchanged);
        return QStringLiteral("No cambió nada: %1 del archivo ya estaban guardados así").arg(what);
      }
      return QStringLiteral("Trabajadores: %1 agregados, %2 cambiados, %3 sin cambios|"
                            "Vínculos con empresas: %4 agregados, %5 cambiados, %6 sin cambios")
          .arg(w.added)
          .arg(w.changed)
          .arg(w.unchanged)
          .arg(l.added)
          .arg(l.changed)
          .arg(l.unchanged);
    case LoadResult::Outcome::BadRows:
      return QStringLiteral("No se guardó ningún trabajador: %1 %2 en el archivo")
          .arg(r.problems.count())
          .arg(r.problems.count() == 1 ? QStringLiteral("problema") : QStringLiteral("problemas"));
    case LoadResult::Outcome::Cancelled: return QStringLiteral("Cancelado: no se guardó ningún trabajador");
    // Reached by Unreadable and Failed, whose reason was set where the load stopped.
    default: return QStringLiteral("No se guardó ningún trabajador: %1").arg(r.reason);
  }
}

}  // namespace vt::exchange
