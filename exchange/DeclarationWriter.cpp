#include "exchange/DeclarationWriter.h"

#include "exchange/DeclarationCodec.h"
#include "core/Dates.h"
#include "data/LineFields.h"
#include "data/GeneratedFiles.h"
#include "data/LinesAndWorkers.h"
#include "data/WorkerGaps.h"

namespace vt::exchange {
namespace {

const char* asBytes(const void* p) { return static_cast<const char*>(p); }

QString fieldName(const LineLayout& layout, const char* field) {
  for (const LineField& f : layout.fields) {
    if (std::string_view(f.field) == field)
      return QString::fromLatin1(labelDef(labelOf(f.src)).prefix) + u':' + QString::fromLatin1(field);
  }
  return QString::fromLatin1(field);
}

// The month as the file's name holds it: MMYYYY.
QString fileMonth(int32_t month) {
  const Ymd m = splitDate(month);
  return QStringLiteral("%1%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(m.year, 4, 10, QLatin1Char('0'));
}

}  // namespace

Status FileOutput::add(std::string_view line) {
  if (m_file) {
    if (Status s = m_file->add(line); !s) return s;
  }
  m_hash.add(line);
  m_hash.add("\r\n");
  m_size += int64_t(line.size()) + 2;
  ++m_lines;
  return {};
}

Status FileOutput::empty() {
  m_hash.reset();
  m_size = 0;
  m_lines = 0;
  return m_file ? m_file->empty() : Status{};
}

QString FileOutput::sha256() const { return m_hash.hex(); }

QString declarationFileName(const Declaracion& d) {
  const std::string_view bps = d.BPS.trimmed();
  if (bps.find("..") != std::string_view::npos) return {};
  for (unsigned char c : bps) {
    if (c < 0x20 || c == 0x7f || std::string_view("/\\<>:\"|?*").find(char(c)) != std::string_view::npos)
      return {};
  }
  return fromCp1252(bps) + u'-' + fileMonth(d.MES) + QString::fromLatin1(kExtension);
}

bool DeclarationWriter::hasPeriods(const DeclaraTra& t) {
  // The sum wraps as a 32-bit integer would.
  uint32_t sum = 0;
  for (int32_t v : {t.DESDEDISSE, t.HASTADISSE, t.DESDEBSE, t.HASTABSE, t.DESDESEGURO, t.HASTASEGURO,
                    t.DESDESUSPENSION, t.HASTASUSPENSION, t.FECHABAJA})
    sum += uint32_t(v);
  sum += t.CODBAJA;
  return int32_t(sum) > 1;
}

Status DeclarationWriter::company(const Text<14>& bps, const Text<14>& rut, Empresa& shown) {
  m_ws.clear(Label::Empresa);
  Empresa& e = m_ws.rec<Label::Empresa>();
  e.BPS = bps.view();
  e.RUT = rut.view();
  const Status s = m_ws.fetch(Label::Empresa, Empresa::CLAVEBPSRUT);
  if (!s && s.code != err::NotFound) return s;
  if (!s) m_ws.clear(Label::Empresa);
  shown = e;
  shown.BPS = bps.view();
  shown.RUT = rut.view();
  return {};
}

DeclarationWriter::Outcome DeclarationWriter::write(FileOutput& file, const Declaracion& d) {
  Outcome out;
  std::string line;
  const char* bad = nullptr;
  auto stop = [&](const QString& problem) {
    out.problem = problem;
    out.io = file.empty();
    return out;
  };
  auto headerProblem = [&](const LineLayout& layout) {
    return QStringLiteral("El valor de %1 no cabe en el archivo, en la declaración %2-%3")
        .arg(fieldName(layout, bad), d.BPS.toQString(), fileMonth(d.MES));
  };
  auto add = [&](std::string_view l) {
    if (out.io) out.io = file.add(l);
    return out.io.ok();
  };

  auto unread = [&](Label l, const Status& s) {
    out.read = s;
    out.unread = l;
    return out;
  };
  const ReadTransaction reading(m_ws, {Label::Empresa, Label::DeclaraTra, Label::Trabajadores, Label::TrabEmpre});
  if (!reading.ok()) return unread(reading.failedLabel(), reading.status());

  if (!add(kStartMarker)) return out;
  LineSources src;
  src.declaration = asBytes(&d);
  Empresa declaring;
  if (Status s = company(d.BPS, d.RUT, declaring); !s) return unread(Label::Empresa, s);
  src.company = asBytes(&declaring);
  if (!encodeLine(kTipo1, src, line, &bad)) return stop(headerProblem(kTipo1));
  if (!add(line)) return out;
  if (!encodeLine(kTipo2, src, line, &bad)) return stop(headerProblem(kTipo2));
  if (!add(line)) return out;
  if (d.CONTRATISTA == 1) {
    Empresa contracting;
    if (Status s = company(d.BPSSUB, d.RUTSUB, contracting); !s) return unread(Label::Empresa, s);
    src.company = asBytes(&contracting);
    if (!encodeLine(kTipo3, src, line, &bad)) return stop(headerProblem(kTipo3));
    if (!add(line)) return out;
  }

  // The lines of the declaration in key order, each with its worker and
  // link, read a batch at a time.
  LinesAndWorkers lines(m_ws, d);
  DeclarationDigest digest(d);
  LineAndWorker row;
  const DeclaraTra& t = row.line;
  const Trabajadores& w = row.worker;
  const TrabEmpre& link = row.link;
  std::string tipo4, tipo5, tipo6;
  QString valueProblem;  // the first value that does not fit
  for (;;) {
    const Status s = lines.next(row);
    if (s.code == err::NoRecord) break;
    if (!s) return unread(lines.failedLabel(), s);
    digest.add(t);

    // Every worker that lacks data is named, each once; from the first on
    // nothing more is written, since the file is to be left empty.
    const WorkerGaps gaps = workerGaps(row.hasWorker ? &w : nullptr, row.hasLink);
    if (gaps.missing()) {
      if (out.missing.empty() || !sameWorkerKey(out.missing.back(), t))
        out.missing.push_back(MissingWorker{t.PAIS, t.TIPO, t.DOCUMENTO, gaps});
      continue;
    }
    if (!out.missing.empty() || !valueProblem.isEmpty()) continue;

    src.worker = asBytes(&w);
    src.line = asBytes(&t);
    src.link = asBytes(&link);
    const bool periods = hasPeriods(t);
    const LineLayout* failed = nullptr;
    if (!encodeLine(kTipo4, src, tipo4, &bad)) failed = &kTipo4;
    else if (periods && !encodeLine(kTipo5, src, tipo5, &bad)) failed = &kTipo5;
    else if (!encodeLine(kTipo6, src, tipo6, &bad)) failed = &kTipo6;
    if (failed) {
      valueProblem = QStringLiteral("El valor de %1 no cabe en el archivo, en el trabajador con documento Nro: %2")
                         .arg(fieldName(*failed, bad), t.DOCUMENTO.toQString());
      continue;
    }
    if (!add(tipo4) || (periods && !add(tipo5)) || !add(tipo6)) return out;
  }
  out.declarationDigest = digest.hex();
  if (!valueProblem.isEmpty() || !out.missing.empty()) {
    QStringList problems;
    if (!valueProblem.isEmpty()) problems << valueProblem;
    if (!out.missing.empty()) problems << missingWorkersMessage(out.missing);
    return stop(problems.join(u'|'));
  }
  if (!add(kEndMarker)) return out;
  out.complete = true;
  return out;
}

}  // namespace vt::exchange
