#include "exchange/AddLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "data/CsvColumns.h"
#include "data/HeaderTotals.h"
#include "data/OpenRepair.h"
#include "data/RecordStore.h"
#include "data/WriterTurn.h"
#include "exchange/DeclarationCodec.h"

namespace vt::exchange {

namespace {

const QString kAtencion = QStringLiteral("ATENCION");
const QString kTitle = QStringLiteral("Importar Planilla");

QString declarationText(const Text<14>& bps, const Text<14>& bpssub, int32_t month) {
  if (bpssub.isEmpty()) return QStringLiteral("%1 para el mes %2").arg(bps.toQString(), monthText(month));
  return QStringLiteral("%1 bajo contrato de %2 para el mes %3").arg(bps.toQString(), bpssub.toQString(), monthText(month));
}

// Tells the user that the declaration the lines are for is not stored.
void noDeclarationMessage(Workspace& ws, const Text<14>& bps, int32_t month) {
  ws.message(kAtencion, QStringLiteral("No existe la declaración de %1 para el mes %2|No se agrega ninguna línea")
                            .arg(bps.toQString(), monthText(month)));
}

// The declaration's header into the AliasDeclaracion record (the window's
// Declaracion record stays as it is): ok, err::NotFound, or the failed read.
Status fetchHeader(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month) {
  // The clear comes before the key is set, so no field of an earlier header survives. After
  // NotFound the record holds just the key asked for.
  ws.clear(Label::AliasDeclaracion);
  Declaracion& d = ws.rec<Label::AliasDeclaracion>();
  d.BPS = bps;
  d.BPSSUB = bpssub;
  d.MES = month;
  // Month 0 is answered as not found without a read, so callers handle it as a declaration that is
  // not stored.
  if (month == 0) return makeStatus(err::NotFound);
  return ws.fetch(Label::AliasDeclaracion, Declaracion::CLAVEBPSBPSSUBMES);
}

// The stored companies whose BPS is `bps` (several when they share it).
Status companiesOf(Workspace& ws, const Text<14>& bps, std::vector<Empresa>& out) {
  // Appends to `out` and does not empty it first. At most four rows are read, which is enough to
  // tell none, one and several apart.
  if (Status s = ws.open(Label::Empresa); !s) return s;
  auto cursor = ws.cursor(Label::Empresa, Empresa::CLAVEBPSRUT);
  Empresa probe;
  probe.BPS = bps;
  std::vector<Row> rows;
  if (Status s = cursor->seek(reinterpret_cast<const char*>(&probe), 4, rows); !s) return s;
  for (const Row& r : rows) {
    const Empresa e = recordOf<Empresa>(r);
    // The rows come in key order, so the first one with another BPS ends the search.
    if (!sameKey(e.BPS, bps)) break;
    out.push_back(e);
  }
  return {};
}

// The one company of `bps`, for a new declaration's header; tells the user
// and returns the outcome when there is none or more than one.
AddLinesResult::Outcome companyFor(Workspace& ws, const Text<14>& bps, const QString& role, Empresa& out) {
  // Added as a return value means only "go on" here and in prepare: exactly one company was found
  // and is in `out`. Nothing has been stored at that point.
  std::vector<Empresa> found;
  if (Status s = companiesOf(ws, bps, found); !s) {
    // The retrieval warning needs the file open. A failure with it closed returns Failed with no
    // message from here.
    if (ws.isOpen(Label::Empresa)) warnRecordRetrieval(ws, Label::Empresa, s);
    return AddLinesResult::Outcome::Failed;
  }
  if (found.size() == 1) {
    out = found.front();
    return AddLinesResult::Outcome::Added;
  }
  if (found.empty()) {
    ws.message(kAtencion, QStringLiteral("No existe %1 con BPS %2|No se crea la declaración").arg(role, bps.toQString()));
  } else {
    QStringList ruts;
    for (const Empresa& e : found) ruts << e.RUT.toQString();
    ws.message(kAtencion, QStringLiteral("El BPS %1 es de %2 empresas (RUT %3)|No se sabe cuál declara: no se crea la "
                                         "declaración")
                              .arg(bps.toQString())
                              .arg(found.size())
                              .arg(ruts.join(QStringLiteral(", "))));
  }
  return AddLinesResult::Outcome::NoCompany;
}

// Where the declaration stands before the rows are read.
struct Target {
  // Later the rows are checked against this header, and it is also the record written when the
  // declaration is created.
  Declaracion header;  // as stored, or as it is to be created
  bool stored = false;
  DeclarationTotals existing;
};

// Decides from the stored state whether the import may go on, before any row is read. It writes
// nothing; the refusals it gives early are tested again by run once the lock is held.
AddLinesResult::Outcome prepare(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                                const AddLinesOptions& options, Target& t) {
  const Status s = fetchHeader(ws, bps, bpssub, month);
  if (!s && s.code != err::NotFound) {
    if (ws.isOpen(Label::AliasDeclaracion)) warnRecordRetrieval(ws, Label::Declaracion, s);
    return AddLinesResult::Outcome::Failed;
  }
  if (s) {
    // A copy is needed because run calls fetchHeader again later, which clears the workspace
    // record.
    t.header = ws.rec<Label::AliasDeclaracion>();
    t.stored = true;
    if (Status c = declarationTotals(ws, t.header, t.existing); !c) {
      warnRecordRetrieval(ws, Label::DeclaraTra, c);
      return AddLinesResult::Outcome::Failed;
    }
    // Under Refuse a stored header without lines still passes. With Replace or Append the count is
    // kept in `existing` for the limit and the totals.
    if (t.existing.count > 0 && options.existing == ExistingLines::Refuse) {
      ws.message(kAtencion, QStringLiteral("La declaración de %1 ya tiene %2 líneas|No se agregó ninguna línea: puede "
                                           "reemplazarlas o agregar estas a ellas")
                                .arg(declarationText(bps, bpssub, month))
                                .arg(t.existing.count));
      return AddLinesResult::Outcome::HasLines;
    }
    return AddLinesResult::Outcome::Added;
  }
  // Month 0 ends here even when creation was asked, so a header without a month is never made.
  if (!options.create || month == 0) {
    noDeclarationMessage(ws, bps, month);
    return AddLinesResult::Outcome::NoDeclaration;
  }
  Empresa declaring, contracting;
  if (auto o = companyFor(ws, bps, QStringLiteral("la empresa"), declaring); o != AddLinesResult::Outcome::Added) return o;
  if (!bpssub.isEmpty()) {
    if (auto o = companyFor(ws, bpssub, QStringLiteral("la empresa contratista"), contracting);
        o != AddLinesResult::Outcome::Added)
      return o;
  }
  // The key and the RUT come from the company records found, not from the arguments. CONTRATISTA,
  // BPSSUB and RUTSUB are filled together or not at all, so a declaration without a contracting
  // company keeps their defaults.
  t.header = Declaracion{};
  t.header.MES = month;
  t.header.BPS = declaring.BPS;
  t.header.RUT = declaring.RUT;
  if (!bpssub.isEmpty()) {
    t.header.CONTRATISTA = 1;
    t.header.BPSSUB = contracting.BPS;
    t.header.RUTSUB = contracting.RUT;
  }
  return AddLinesResult::Outcome::Added;
}

// Removes the stored lines of the declaration `key`, inside the caller's
// transaction, but those of `kept` (row ids, sorted).
Status removeLines(Workspace& ws, const Declaracion& key, const std::vector<int64_t>& kept) {
  auto cursor = ws.cursor(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC);
  DeclaraTra probe;
  probe.BPS = key.BPS;
  probe.BPSSUB = key.BPSSUB;
  probe.MES = key.MES;
  std::vector<int64_t> rowids;
  std::vector<Row> rows;
  Status s = cursor->seek(reinterpret_cast<const char*>(&probe), 512, rows);
  while (s && !rows.empty()) {
    bool past = false;
    for (const Row& r : rows) {
      const DeclaraTra t = recordOf<DeclaraTra>(r);
      if (!sameKey(t.BPS, key.BPS) || !sameKey(t.BPSSUB, key.BPSSUB) || t.MES != key.MES) {
        past = true;
        break;
      }
      if (!std::binary_search(kept.begin(), kept.end(), r.rowid)) rowids.push_back(r.rowid);
    }
    if (past) break;
    const Row last = rows.back();
    rows.clear();
    s = cursor->forward(&last, 512, rows);
  }
  if (!s) return s;
  for (int64_t id : rowids) {
    if (Status r = ws.reget(Label::DeclaraTra, id); !r) return r;
    if (Status e = ws.erase(Label::DeclaraTra); !e) return e;
  }
  return {};
}

// The totals of the lines stored under the declaration's key but those
// (of totals `own`) the caller's transaction stored there: those of other
// writers and of earlier programs. Counted first, so that a declaration
// that holds only its own is not read.
Status othersTotals(Workspace& ws, const Declaracion& key, const DeclarationTotals& own, DeclarationTotals& out) {
  out = {};
  DeclaraTra probe;
  probe.BPS = key.BPS;
  probe.BPSSUB = key.BPSSUB;
  probe.MES = key.MES;
  int64_t stored = 0;
  if (Status s = ws.store().countAll(DiskFile::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC, 3,
                                     reinterpret_cast<const char*>(&probe), stored);
      !s)
    return s;
  if (stored == own.count) return {};
  DeclarationTotals all;
  if (Status s = declarationTotals(ws, key, all); !s) return s;
  out.count = all.count - own.count;
  out.taxable = double(std::llround(all.taxable * 100) - std::llround(own.taxable * 100)) / 100;
  out.contribution = double(std::llround(all.contribution * 100) - std::llround(own.contribution * 100)) / 100;
  return {};
}

// The problems found, in one message, and the outcome they give.
AddLinesResult::Outcome refuse(Workspace& ws, const CsvProblems& problems, const AddLinesOptions& options,
                               AddLinesResult& r) {
  // The result gets the texts as kept by `problems`, while the message shows only as many as
  // messageLimit allows.
  r.problems = problems.texts();
  r.problemCount = problems.count();
  ws.message(kAtencion, QStringLiteral("No se agregó ninguna línea|") + problems.listed(options.messageLimit).join(u'|'));
  return AddLinesResult::Outcome::BadRows;
}

// Reads the rows of a file or a table into `rows`; problems to `problems`.
using RowSource = std::function<CsvPass(PayrollRows& rows, CsvProblems& problems, int maxRows, const QString& tooMany)>;

AddLinesResult run(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                   const AddLinesOptions& options, const RowSource& read) {
  AddLinesResult r;
  Target target;
  r.outcome = prepare(ws, bps, bpssub, month, options, target);
  if (r.outcome != AddLinesResult::Outcome::Added) return r;
  r.existing = target.existing.count;

  // The lines the declaration may still take; a file of more is refused as
  // soon as that is known.
  const bool append = options.existing == ExistingLines::Append;
  const int64_t room = kMaxDeclarationLines - (append ? target.existing.count : 0);
  const QString tooMany =
      append && target.existing.count > 0
          ? QStringLiteral("la declaración tiene %1 líneas y con las del archivo pasaría de %2, lo más que puede tener")
                .arg(target.existing.count)
                .arg(kMaxDeclarationLines)
          : QStringLiteral("el archivo tiene más de %1 líneas, lo más que puede tener una declaración")
                .arg(kMaxDeclarationLines);
  if (room <= 0) {
    ws.message(kAtencion, QStringLiteral("La declaración tiene %1 líneas|Una declaración no puede tener más de %2 líneas: "
                                         "no se agregó ninguna")
                              .arg(target.existing.count)
                              .arg(kMaxDeclarationLines));
    r.outcome = AddLinesResult::Outcome::TooManyLines;
    return r;
  }
  CsvProblems problems;
  PayrollRows rows(ws, target.header, problems, options.findGaps);
  rows.setMostRows(int(room));
  CsvPass pass;
  {
    // The rows are checked against one state of the files, in one read
    // transaction: each look-up then costs a keyed read, not the locks of
    // a read of its own.
    const ReadTransaction reading(ws, {Label::Trabajadores, Label::TrabEmpre, Label::Categorias, Label::CausalBaja});
    if (!reading.ok()) {
      r.outcome = AddLinesResult::Outcome::Failed;
      return r;
    }
    pass = read(rows, problems, int(room), tooMany);
    if (pass.status && !pass.cancelled) pass.status = rows.finish();
  }
  std::unique_ptr<Progress> progress = std::move(pass.progress);
  if (pass.cancelled) {
    r.outcome = AddLinesResult::Outcome::Cancelled;
    return r;
  }
  if (!pass.status) {
    progress.reset();
    if (pass.status.code == err::NoFile || pass.status.code == err::NoAccess || pass.status.code == err::InvalidFile) {
      ws.message(kAtencion, QStringLiteral("No se puede leer el archivo|%1").arg(pass.status.text));
      r.outcome = AddLinesResult::Outcome::Unreadable;
    } else {
      if (ws.isOpen(rows.failedLabel())) warnRecordRetrieval(ws, rows.failedLabel(), pass.status);
      r.outcome = AddLinesResult::Outcome::Failed;
    }
    return r;
  }
  if (!problems.empty()) {
    progress.reset();
    const bool over = problems.count() == 1 && problems.texts().first().endsWith(tooMany);
    r.outcome = refuse(ws, problems, options, r);
    if (over) r.outcome = AddLinesResult::Outcome::TooManyLines;
    return r;
  }
  r.gaps = rows.gaps();
  const std::vector<DeclaraTra>& lines = rows.lines();

  if (!options.store) {
    TotalsSum sum;
    for (const DeclaraTra& t : lines) sum.add(t);
    r.totals = sum.totals();
    if (append) {
      r.totals.count += target.existing.count;
      r.totals.taxable = roundCents(r.totals.taxable + target.existing.taxable);
      r.totals.contribution = roundCents(r.totals.contribution + target.existing.contribution);
    }
    r.outcome = AddLinesResult::Outcome::Checked;
    return r;
  }

  if (progress) progress->setText(QStringLiteral("Guardando las líneas"));
  // Where the store allows (the server), the lines go in before the
  // writer's turn, while another station may still be saving; the turn is
  // then had for the checks, the header and the commit only.
  Transaction tx(ws, {Label::AliasDeclaracion, Label::DeclaraTra}, kTurnLater, true);
  // A wait the user stopped stops a run over many files too.
  auto notHad = [&] {
    progress.reset();
    showTransactionCancelled(ws, tx);
    r.outcome = waitCancelled(tx.status()) ? AddLinesResult::Outcome::Cancelled : AddLinesResult::Outcome::Failed;
    return r;
  };
  if (!tx.ok()) return notHad();
  auto failed = [&](const Status& s) {
    tx.rollback();
    progress.reset();
    ws.message(QStringLiteral("ERROR"), QStringLiteral("No se pudieron agregar las líneas|%1 (%2)").arg(s.text).arg(s.code));
    r.outcome = AddLinesResult::Outcome::Failed;
    return r;
  };
  auto stop = [&](AddLinesResult::Outcome o, const QString& text) {
    tx.rollback();
    progress.reset();
    ws.message(kAtencion, text);
    r.outcome = o;
    return r;
  };
  // The lines go in as batches, the engine's bulk add, with the progress
  // between them; `rowids`, when given, gets their row ids.
  bool cancelled = false;
  auto storeLines = [&](std::vector<int64_t>* rowids) -> Status {
    constexpr size_t kBatch = 1024;
    std::vector<int64_t> ids;
    for (size_t from = 0; from < lines.size(); from += kBatch) {
      if (progress) {
        progress->setPercent(int(from * 100 / lines.size()));
        if (progress->poll()) {
          cancelled = true;
          return {};
        }
      }
      std::vector<const char*> batch;
      for (size_t i = from; i < std::min(lines.size(), from + kBatch); ++i)
        batch.push_back(reinterpret_cast<const char*>(&lines[i]));
      if (Status s = ws.addMany(Label::DeclaraTra, batch, rowids ? &ids : nullptr); !s) return s;
      if (rowids) rowids->insert(rowids->end(), ids.begin(), ids.end());
    }
    return {};
  };
  auto cancel = [&] {
    tx.rollback();
    r.outcome = AddLinesResult::Outcome::Cancelled;
    return r;
  };
  TotalsSum sum;
  for (const DeclaraTra& t : lines) sum.add(t);
  const DeclarationTotals added = sum.totals();
  // The lines stored before the turn are left out of the checks below;
  // lines that replace those stored are known by their row ids, so that
  // they are not removed with them.
  std::vector<int64_t> own;
  const bool early = !ws.store().hasTurn();
  if (early) {
    if (Status s = storeLines(options.existing == ExistingLines::Replace ? &own : nullptr); !s) return failed(s);
    if (cancelled) return cancel();
    std::sort(own.begin(), own.end());
    if (!tx.takeTurn()) return notHad();
  }
  const DeclarationTotals ownTotals = early ? added : DeclarationTotals{};
  // Under the lock: the declaration as it now stands.
  const Status found = fetchHeader(ws, bps, bpssub, month);
  if (!found && found.code != err::NotFound) return failed(found);
  DeclarationTotals now;
  if (found) {
    if (Status s = othersTotals(ws, ws.rec<Label::AliasDeclaracion>(), ownTotals, now); !s) return failed(s);
    if (now.count > 0 && options.existing == ExistingLines::Refuse)
      return stop(AddLinesResult::Outcome::HasLines,
                  QStringLiteral("La declaración de %1 ya tiene %2 líneas|No se agregó ninguna línea")
                      .arg(declarationText(bps, bpssub, month))
                      .arg(now.count));
    if (append && now.count + int64_t(lines.size()) > kMaxDeclarationLines)
      return stop(AddLinesResult::Outcome::TooManyLines,
                  QStringLiteral("La declaración tiene %1 líneas y el archivo %2|Una declaración no puede tener más de "
                                 "%3 líneas: no se agregó ninguna")
                      .arg(now.count)
                      .arg(lines.size())
                      .arg(kMaxDeclarationLines));
    if (options.existing == ExistingLines::Replace && now.count > 0) {
      if (Status s = removeLines(ws, ws.rec<Label::AliasDeclaracion>(), own); !s) return failed(s);
    }
    r.existing = now.count;
  } else {
    if (!options.create) {
      tx.rollback();
      progress.reset();
      noDeclarationMessage(ws, bps, month);
      r.outcome = AddLinesResult::Outcome::NoDeclaration;
      return r;
    }
    ws.rec<Label::AliasDeclaracion>() = target.header;
    // Lines an earlier program left under the key count with the header.
    if (Status s = othersTotals(ws, target.header, ownTotals, now); !s) return failed(s);
    if (Status s = ws.add(Label::AliasDeclaracion); !s) return failed(s);
    r.created = true;
    r.existing = 0;
  }
  if (!early) {
    if (Status s = storeLines(nullptr); !s) return failed(s);
    if (cancelled) return cancel();
  }
  // The header's count and totals over every line it now holds: those read
  // under the lock (none once replaced) and those just added, not read back.
  TotalsSum held;
  if (!(options.existing == ExistingLines::Replace && now.count > 0)) held.add(now);
  held.add(added);
  r.totals = held.totals();
  if (Status s = storeHeaderTotals(ws, bps, bpssub, month, r.totals); !s) return failed(s);
  if (Status s = tx.commit(); !s) return failed(s);
  progress.reset();
  r.added = int(lines.size());
  QStringList said;
  if (r.created) said << QStringLiteral("Se creó la declaración de %1").arg(declarationText(bps, bpssub, month));
  if (options.existing == ExistingLines::Replace && r.existing > 0)
    said << (r.existing == 1 ? QStringLiteral("Se quitó la línea que tenía")
                             : QStringLiteral("Se quitaron las %1 líneas que tenía").arg(r.existing));
  said << (lines.size() == 1 ? QStringLiteral("Se agregó 1 línea a la declaración de %1").arg(declarationText(bps, bpssub, month))
                              : QStringLiteral("Se agregaron %1 líneas a la declaración de %2")
                                    .arg(lines.size())
                                    .arg(declarationText(bps, bpssub, month)))
       << QStringLiteral("La declaración tiene ahora %1").arg(totalsText(r.totals));
  ws.message(QString(), said.join(u'|'), Icon::None);
  // What the generation would stop at, said now that it can be mended.
  if (!r.gaps.empty()) ws.message(kAtencion, missingDataWarning(r.gaps));
  r.outcome = AddLinesResult::Outcome::Added;
  return r;
}

}  // namespace

// The reader for a table in memory. Problems of content go to `problems` and the loop continues,
// so that all of them can be told at once; a returned status means that a read failed and ends the
// pass.
AddLinesResult addLines(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                        const CsvTable& table, const AddLinesOptions& options) {
  return run(ws, bps, bpssub, month, options,
             [&](PayrollRows& rows, CsvProblems& problems, int maxRows, const QString& tooMany) {
               CsvPass pass;
               rows.columns().readHeader(table.header, 1, problems);
               // With a faulty header the columns are not known, so the rows are not looked at and
               // only the header's problems are told.
               if (!problems.empty()) return pass;
               if (int(table.rows.size()) >= options.progressFrom) pass.progress = ws.desk().progress(kTitle, true);
               if (pass.progress) pass.progress->setText(QStringLiteral("Revisando las líneas"));
               for (size_t i = 0; i < table.rows.size(); ++i) {
                 const CsvRow& row = table.rows[i];
                 // The window is updated and asked about cancelling every 64 rows, starting with
                 // row 0.
                 if (pass.progress && i % 64 == 0) {
                   pass.progress->setPercent(int(i * 100 / table.rows.size()));
                   if (pass.progress->poll()) {
                     pass.cancelled = true;
                     return pass;
                   }
                 }
                 // Blank rows are skipped before counting, so they neither use up the limit nor
                 // make a table count as having lines.
                 if (CsvColumns::blank(row)) continue;
                 // With maxRows 10 the eleventh row that is not blank adds the overflow problem at
                 // its own line and ends the pass.
                 if (++pass.rows > maxRows) {
                   problems.add(row.line, tooMany);
                   return pass;
                 }
                 if (Status s = rows.row(row, table.separator); !s) {
                   pass.status = s;
                   return pass;
                 }
               }
               // Also reached when every row was blank. Without this problem an empty source would
               // go on to the storing phase with no lines.
               if (pass.rows == 0) problems.add(1, QStringLiteral("el archivo no tiene líneas"));
               return pass;
             });
}

// Passes the limit and its text to readCsvRows, which drives the reading and hands each record to
// the same row check as the table's.
AddLinesResult addLinesFromFile(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month,
                                const QString& path, const AddLinesOptions& options) {
  return run(ws, bps, bpssub, month, options,
             [&](PayrollRows& rows, CsvProblems& problems, int maxRows, const QString& tooMany) {
               CsvPassOptions o;
               o.maxRows = maxRows;
               o.tooMany = tooMany;
               o.title = kTitle;
               return readCsvRows(ws, path, rows.columns(), problems, o,
                                  [&](const CsvRow& row, QChar sep) { return rows.row(row, sep); });
             });
}

// With 23 gaps it lists 20 and ends with "y 3 más"; with exactly 20 there is no closing entry. An
// empty list would give the heading alone, so run calls it only when there are gaps.
QString missingDataWarning(const std::vector<LineGap>& gaps) {
  QStringList warned;
  for (size_t i = 0; i < gaps.size() && i < 20; ++i)
    warned << QStringLiteral("Línea %1: %2").arg(gaps[i].line).arg(missingWorkerLine(gaps[i].worker));
  if (gaps.size() > 20) warned << QStringLiteral("y %1 más").arg(gaps.size() - 20);
  return QStringLiteral("Las líneas se guardaron, pero el archivo no se podrá generar mientras falten estos datos:|") +
         warned.join(u'|');
}

// Callers must look at `read` first: after a failed count `stored` is true while `lines` is still
// 0. A declaration that is not found is no failure and leaves the defaults. The call overwrites
// the AliasDeclaracion record.
DeclarationState declarationState(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t month) {
  DeclarationState st;
  const Status s = fetchHeader(ws, bps, bpssub, month);
  if (!s && s.code != err::NotFound) {
    if (ws.isOpen(Label::AliasDeclaracion)) warnRecordRetrieval(ws, Label::Declaracion, s);
    st.read = s;
    return st;
  }
  if (!s) return st;
  st.stored = true;
  DeclarationTotals totals;
  if (Status c = declarationTotals(ws, ws.rec<Label::AliasDeclaracion>(), totals); !c) {
    warnRecordRetrieval(ws, Label::DeclaraTra, c);
    st.read = c;
    return st;
  }
  st.lines = totals.count;
  return st;
}

}  // namespace vt::exchange
