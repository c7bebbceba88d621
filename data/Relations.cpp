#include "data/Relations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "data/DeclarationLines.h"
#include "data/LineFields.h"
#include "data/OpenRepair.h"
#include "data/RecordStore.h"

namespace vt {
namespace {

using A = RelAction;
using L = Label;

// The relations as they are declared: labels, the child key and the linking
// fields by name (parent field, child field). Everything else reads the
// resolved table below.
struct RelationDecl {
  Label parent;
  Label child;
  const char* childKey;
  std::vector<std::pair<const char*, const char*>> links;
  RelAction onChange;
  RelAction onDelete;
};

const std::vector<RelationDecl>& declared() {
  static const std::vector<RelationDecl> s = {
      // A company's worker links follow the company key.
      {L::Empresa, L::TrabEmpre, "CLAVEBPSRUT", {{"BPS", "BPS"}, {"RUT", "RUT"}}, A::Cascade, A::Cascade},
      {L::Empresa, L::AuxDC, "CLAVEBPSRUT", {{"BPS", "BPS"}, {"RUT", "RUT"}}, A::None, A::None},
      // The declarations a company made go with it ...
      {L::Empresa, L::Declaracion, "CLAVEBPSRUT", {{"BPS", "BPS"}, {"RUT", "RUT"}}, A::Cascade, A::Cascade},
      // ... but those where it is the contracting company stay.
      {L::AliasEmpresa, L::Declaracion, "CLAVEBPSSUBRUTSUB", {{"BPS", "BPSSUB"}, {"RUT", "RUTSUB"}}, A::None, A::None},
      {L::Declaracion, L::DeclaraTra, "CLAVEBPSBPSSUBMESPAISTIPODOC",
       {{"BPS", "BPS"}, {"BPSSUB", "BPSSUB"}, {"MES", "MES"}}, A::Cascade, A::Cascade},
      {L::Trabajadores, L::TrabEmpre, "CLAVEPAISTIPODOCUMENTO",
       {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}}, A::Cascade, A::Cascade},
      {L::Trabajadores, L::AuxDT, "CLEVEPAISTIPODOCUMENTO",
       {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}}, A::None, A::None},
      // A worker who was declared cannot be deleted.
      {L::Trabajadores, L::DeclaraTra, "CLEVEPAISTIPODOCUMENTO",
       {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}}, A::Cascade, A::Restrict},
      {L::Paises, L::Trabajadores, "CLAVEPAIS", {{"CODPAIS", "PAIS"}}, A::Cascade, A::Restrict},
      {L::Categorias, L::DeclaraTra, "CLAVECODCAT", {{"CODCAT", "CODCAT"}}, A::Cascade, A::Restrict},
      {L::CausalBaja, L::DeclaraTra, "CLAVECODLBAJA", {{"CODBAJA", "CODBAJA"}}, A::Cascade, A::Restrict},
      {L::AuxDC, L::AuxDT, "CLAVEBPSBPSSUBMESPAISTIPODOC",
       {{"BPS", "BPS"}, {"BPSSUB", "BPSSUB"}, {"MES", "MES"}}, A::None, A::None},
  };
  return s;
}

int fieldOf(const LabelDef& d, const char* name) {
  const int i = d.fieldIndex(name);
  if (i < 0) std::abort();  // the table names a field its layout does not have
  return i;
}

Relation resolve(const RelationDecl& s) {
  const LabelDef& p = labelDef(s.parent);
  const LabelDef& c = labelDef(s.child);
  Relation r{s.parent, s.child, c.keyNamed(s.childKey), {}, s.onChange, s.onDelete};
  if (r.childKey.index < 0) std::abort();
  for (const auto& [pf, cf] : s.links) r.links.emplace_back(fieldOf(p, pf), fieldOf(c, cf));
  // The children are read through the key's leading components, so the
  // linking fields must be exactly those, in the key's order.
  const KeyDef& k = c.key(r.childKey);
  if (k.components.size() < r.links.size()) std::abort();
  for (size_t i = 0; i < r.links.size(); ++i) {
    if (k.components[i] != r.links[i].second) std::abort();
  }
  return r;
}

