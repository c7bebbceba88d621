#include "Importer.h"

#include "DeclarationCodec.h"
#include "DeclarationReader.h"
#include "Picture.h"

namespace vt::exchange {
namespace {

// Second pass: stores what each line carries.
class StoringSink : public LineSink {
 public:
  StoringSink(Workspace& ws, const Verification& v) : m_ws(ws), m_v(v) {}
  Status status;  // the first engine error, which stops the scan

  bool line(const LineLayout& layout, const ArchivoTXT& text) override {
    switch (layout.type) {
      case '1': return tipo1(layout, text);
      case '2': return tipo2(layout, text);
      case '3': return tipo3(layout, text);
      case '4': return tipo4(layout, text);
      case '5': return tipo5(layout, text);
      case '6': return tipo6(layout, text);
      default: return true;
    }
  }

 private:
  char* buf(Label l) { return m_ws.buffer(l); }

  // An add that meets a stored unique key is skipped; any other error stops.
  bool add(Label l) {
    const Status s = m_ws.add(l);
    if (s || s.code == err::DupKey) return true;
    status = s;
    return false;
  }
  bool put(Label l) {
    status = m_ws.put(l);
    return status.ok();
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
    m_ws.clear(Label::Trabajadores);
    decodeLine(layout, text, Label::Trabajadores, buf(Label::Trabajadores));
    if (!add(Label::Trabajadores)) return false;
    m_ws.clear(Label::DeclaraTra);
    decodeLine(layout, text, Label::DeclaraTra, buf(Label::DeclaraTra));
    DeclaraTra& t = m_ws.rec<Label::DeclaraTra>();
    t.BPS = m_bps;
    t.BPSSUB = m_bpssub;
    t.MES = m_month;
    return add(Label::DeclaraTra);
  }

  // Every line of the worker stored so far takes the periods and the cause.
  bool tipo5(const LineLayout& layout, const ArchivoTXT& text) {
    m_ws.clear(Label::DeclaraTra);
    DeclaraTra& t = m_ws.rec<Label::DeclaraTra>();
    decodeLine(layout, text, Label::DeclaraTra, buf(Label::DeclaraTra));
    t.BPS = m_bps;
    t.BPSSUB = m_bpssub;
    t.MES = m_month;
    const DeclaraTra key = t;
    if (status = m_ws.set(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC); !status) return false;
    for (;;) {
      const Status s = m_ws.next(Label::DeclaraTra);
      if (s.code == err::NoRecord) return true;
      if (!s) {
        status = s;
        return false;
      }
      if (!sameKey(t.BPS, key.BPS) || !sameKey(t.BPSSUB, key.BPSSUB) || t.MES != key.MES ||
          t.PAIS != key.PAIS || !sameKey(t.TIPO, key.TIPO) || !sameKey(t.DOCUMENTO, key.DOCUMENTO))
        return true;
      decodeLine(layout, text, Label::DeclaraTra, buf(Label::DeclaraTra), false);
      if (!put(Label::DeclaraTra)) return false;
    }
  }

  bool tipo6(const LineLayout& layout, const ArchivoTXT& text) {
    m_ws.clear(Label::Trabajadores);
    decodeLine(layout, text, Label::Trabajadores, buf(Label::Trabajadores));
    const Trabajadores address = m_ws.rec<Label::Trabajadores>();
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
    if (!put(Label::Trabajadores)) return false;
    m_ws.clear(Label::TrabEmpre);
    decodeLine(layout, text, Label::TrabEmpre, buf(Label::TrabEmpre));
    TrabEmpre& link = m_ws.rec<Label::TrabEmpre>();
    link.BPS = m_bps;
    link.RUT = m_rut;
    return add(Label::TrabEmpre);
  }

  Workspace& m_ws;
  const Verification& m_v;
  Text<14> m_bps, m_rut, m_bpssub;
  int32_t m_month = 0;
  Declaracion m_header;
};

QString monthText(int32_t month) { return Picture::of("@d14").formatDate(month); }

}  // namespace

ImportResult importFile(Workspace& ws, const QString& path, Progress* progress) {
  ImportResult r;
  r.verification = countFile(path, progress);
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
                 1, true);
  if (!tx.ok()) {
    r.status = tx.status();
    ws.message(QStringLiteral("Transaction cancelled"),
               QStringLiteral("Error: (%1) attempting to frame the transaction on %2.")
                   .arg(tx.status().text, QString::fromLatin1(labelDef(tx.failedLabel()).name)));
    r.outcome = ImportResult::Outcome::Cancelled;
    return r;
  }

  // A declaration is stored once: its lines must not join a stored one.
  ws.clear(Label::Declaracion);
  Declaracion& d = ws.rec<Label::Declaracion>();
  d.BPS = v.bps;
  d.BPSSUB = v.bpssub;
  d.MES = v.month;
  if (ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES)) {
    ws.message(QStringLiteral("ATENCION"),
               QStringLiteral("Ya existe la declaración de la empresa %1 para el mes %2|No se importa el archivo")
                   .arg(v.bps.toQString(), monthText(v.month)));
    r.outcome = ImportResult::Outcome::AlreadyStored;
    return r;
  }

  StoringSink sink(ws, v);
  const ScanResult scan = DeclarationReader(path).scan(sink, progress, QStringLiteral("Importando el archivo"));
  if (scan.end == ScanResult::End::Cancelled) {
    r.outcome = ImportResult::Outcome::Cancelled;
    return r;
  }
  r.status = scan.end == ScanResult::End::Unreadable ? scan.status : sink.status;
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
