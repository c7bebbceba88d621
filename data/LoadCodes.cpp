/*
 * Loads a CSV of codes and names into one of three code files, in two stages. The first reads the
 * whole CSV, gathering good rows in memory and every problem with its line, and touches the store
 * only if there are no problems. The second writes inside one transaction: a replacement first
 * checks that no code about to vanish is still referred to and empties the file, then the rows are
 * stored one by one. The counts in the result hold only once the commit has succeeded.
 */
#include "data/LoadCodes.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "core/Cp1252.h"
#include "data/Backup.h"
#include "data/RecordStore.h"
#include "data/Relations.h"
#include "data/Workspace.h"

namespace vt {
namespace {

// Fields and key are addressed by position for all three labels, so each record must keep its code
// first, its name second and its code key first.
constexpr int kCodeField = 0;
constexpr int kNameField = 1;
constexpr KeyNo kByCode{0};

// One code as it will be stored: the line of the file it came from, the
// code and the name in Windows-1252.
struct CodeRow {
  int line = 0;
  uint16_t code = 0;
  std::string name;
};

// The restrict relations headed by the code file: who may use a code.
std::vector<const Relation*> usersOf(Label l) {
  // Only restrict relations matter here, as they are the ones that forbid deleting a code still
  // referred to.
  std::vector<const Relation*> out;
  for (const Relation& r : relations())
    if (r.parent == l && r.onDelete == RelAction::Restrict) out.push_back(&r);
  return out;
}

}  // namespace

bool isCodeLabel(Label l) { return l == Label::Paises || l == Label::Categorias || l == Label::CausalBaja; }

LoadCodesResult loadCodes(Workspace& ws, Label l, const QString& path, bool replace) {
  LoadCodesResult out;
  if (!isCodeLabel(l)) {
    out.status =
        failureSaying(err::InvalidFile, QStringLiteral("%1 no es un archivo de códigos").arg(labelDef(l).name));
    return out;
  }
  const LabelDef& d = labelDef(l);
  CsvColumns columns({{"code", ColumnUse::Required, l, d.field(kCodeField).name, FileLimit{1, 65535}},
                      {"name", ColumnUse::Required, l, d.field(kNameField).name}},
                     QStringLiteral("una de las columnas code y name"));
  std::vector<char> read(d.size);
  std::vector<CodeRow> rows;
  std::map<uint16_t, int> seen;  // code, line
  CsvPassOptions options;
  options.maxRows = kMaxCodes;
  options.tooMany = QStringLiteral("un archivo de códigos tiene a lo sumo %1 códigos").arg(kMaxCodes);
  options.title = QStringLiteral("Cargar %1").arg(QLatin1String(d.name));
  const CsvPass pass = readCsvRows(ws, path, columns, out.problems, options, [&](const CsvRow& row, QChar sep) {
    // One buffer serves every row, so it is cleared to keep a value of the previous row from
    // showing through.
    clearRecord(d, read.data());
    bool good = false;
    std::vector<const char*> faulty;
    Status s = columns.readRow(row, sep, [&](Label) { return read.data(); }, out.problems, &good, &faulty);
    if (!s) return s;
    // A code read well is checked for a repeat even when the row's name
    // has a fault of its own.
    const bool codeRead =
        std::none_of(faulty.begin(), faulty.end(), [](const char* f) { return std::string_view(f) == "code"; });
    if (!codeRead) return s;
    const auto code = uint16_t(fieldInt(read.data(), d.field(kCodeField)));
    const auto [it, fresh] = seen.emplace(code, row.line);
    if (!fresh) {
      out.problems.add(row.line, QStringLiteral("el código %1 ya está en la línea %2").arg(code).arg(it->second));
      return s;
    }
    // A row with a faulty name has already claimed its code above, but is not kept for storing.
    if (!good) return s;
    rows.push_back({row.line, code, std::string(fieldText(read.data(), d.field(kNameField)))});
    return s;
  });
  if (pass.cancelled) {
    out.status = failureSaying(err::InvalidFile, QStringLiteral("Cancelado: no se cargó ningún código"));
    return out;
  }
  if (!pass.status) {
    out.status = pass.status;
    return out;
  }
  // The status stays ok here; the problems alone make stored() false.
  if (!out.problems.empty()) return out;
  // What a replacement empties is kept first, in an automatic backup;
  // without it nothing is replaced.
  if (replace) {
    if (Status b = autoBackup(ws, BackupKind::BeforeReplace); !b) {
      out.status = b;
      return out;
    }
  }

  const FieldDef& codeField = d.field(kCodeField);
  const FieldDef& nameField = d.field(kNameField);
  const auto users = usersOf(l);
  // A replacement also reads the files that refer to the codes, so they join the transaction.
  std::vector<Label> labels{l};
  if (replace)
    for (const Relation* r : users) labels.push_back(r->child);
  Transaction t(ws, labels, kWaitTurn, true);
  if (!t.ok()) {
    out.status = failureSaying(t.status().code, QStringLiteral("No se pudo iniciar la transacción sobre %1: %2")
                                                    .arg(labelDef(t.failedLabel()).name, t.status().text));
    return out;
  }
  RecordStore& store = ws.store();
  auto storeError = [&](const Status& s) {
    out.status = failureSaying(s.code, QStringLiteral("No se pudo guardar en %1: %2").arg(d.name, s.fileText));
    // Counts made so far describe writes that will not stand.
    out.added = out.updated = out.removed = 0;
    return out;
  };

  if (replace) {
    // The codes stored now, to see which of them go away.
    std::set<uint16_t> incoming;
    for (const CodeRow& r : rows) incoming.insert(r.code);
    auto cursor = ws.cursor(l, kByCode);
    std::vector<Row> batch;
    const Row* from = nullptr;
    Row last;
    for (;;) {
      batch.clear();
      if (Status s = cursor->forward(from, 64, batch); !s) return storeError(s);
      if (batch.empty()) break;
      for (const Row& r : batch) {
        // Every stored code counts, even one that comes back: with 1, 2, 3 stored and 2, 3, 4 in
        // the file, removed and added both end at 3.
        ++out.removed;
        const auto code = uint16_t(fieldInt(r.record.data(), codeField));
        if (incoming.count(code)) continue;
        for (const Relation* rel : users) {
          const LabelDef& child = labelDef(rel->child);
          std::vector<char> probe(child.size);
          clearRecord(child, probe.data());
          // The probe is blank but for the field that refers to the code; a single hit proves the
          // code is in use.
          setFieldInt(probe.data(), child.field(rel->links.front().second), code);
          Row found;
          const Status s = store.find(child.file, rel->childKey, 1, probe.data(), found);
          if (s) {
            out.problems.add(0, QStringLiteral("El código %1 está en uso en %2 y no está en el archivo")
                                    .arg(code)
                                    .arg(QLatin1String(child.name)));
            // One problem per code is enough, even if several files use it.
            break;
          }
          // Only a clear "not found" lets the code go; a failed read must not pass for an unused
          // code.
          if (s.code != err::NotFound) return storeError(s);
        }
      }
      // Copied because the batch is cleared before the next read, which goes on after this row.
      last = batch.back();
      from = &last;
    }
    if (!out.problems.empty()) {
      out.removed = 0;
      return out;
    }
    if (Status s = store.removeAll(d.file); !s) return storeError(s);
    // The rows were removed through the store directly, so the workspace has to be told.
    ws.invalidate(d.file);
  }

  for (const CodeRow& r : rows) {
    ws.clear(l);
    char* rec = ws.buffer(l);
    setFieldInt(rec, codeField, r.code);
    // After a replacement the file is empty, so the look-up is skipped and each row is added.
    // Otherwise the code must already be in the buffer for the fetch, and the name is set
    // afterwards so that the stored one does not overwrite it.
    const Status found = replace ? makeStatus(err::NotFound) : ws.fetch(l, kByCode);
    if (!found && found.code != err::NotFound) return storeError(found);
    setFieldText(rec, nameField, r.name);
    if (found) {
      if (Status s = ws.put(l); !s) return storeError(s);
      ++out.updated;
    } else {
      if (Status s = ws.add(l); !s) return storeError(s);
      ++out.added;
    }
  }
  if (Status s = t.commit(); !s) return storeError(s);
  return out;
}

}  // namespace vt