DiskFile fileOf(Label l) { return labelDef(l).file; }

QString nameOf(Label l) { return QString::fromLatin1(labelDef(l).name); }

// Copies the parent's linking values into a child record.
void copyLinks(const Relation& r, const char* parent, char* child) {
  const LabelDef& p = labelDef(r.parent);
  const LabelDef& c = labelDef(r.child);
  for (const auto& [pi, ci] : r.links) {
    const FieldDef& pf = p.field(pi);
    const FieldDef& cf = c.field(ci);
    if (cf.type == FieldType::String) setFieldText(child, cf, fieldText(parent, pf));
    else if (cf.type == FieldType::Real) setFieldReal(child, cf, fieldReal(parent, pf));
    else setFieldInt(child, cf, fieldInt(parent, pf));
  }
}

bool linksDiffer(const Relation& r, const char* before, const char* after) {
  const LabelDef& p = labelDef(r.parent);
  for (const auto& [pi, ci] : r.links) {
    const FieldDef& f = p.field(pi);
    if (std::memcmp(before + f.offset, after + f.offset, f.width) != 0) return true;
  }
  return false;
}

// The children of a parent record under one relation, in the child key's
// order: the records whose linking fields hold the parent's values.
Status children(Workspace& ws, const Relation& r, const char* parent, std::vector<Row>& out) {
  const LabelDef& c = labelDef(r.child);
  std::vector<char> probe(c.size);
  clearRecord(c, probe.data());
  copyLinks(r, parent, probe.data());
  return ws.store().findAll(c.file, r.childKey, int(r.links.size()), probe.data(), out);
}

Status hasChild(Workspace& ws, const Relation& r, const char* parent, bool& found) {
  const LabelDef& c = labelDef(r.child);
  std::vector<char> probe(c.size);
  clearRecord(c, probe.data());
  copyLinks(r, parent, probe.data());
  Row row;
  Status s = ws.store().find(c.file, r.childKey, int(r.links.size()), probe.data(), row);
  found = s.ok();
  if (s.code == err::NotFound) return {};
  return s;
}

// Where a delete or change stopped.
struct Stop {
  Label label = Label::Empresa;
  bool restricted = false;
};

// Deletes one stored record and, first, its dependants, relation by
// relation in table order. Runs inside the caller's transaction.
Status deleteTree(Workspace& ws, Label l, const Row& row, Stop& stop) {
  for (const Relation& r : relations()) {
    if (r.parent != l) continue;
    switch (r.onDelete) {
      case RelAction::None:
        break;
      case RelAction::Restrict: {
        bool found = false;
        Status s = hasChild(ws, r, row.record.data(), found);
        if (!s) {
          stop.label = r.child;
          return s;
        }
        if (found) {
          stop.label = r.child;
          stop.restricted = true;
          return makeStatus(err::Referenced);
        }
        break;
      }
      case RelAction::Cascade: {
        std::vector<Row> kids;
        Status s = children(ws, r, row.record.data(), kids);
        if (!s) {
          stop.label = r.child;
          return s;
        }
        for (const Row& k : kids) {
          if (s = deleteTree(ws, r.child, k, stop); !s) return s;
        }
        ws.invalidate(fileOf(r.child));
        break;
      }
    }
  }
  Status s = ws.store().remove(fileOf(l), row.rowid);
  if (!s) stop.label = l;
  return s;
}

// Carries a rewritten record's new linking values to its children, which
// are rewritten and carry their own in turn. Runs inside the caller's
// transaction; the record itself is already rewritten.
Status changeTree(Workspace& ws, Label l, const char* before, const char* after, Stop& stop) {
  for (const Relation& r : relations()) {
    if (r.parent != l || r.onChange != RelAction::Cascade) continue;
    if (!linksDiffer(r, before, after)) continue;
    std::vector<Row> kids;
    Status s = children(ws, r, before, kids);
    if (!s) {
      stop.label = r.child;
      return s;
    }
    for (const Row& k : kids) {
      std::vector<char> changed = k.record;
      copyLinks(r, after, changed.data());
      if (s = ws.store().update(fileOf(r.child), k.rowid, changed.data()); !s) {
        stop.label = r.child;
        return s;
      }
      if (s = changeTree(ws, r.child, k.record.data(), changed.data(), stop); !s) return s;
    }
    ws.invalidate(fileOf(r.child));
  }
  return {};
}

