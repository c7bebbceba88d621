/*
 * Keeps the register of generated files and tells whether a declaration still matches the row
 * written for it. DeclarationDigest hashes a header and then its lines, field by field;
 * declarationDigest() feeds it from DeclarationLines, and changedSince() compares the result with
 * the HUELLA of a row. Rows go in through recordGenerated(), in a transaction of its own. The
 * readers share openForReading(), which takes a missing register as an empty one, and walk it in
 * batches by key: readFrom() forward, lastGenerated() backward.
 */
#include "data/GeneratedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/DataSource.h"
#include "data/DeclarationLines.h"

namespace vt {
namespace {

constexpr Label kRegister = Label::Generados;

// Appends the bytes of v as they lie in memory, so the type the caller casts to decides how many
// of them enter the hash.
template <class T> void addValue(std::string& out, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof b);
  out.append(b, sizeof b);
}

// Every field of a record by its value, in its storage width (a text with
// its length before it, so that no two records give the same bytes),
// handed to the hash at once.
void addRecord(QCryptographicHash& h, const LabelDef& d, const char* record) {
  std::string bytes;
  bytes.reserve(size_t(d.size) + size_t(d.fieldCount()));
  // The set and order of the fields come from the layout: adding, removing or reordering one
  // changes the bytes that are hashed, and digests stored before may no longer match.
  for (const FieldDef& f : *d.fields) {
    switch (f.type) {
      case FieldType::String: {
        const std::string_view t = fieldText(record, f);
        // "AB" then "C" goes in as 2 A B 1 C, and "A" then "BC" as 1 A 2 B C; without the lengths
        // both would be ABC.
        bytes.push_back(char(uint8_t(t.size())));  // a field is at most 255 bytes
        bytes.append(t);
        break;
      }
      case FieldType::Real: {
        double v = fieldReal(record, f);
        if (v == 0) v = 0;  // -0 and 0 are one amount
        addValue(bytes, v);
        break;
      }
      case FieldType::Byte: bytes.push_back(char(uint8_t(fieldInt(record, f)))); break;
      case FieldType::UShort: addValue(bytes, uint16_t(fieldInt(record, f))); break;
      case FieldType::Long: addValue(bytes, int32_t(fieldInt(record, f))); break;
    }
  }
  h.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Opens the register for reading without making it: `present` false when
// the data set has none yet.
Status openForReading(Workspace& ws, bool& present) {
  present = true;
  if (ws.isOpen(kRegister)) return {};
  const Status q = ws.openQuiet(kRegister, true);
  if (q.code == err::NoFile) {
    present = false;
    return {};
  }
  return q;
}

// Views the record in place: the reference is good only while the Row lives, and callers check the
// record's size first.
const Generados& asRow(const Row& r) { return *reinterpret_cast<const Generados*>(r.record.data()); }

bool sameDeclaration(const Generados& g, const Text<14>& bps, const Text<14>& bpssub, int32_t mes) {
  return g.MES == mes && sameKey(g.BPS, bps) && sameKey(g.BPSSUB, bpssub);
}

// Reads forward from the probe on `key` while `keep` holds.
template <class Keep>
Status readFrom(Workspace& ws, KeyNo key, const Generados* probe, Keep keep, std::vector<Generados>& out) {
  bool present = false;
  if (Status s = openForReading(ws, present); !s || !present) return s;
  std::unique_ptr<Cursor> c = ws.cursor(kRegister, key);
  if (!c) return makeStatus(err::NoFile);
  std::vector<Row> rows;
  int batch = 64;
  Status s = probe ? c->seek(reinterpret_cast<const char*>(probe), batch, rows) : c->forward(nullptr, batch, rows);
  for (;;) {
    if (!s) return s;
    if (rows.empty()) return {};
    for (const Row& r : rows) {
      if (r.record.size() < sizeof(Generados)) return makeStatus(err::InvalidFile);
      // The first refused row ends the read, so `keep` must hold for one unbroken run of rows that
      // starts at the probe on this key.
      if (!keep(asRow(r))) return {};
      out.push_back(asRow(r));
    }
    // Copied out before the buffer is emptied, because forward() needs this row as its starting
    // point while it fills the same vector.
    const Row last = rows.back();
    rows.clear();
    batch = std::min(batch * 4, 2048);
    s = c->forward(&last, batch, rows);
  }
}

}  // namespace

DeclarationDigest::DeclarationDigest(const Declaracion& header) {
  addRecord(m_hash, labelDef(Label::Declaracion), reinterpret_cast<const char*>(&header));
}

void DeclarationDigest::add(const DeclaraTra& line) {
  addRecord(m_hash, labelDef(Label::DeclaraTra), reinterpret_cast<const char*>(&line));
}

QString DeclarationDigest::hex() const { return QString::fromLatin1(m_hash.resultView().toByteArray().toHex()); }

Status declarationDigest(Workspace& ws, const Declaracion& header, QString& hex) {
  DeclarationDigest digest(header);
  DeclarationLines lines(ws, header);
  DeclaraTra t;
  for (;;) {
    const Status s = lines.next(t);
    if (s.code == err::NoRecord) break;
    if (!s) return s;
    digest.add(t);
  }
  hex = digest.hex();
  return {};
}

Status recordGenerated(Workspace& ws, const Generados& row) {
  // A register opened for reading only is opened again for the write.
  if (ws.isOpen(kRegister) && ws.isReadOnly(kRegister)) ws.close(kRegister);
  if (Status s = ws.open(kRegister); !s) return s;
  Transaction t(ws, {kRegister}, 2);
  if (!t.ok()) return t.status();
  ws.rec<kRegister>() = row;
  if (Status s = ws.add(kRegister); !s) return s;
  return t.commit();
}

bool hasRegister(const QString& folder) {
  return dataSourceOf(folder).onServer() ||
         QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(labelDef(kRegister).diskName)));
}

