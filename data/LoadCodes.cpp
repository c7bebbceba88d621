#include "data/LoadCodes.h"

#include <map>
#include <set>

#include "core/Cp1252.h"
#include "data/Backup.h"
#include "data/RecordStore.h"
#include "data/Relations.h"
#include "data/Workspace.h"

namespace vt {
namespace {

constexpr int kCodeField = 0;
constexpr int kNameField = 1;
constexpr KeyNo kByCode{0};

// The fields that count: trailing empty ones dropped.
QStringList significant(QStringList fields) {
  while (!fields.isEmpty() && fields.back().trimmed().isEmpty()) fields.pop_back();
  return fields;
}

QString at(int line, const QString& text) { return QStringLiteral("Linea %1: %2").arg(line).arg(text); }

// The problem of a name, or an empty text when it can be stored.
QString nameProblem(const QString& name, const FieldDef& f, std::string& cp1252) {
  if (name.isEmpty()) return QStringLiteral("falta el nombre");
  for (QChar c : name)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
      return QStringLiteral("el nombre tiene un salto de linea u otro caracter de control");
  const auto enc = toCp1252(name);
  if (!enc) {
    for (QChar c : name)
      if (!toCp1252(QString(c)))
        return QStringLiteral("el nombre tiene un caracter que no se puede guardar: \"%1\"").arg(c);
    return QStringLiteral("el nombre tiene caracteres que no se pueden guardar");
  }
  if (enc->size() > f.width)
    return QStringLiteral("el nombre tiene %1 caracteres y caben %2").arg(enc->size()).arg(f.width);
  cp1252 = *enc;
  return QString();
}

// A code given in the file: digits only, 1 to 65535.
QString codeProblem(const QString& text, uint16_t& code) {
  if (text.isEmpty()) return QStringLiteral("falta el codigo");
  for (QChar c : text)
    if (c.unicode() < 0x20) return QStringLiteral("el codigo no es un numero entero: tiene un salto de linea");
  for (QChar c : text)
    if (c < u'0' || c > u'9') return QStringLiteral("el codigo \"%1\" no es un numero entero").arg(text);
  bool ok = false;
  const qulonglong v = text.toULongLong(&ok);
  if (!ok || v < 1 || v > 65535) return QStringLiteral("el codigo %1 no esta entre 1 y 65535").arg(text);
  code = uint16_t(v);
  return QString();
}

// The restrict relations headed by the code file: who may use a code.
std::vector<const Relation*> usersOf(Label l) {
  std::vector<const Relation*> out;
  for (const Relation& r : relations())
    if (r.parent == l && r.onDelete == RelAction::Restrict) out.push_back(&r);
  return out;
}

}  // namespace

bool isCodeLabel(Label l) { return l == Label::Paises || l == Label::Categorias || l == Label::CausalBaja; }

std::vector<CodeProblem> checkCodes(Label l, const CsvTable& table, std::vector<CodeRow>& rows) {
  const LabelDef& d = labelDef(l);
  std::vector<CodeProblem> problems;
  rows.clear();
  const QStringList header = significant(table.header);
  if (header.size() != 2 || header[0].trimmed().compare(QLatin1String("code"), Qt::CaseInsensitive) != 0 ||
      header[1].trimmed().compare(QLatin1String("name"), Qt::CaseInsensitive) != 0)
    problems.push_back({1, at(1, QStringLiteral("la primera linea debe ser code%1name").arg(table.separator))});
  std::map<uint16_t, int> seen;  // code, line
  for (const CsvRow& r : table.rows) {
    QStringList f = significant(r.fields);
    // A row of empty cells is a blank row of the spreadsheet.
    if (f.isEmpty()) continue;
    while (f.size() < 2) f.push_back(QString());
    if (f.size() != 2) {
      problems.push_back(
          {r.line, at(r.line, QStringLiteral("se esperan 2 campos (codigo y nombre) y hay %1").arg(f.size()))});
      continue;
    }
    CodeRow row{r.line, 0, {}};
    QString p = codeProblem(f[0].trimmed(), row.code);
    if (p.isEmpty()) p = nameProblem(f[1].trimmed(), d.field(kNameField), row.name);
    if (p.isEmpty()) {
      const auto [it, fresh] = seen.emplace(row.code, r.line);
      if (!fresh) p = QStringLiteral("el codigo %1 ya esta en la linea %2").arg(row.code).arg(it->second);
    }
    if (!p.isEmpty()) {
      problems.push_back({r.line, at(r.line, p)});
      continue;
    }
    rows.push_back(std::move(row));
  }
  return problems;
}

LoadCodesResult loadCodes(Workspace& ws, Label l, const QString& path, bool replace) {
  LoadCodesResult out;
  if (!isCodeLabel(l)) {
    out.status =
        failureSaying(err::InvalidFile, QStringLiteral("%1 no es un archivo de codigos").arg(labelDef(l).name));
    return out;
  }
  CsvTable table;
  out.status = readCsv(path, table);
  if (!out.status) return out;
  std::vector<CodeRow> rows;
  out.problems = checkCodes(l, table, rows);
  if (!out.problems.empty()) return out;
  // What a replacement empties is kept first, in an automatic backup;
  // without it nothing is replaced.
  if (replace) {
    if (Status b = autoBackup(ws, BackupKind::BeforeReplace); !b) {
      out.status = b;
      return out;
    }
  }

  const LabelDef& d = labelDef(l);
  const FieldDef& codeField = d.field(kCodeField);
  const FieldDef& nameField = d.field(kNameField);
  const auto users = usersOf(l);
  std::vector<Label> labels{l};
  if (replace)
    for (const Relation* r : users) labels.push_back(r->child);
  Transaction t(ws, labels, 1, true);
  if (!t.ok()) {
    out.status = failureSaying(t.status().code, QStringLiteral("No se pudo iniciar la transaccion sobre %1: %2")
                                                    .arg(labelDef(t.failedLabel()).name, t.status().text));
    return out;
  }
  RecordStore& store = ws.store();
  auto storeError = [&](const Status& s) {
    out.status = failureSaying(s.code, QStringLiteral("No se pudo guardar en %1: %2").arg(d.name, s.fileText));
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
        ++out.removed;
        const auto code = uint16_t(fieldInt(r.record.data(), codeField));
        if (incoming.count(code)) continue;
        for (const Relation* rel : users) {
          const LabelDef& child = labelDef(rel->child);
          std::vector<char> probe(child.size);
          clearRecord(child, probe.data());
          setFieldInt(probe.data(), child.field(rel->links.front().second), code);
          Row found;
          const Status s = store.find(child.file, rel->childKey, 1, probe.data(), found);
          if (s) {
            out.problems.push_back(
                {0, QStringLiteral("El codigo %1 esta en uso en %2 y no esta en el archivo").arg(code).arg(child.name)});
            break;
          }
          if (s.code != err::NotFound) return storeError(s);
        }
      }
      last = batch.back();
      from = &last;
    }
    if (!out.problems.empty()) {
      out.removed = 0;
      return out;
    }
    if (Status s = store.removeAll(d.file); !s) return storeError(s);
    ws.invalidate(d.file);
  }

  for (const CodeRow& r : rows) {
    ws.clear(l);
    char* rec = ws.buffer(l);
    setFieldInt(rec, codeField, r.code);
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