// A failure already shown to the user: its own code, the engine's text,
// the engine's code kept in fileCode.
Status shown(int code, const Status& cause) {
  Status s = cause;
  s.code = code;
  s.fileCode = cause.code;
  if (s.text.isEmpty()) s.text = errorText(cause.code);
  return s;
}

Status cancelled(Workspace& ws, const Transaction& t) {
  showTransactionCancelled(ws, t);
  return shown(err::Cancelled, t.status());
}

// A declaration's header holds the count and totals of its lines: every
// write of lines through these rules stores them in its own transaction.
bool keepsHeaderTotals(Label l) { return fileOf(l) == DiskFile::DeclaraTra; }

// Stores the headers of the declarations the line records belong to, each
// once; a declaration whose header is not stored yet is skipped. Runs
// inside the caller's transaction.
Status storeHeadersOf(Workspace& ws, const std::vector<DeclaraTra>& lines) {
  std::vector<const DeclaraTra*> done;
  for (const DeclaraTra& t : lines) {
    const bool seen = std::any_of(done.begin(), done.end(), [&](const DeclaraTra* d) {
      return sameKey(d->BPS, t.BPS) && sameKey(d->BPSSUB, t.BPSSUB) && d->MES == t.MES;
    });
    if (seen) continue;
    done.push_back(&t);
    const Status s = storeHeaderTotals(ws, t.BPS, t.BPSSUB, t.MES);
    if (!s && s.code != err::NotFound) return s;
  }
  return {};
}

DeclaraTra lineIn(const char* record) {
  DeclaraTra t;
  std::memcpy(reinterpret_cast<char*>(&t), record, sizeof t);
  return t;
}

}  // namespace

const std::vector<Relation>& relations() {
  static const std::vector<Relation> all = [] {
    std::vector<Relation> v;
    for (const RelationDecl& s : declared()) v.push_back(resolve(s));
    return v;
  }();
  return all;
}

bool reported(const Status& s) {
  switch (s.code) {
    case err::Referenced:
    case err::NotValid:
    case err::Cancelled:
    case err::NotAdded:
    case err::NotUpdated:
      return true;
    default:
      return false;
  }
}

std::vector<Label> relatedLabels(Label l) {
  std::vector<Label> out{l};
  std::deque<Label> todo{l};
  while (!todo.empty()) {
    const Label at = todo.front();
    todo.pop_front();
    for (const Relation& r : relations()) {
      Label other;
      if (r.parent == at) other = r.child;
      else if (r.child == at) other = r.parent;
      else continue;
      if (std::find(out.begin(), out.end(), other) != out.end()) continue;
      out.push_back(other);
      todo.push_back(other);
    }
  }
  return out;
}

namespace {

// The labels a delete (or a change) of `l` may write: `l` and whatever its
// cascades reach.
std::vector<Label> written(Label l, bool onDelete) {
  std::vector<Label> out{l};
  if (keepsHeaderTotals(l)) out.push_back(Label::Declaracion);
  for (size_t i = 0; i < out.size(); ++i) {
    for (const Relation& r : relations()) {
      const RelAction a = onDelete ? r.onDelete : r.onChange;
      if (r.parent != out[i] || a != RelAction::Cascade) continue;
      if (std::find(out.begin(), out.end(), r.child) == out.end()) out.push_back(r.child);
    }
  }
  return out;
}

// The files a delete or change frames its transaction on: the label and
// all its related files, opened as any open does. A related file that could
// only be opened read-only (a code file handed over on read-only media), or
// not at all (its message shown), is left out when the operation never
// writes it: it is read, if at all, outside the lock.
std::vector<Label> framed(Workspace& ws, Label l, bool onDelete) {
  const std::vector<Label> writes = written(l, onDelete);
  std::vector<Label> out;
  for (Label x : relatedLabels(l)) {
    const bool writes_x = std::find(writes.begin(), writes.end(), x) != writes.end();
    if (!writes_x && (!ws.open(x) || ws.isReadOnly(x))) continue;
    out.push_back(x);
  }
  return out;
}

}  // namespace