Status lastGenerated(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes,
                     std::optional<Generados>& out) {
  out.reset();
  bool present = false;
  if (Status s = openForReading(ws, present); !s || !present) return s;
  std::unique_ptr<Cursor> c = ws.cursor(kRegister, Generados::CLAVEBPSBPSSUBMESFECHA);
  if (!c) return makeStatus(err::NoFile);
  // After every row of the declaration: the latest day and a time after
  // every time.
  Generados probe;
  probe.BPS = bps;
  probe.BPSSUB = bpssub;
  probe.MES = mes;
  probe.FECHA = std::numeric_limits<int32_t>::max();
  probe.HORA = std::string_view("~~~~~~~~");
  std::vector<Row> rows;
  Status s = c->seekBack(reinterpret_cast<const char*>(&probe), 4, rows);
  for (;;) {
    if (!s) return s;
    if (rows.empty()) return {};
    for (const Row& r : rows) {
      if (r.record.size() < sizeof(Generados)) return makeStatus(err::InvalidFile);
      const Generados& g = asRow(r);
      // The first row of another declaration ends the search with `out` empty. Rows with errors
      // are stepped over: with results 2, 2, 1 from the latest back, the third row is returned.
      if (!sameDeclaration(g, bps, bpssub, mes)) return {};
      if (g.RESULTADO == uint8_t(GeneratedOutcome::Generated)) {
        out = g;
        return {};
      }
    }
    const Row last = rows.back();
    rows.clear();
    s = c->backward(&last, 16, rows);
  }
}

Status changedSince(Workspace& ws, const Declaracion& current, const Generados& row, bool& changed) {
  // Stands as the answer until the digest shows otherwise, so a failed read leaves `changed` true
  // beside its status.
  changed = true;
  // Count and totals come first, since a difference there settles the matter without reading the
  // lines. A row with errors skips this step and rests on the digest alone.
  if (row.RESULTADO == uint8_t(GeneratedOutcome::Generated) &&
      (row.CANT != current.CANT || roundCents(row.TOTALIMPONIBLE) != roundCents(current.TOTALIMPONIBLE) ||
       roundCents(row.TOTALAPORTACION) != roundCents(current.TOTALAPORTACION)))
    return {};
  QString hex;
  if (Status s = declarationDigest(ws, current, hex); !s) return s;
  changed = hex != row.HUELLA.toQString().trimmed();
  return {};
}

Status generatedRows(Workspace& ws, int32_t month, const QString& bps, std::vector<Generados>& out) {
  Generados probe;
  const auto company = toCp1252(bps);
  probe.BPS = company ? std::string_view(*company) : std::string_view();
  auto sameCompany = [&](const Generados& g) { return bps.isEmpty() || sameKey(g.BPS, probe.BPS); };
  // Each case takes the key on which the wanted rows stand together: with a month, the month key,
  // narrowed by the company; without one, the company key, read from its very start when no
  // company is given.
  if (month != 0) {
    probe.MES = month;
    return readFrom(
        ws, Generados::CLAVEMESBPSBPSSUB, &probe,
        [&](const Generados& g) { return g.MES == month && sameCompany(g); }, out);
  }
  return readFrom(ws, Generados::CLAVEBPSBPSSUBMESFECHA, bps.isEmpty() ? nullptr : &probe, sameCompany, out);
}

Status generatedWithDigest(Workspace& ws, const QString& hex, std::vector<Generados>& out) {
  // Lowered so that a digest given in capitals makes the same probe. The lambda below refers to
  // this array, which lives until readFrom() has returned.
  const QByteArray wanted = hex.toLower().toLatin1();
  Generados probe;
  probe.SHA256 = std::string_view(wanted.constData(), size_t(wanted.size()));
  return readFrom(
      ws, Generados::CLAVESHA256, &probe,
      [&](const Generados& g) { return sameKeyText(g.SHA256.view(), std::string_view(wanted.constData(), size_t(wanted.size()))); }, out);
}

// Every value but 1 reads as generated with errors, 0 included.
QString generatedOutcomeText(uint8_t resultado) {
  return resultado == uint8_t(GeneratedOutcome::Generated) ? QStringLiteral("Generado")
                                                           : QStringLiteral("Generado con Errores");
}

}  // namespace vt