Status deleteWithDependants(Workspace& ws, Label l) {
  const int64_t rowid = ws.position(l);
  if (rowid == 0) return makeStatus(err::NoRecord);
  Transaction t(ws, framed(ws, l, true), 2);
  if (!t.ok()) return cancelled(ws, t);
  Row row;
  if (Status s = ws.store().read(fileOf(l), rowid, row); !s) return s;
  Stop stop;
  Status s = deleteTree(ws, l, row, stop);
  if (s && keepsHeaderTotals(l)) {
    s = storeHeadersOf(ws, {lineIn(row.record.data())});
    if (!s) stop.label = Label::Declaracion;
  }
  if (s) s = t.commit();
  if (!s) {
    t.rollback();
    for (Label x : relatedLabels(l)) ws.invalidate(fileOf(x));
    if (stop.restricted) {
      ws.message(QStringLiteral("Referential Integrity Delete Error"),
                 QStringLiteral("This record is referenced from the file %1. This record cannot be deleted "
                                "while these references exist.")
                     .arg(nameOf(stop.label)));
    }
    return s;
  }
  ws.invalidate(fileOf(l));
  return {};
}

Status deleteRecordsWithDependants(Workspace& ws, Label l, const std::vector<int64_t>& rowids) {
  if (rowids.empty()) return {};
  Transaction t(ws, framed(ws, l, true), 2);
  if (!t.ok()) return cancelled(ws, t);
  Stop stop;
  Status s;
  std::vector<DeclaraTra> lines;
  for (int64_t rowid : rowids) {
    Row row;
    s = ws.store().read(fileOf(l), rowid, row);
    if (s.code == err::NoRecord || s.code == err::NotFound) {
      s = {};  // deleted already
      continue;
    }
    if (s) s = deleteTree(ws, l, row, stop);
    if (!s) break;
    if (keepsHeaderTotals(l)) lines.push_back(lineIn(row.record.data()));
  }
  if (s && !lines.empty()) {
    s = storeHeadersOf(ws, lines);
    if (!s) stop.label = Label::Declaracion;
  }
  if (s) s = t.commit();
  if (!s) {
    t.rollback();
    if (stop.restricted) {
      ws.message(QStringLiteral("Referential Integrity Delete Error"),
                 QStringLiteral("This record is referenced from the file %1. This record cannot be deleted "
                                "while these references exist.")
                     .arg(nameOf(stop.label)));
    }
  }
  for (Label x : relatedLabels(l)) ws.invalidate(fileOf(x));
  return s;
}

Status changeWithDependants(Workspace& ws, Label l, const char* before, Label* failed) {
  const int64_t rowid = ws.position(l);
  if (rowid == 0) return makeStatus(err::NoRecord);
  Transaction t(ws, framed(ws, l, false), 2);
  if (!t.ok()) return cancelled(ws, t);
  Row stored;
  if (!before) {
    if (Status s = ws.store().read(fileOf(l), rowid, stored); !s) return s;
    before = stored.record.data();
  }
  const std::vector<char> old(before, before + labelDef(l).size);
  Stop stop{l, false};
  Status s = ws.put(l);
  if (s) s = changeTree(ws, l, old.data(), ws.buffer(l), stop);
  if (s && keepsHeaderTotals(l)) {
    s = storeHeadersOf(ws, {lineIn(old.data()), lineIn(ws.buffer(l))});
    if (!s) stop.label = Label::Declaracion;
  }
  if (s) s = t.commit();
  if (!s) {
    t.rollback();
    for (Label x : relatedLabels(l)) ws.invalidate(fileOf(x));
    if (failed) *failed = stop.label;
  }
  return s;
}

Status validateDocumento(Workspace& ws, bool report) {
  const DeclaraTra& line = ws.rec<Label::DeclaraTra>();
  if (line.DOCUMENTO.isEmpty()) return {};
  // The worker is looked up in a record of its own, so the workspace's
  // Trabajadores record and position stay as they were.
  Status s = ws.open(Label::Trabajadores);
  if (!s) return shown(err::NotValid, s);  // the open told why
  const Trabajadores probe = workerKeyOf(line);
  const KeyNo k = Trabajadores::CLAVEPAISTIPODOCUMENTO;
  Row row;
  s = ws.store().find(DiskFile::Trabajadores, k, int(labelDef(Label::Trabajadores).key(k).components.size()),
                      reinterpret_cast<const char*>(&probe), row);
  if (s) return {};
  if (s.code != err::NotFound) {
    // Not knowing is no "not found": the read failure is told as such.
    if (report) warnRecordRetrieval(ws, Label::Trabajadores, s);
    return report ? shown(err::NotValid, s) : s;
  }
  if (report) {
    ws.message(QStringLiteral("Field contents error"),
               QStringLiteral("The value of %1 must be found in the %2 file.")
                   .arg(QStringLiteral("DTRA:Documento"), QStringLiteral("Trabajadores")));
  }
  return makeStatus(err::NotValid);
}

namespace {

// The field checks the data store makes itself, in field order per label.
struct FieldCheck {
  Label label;
  const char* field;
  Status (*check)(Workspace&, bool report);
};

const FieldCheck kChecks[] = {
    {Label::DeclaraTra, "DOCUMENTO", validateDocumento},
};

}  // namespace

Status validateRecord(Workspace& ws, Label l, bool report) {
  for (const FieldCheck& c : kChecks) {
    if (c.label != l) continue;
    if (Status s = c.check(ws, report); !s) return s;
  }
  return {};
}

Status addWithRules(Workspace& ws, Label l) {
  if (Status v = validateRecord(ws, l, true); !v) return v;
  Status s;
  if (keepsHeaderTotals(l)) {
    // The line and its header's totals in one transaction, so that they
    // agree whatever stops the program after it.
    Transaction t(ws, {l, Label::Declaracion}, 2);
    if (!t.ok()) return cancelled(ws, t);
    s = ws.add(l);
    if (s) s = storeHeadersOf(ws, {lineIn(ws.buffer(l))});
    if (s) s = t.commit();
    if (!s) {
      t.rollback();
      ws.invalidate(fileOf(l));
      ws.invalidate(DiskFile::Declaracion);
    }
  } else {
    s = ws.add(l);
  }
  if (s.code == err::DupKey) {
    Status readError;
    const KeyNo k = ws.duplicateKey(l, false, &readError);
    if (!readError.ok()) {
      // Which key it was could not be read: say so rather than name none.
      warnRecordRetrieval(ws, l, readError);
      return shown(err::NotAdded, s);
    }
    const QString description =
        k.index >= 0 ? QString::fromUtf8(labelDef(l).key(k).description) : QString();
    ws.message(QStringLiteral("Duplicate Key Error"),
               QStringLiteral("Adding this record creates a duplicate entry for the key: %1").arg(description));
    return shown(err::NotAdded, s);
  }
  return s;
}

Status putWithRules(Workspace& ws, Label l, const char* before) {
  if (Status v = validateRecord(ws, l, true); !v) return v;
  Label failed = l;
  Status s = changeWithDependants(ws, l, before, &failed);
  if (s || reported(s) || s.code == err::IsLocked) return s;
  ws.message(QStringLiteral("Record was not updated"),
             QStringLiteral("An error (%1) was experienced when making changes to the %2 file.")
                 .arg(s.text, nameOf(failed)));
  return shown(err::NotUpdated, s);
}

}  // namespace vt
