#include "exchange/Verifier.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "exchange/DeclarationCodec.h"
#include "core/Picture.h"

namespace vt::exchange {
namespace {

// Valid UTF-8 sequences and bytes that only Windows-1252 can mean, seen in
// one line.
struct Utf8Seen {
  bool multibyte = false;
  bool invalid = false;
};

Utf8Seen utf8In(std::string_view s) {
  Utf8Seen seen;
  for (size_t i = 0; i < s.size();) {
    // Eight plain ASCII bytes at a time, most of every line.
    uint64_t eight;
    while (i + sizeof eight <= s.size()) {
      std::memcpy(&eight, s.data() + i, sizeof eight);
      if (eight & 0x8080808080808080ULL) break;
      i += sizeof eight;
    }
    if (i >= s.size()) break;
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    const int n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    bool ok = n > 0 && i + size_t(n) <= s.size();
    for (int k = 1; ok && k < n; ++k) ok = ((unsigned char)s[i + size_t(k)] & 0xc0) == 0x80;
    if (ok && n >= 3) {
      const unsigned char d = (unsigned char)s[i + 1];
      // No overlong forms, no surrogates, nothing past U+10FFFF.
      if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d > 0x9f) || (c == 0xf0 && d < 0x90) || (c == 0xf4 && d > 0x8f))
        ok = false;
    }
    if (!ok) {
      seen.invalid = true;
      ++i;
      continue;
    }
    seen.multibyte = true;
    i += size_t(n);
  }
  return seen;
}

static_assert(std::string_view(kTipo2Fields[5].field) == "TOTALIMPONIBLE");
static_assert(std::string_view(kTipo2Fields[6].field) == "TOTALAPORTACION");
static_assert(std::string_view(kTipo4Fields[17].field) == "TOTALIMPONIBLE");
static_assert(std::string_view(kTipo4Fields[18].field) == "APORTACION");

class CountingSink : public LineSink {
 public:
  explicit CountingSink(Verification& v) : m_v(v) {}
  bool line(const LineLayout& layout, const ArchivoTXT& text, int64_t number) override {
    const Utf8Seen seen = utf8In(text.TEXTO.view());
    if (seen.invalid) m_v.cp1252Only = true;
    if (seen.multibyte && m_v.firstMultibyteLine == 0) m_v.firstMultibyteLine = number;

    const QString bad = lineProblem(layout, text);
    if (!bad.isEmpty()) {
      refuse(number, bad);
    } else if (layout.type >= '4') {
      // Whether a line stands too early is known only once the Tipo1 and
      // Tipo2 lines are seen: the first that came before them is kept.
      if (m_v.tipo1 == 0 && m_beforeTipo1.line == 0) m_beforeTipo1 = {number, layout.type};
      if (m_v.tipo2 == 0 && m_beforeTipo2.line == 0) m_beforeTipo2 = {number, layout.type};
    } else if (layout.type == '3' && m_v.workers > 0 && m_tipo3Late == 0) {
      m_tipo3Late = number;
    }
    switch (layout.type) {
      case '1':
        if (m_v.tipo1++ == 0) {
          Empresa e;
          decodeLine(layout, text, Label::Empresa, reinterpret_cast<char*>(&e));
          m_v.bps = e.BPS;
          m_v.rut = e.RUT;
        }
        break;
      case '2': {
        ++m_v.tipo2;
        Declaracion d;
        decodeLine(layout, text, Label::Declaracion, reinterpret_cast<char*>(&d));
        m_v.statedCount = d.CANT;
        m_v.statedTaxableCents = cents(text, kTipo2Fields[5]);
        m_v.statedContributionCents = cents(text, kTipo2Fields[6]);
        m_v.month = d.MES;
        break;
      }
      case '3':
        if (m_v.tipo3++ == 0) {
          m_v.linesBeforeTipo3 = m_v.workers > 0;
          Empresa e;
          decodeLine(layout, text, Label::Empresa, reinterpret_cast<char*>(&e));
          m_v.bpssub = e.BPS;
          m_v.rutsub = e.RUT;
        }
        break;
      case '4':
        ++m_v.workers;
        m_v.sumTaxableCents += cents(text, kTipo4Fields[17]);
        m_v.sumContributionCents += cents(text, kTipo4Fields[18]);
        break;
      default: break;
    }
    return true;
  }

  // After the last line: of the lines out of the block's order, the first
  // is named, in its place among the other refusals. A line stands too
  // early only before Tipo1 and Tipo2 lines the file does hold: a block the
  // file lacks altogether is its check's to report, not every line's.
  void finish() {
    Early first;
    for (const Early& e : {m_v.tipo1 > 0 ? m_beforeTipo1 : Early{}, m_v.tipo2 > 0 ? m_beforeTipo2 : Early{}}) {
      if (e.line > 0 && (first.line == 0 || e.line < first.line)) first = e;
    }
    Verification::Problem p;
    if (first.line > 0 && (m_tipo3Late == 0 || first.line < m_tipo3Late))
      p = {first.line, QStringLiteral("la línea Tipo%1 está antes de las líneas Tipo1 y Tipo2").arg(QLatin1Char(first.type))};
    else if (m_tipo3Late > 0)
      p = {m_tipo3Late, QStringLiteral("la línea Tipo3 está después de la primera línea Tipo4")};
    else
      return;
    const auto at = std::upper_bound(m_v.problems.begin(), m_v.problems.end(), p.line,
                                     [](int64_t line, const Verification::Problem& q) { return line < q.line; });
    m_v.problems.insert(at, p);
  }

 private:
  struct Early {
    int64_t line = 0;
    char type = 0;
  };

  void refuse(int64_t number, const QString& text) { m_v.problems.push_back({number, text}); }

  // An amount as written; one that cannot be read has been refused and
  // counts 0.
  static int64_t cents(const ArchivoTXT& text, const LineField& f) {
    const std::string_view v = text.TEXTO.view().substr(size_t(f.pos - 1), f.width);
    return amountCents(v, f.enc == Enc::Grouped15).value_or(0);
  }

  Verification& m_v;
  Early m_beforeTipo1, m_beforeTipo2;  // first Tipo4-6 line before each
  int64_t m_tipo3Late = 0;             // first Tipo3 line after a Tipo4
};

// Refusals shown one by one; the rest are counted in one message.
constexpr size_t kShownProblems = 20;

}  // namespace

QString amountText(double value) {
  const Decimal d = roundDecimal(value, 2);
  std::string s = d.integer;
  std::string f = d.fraction;
  while (!f.empty() && f.back() == '0') f.pop_back();
  if (!f.empty()) s += "." + f;
  const bool zero = d.integer == "0" && f.empty();
  if (d.negative && !zero) s.insert(s.begin(), '-');
  return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString centsText(int64_t cents) {
  const bool negative = cents < 0;
  const uint64_t c = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
  QString s = QString::number(c / 100);
  const uint64_t f = c % 100;
  if (f != 0) s += f % 10 == 0 ? QStringLiteral(".%1").arg(f / 10) : QStringLiteral(".%1").arg(f, 2, 10, QLatin1Char('0'));
  return negative ? u'-' + s : s;
}

namespace {

// The amounts in units once the lines are counted.
void finishCounts(Verification& v) {
  v.statedTaxable = double(v.statedTaxableCents) / 100;
  v.statedContribution = double(v.statedContributionCents) / 100;
  v.sumTaxable = double(v.sumTaxableCents) / 100;
  v.sumContribution = double(v.sumContributionCents) / 100;
}

}  // namespace

Verification countFile(const QString& path, Progress* progress, bool digest) {
  Verification v;
  CountingSink sink(v);
  const ScanResult r = DeclarationReader(path).scan(sink, progress, QStringLiteral("Verificando el archivo"), digest);
  sink.finish();
  v.lines = r.lines;
  v.digest = r.digest;
  if (r.end == ScanResult::End::Unreadable) {
    v = Verification{};
    v.readable = false;
  }
  finishCounts(v);
  v.cancelled = r.end == ScanResult::End::Cancelled;
  return v;
}

struct FileCheck::State {
  Verification v;
  CountingSink sink{v};
  BlockFollower blocks{sink};
  ArchivoTXT rec;
};

FileCheck::FileCheck() : m(std::make_unique<State>()) {}
FileCheck::~FileCheck() = default;

void FileCheck::add(std::string_view line) {
  // As the file gives it back: the line cut to a record's length.
  m->rec.TEXTO.assign(line.substr(0, std::min(line.size(), sizeof m->rec.TEXTO.bytes)));
  m->blocks.take(m->rec);
}

void FileCheck::reset() { m = std::make_unique<State>(); }

Verification FileCheck::result() {
  m->sink.finish();
  Verification v = m->v;
  v.lines = m->blocks.lines();
  finishCounts(v);
  reset();
  return v;
}

int reportChecks(Desk& desk, Verification& v) {
  v.errors = 0;
  const QString error = QStringLiteral("ERROR");
  const QString atencion = QStringLiteral("ATENCION");
  const QString aviso = QStringLiteral("AVISO");
  auto fail = [&](const QString& caption, const QString& text) {
    desk.tell(caption, text, Icon::Exclamation);
  };
  auto check = [&](bool failed, const QString& text) {
    if (!failed) return;
    ++v.errors;
    fail(error, text);
  };
  // What the reader refused comes first: the checks below are made on what
  // it could read.
  if (v.firstMultibyteLine > 0 && !v.cp1252Only) {
    ++v.errors;
    fail(error, QStringLiteral("El archivo no está en Windows-1252|Se ve en la línea %1").arg(v.firstMultibyteLine));
  }
  for (size_t i = 0; i < v.problems.size() && i < kShownProblems; ++i)
    fail(error, QStringLiteral("Línea %1: %2").arg(v.problems[i].line).arg(v.problems[i].text));
  if (v.problems.size() > kShownProblems)
    fail(error, QStringLiteral("Y %1 líneas más que no se pueden leer").arg(v.problems.size() - kShownProblems));
  v.errors += int(v.problems.size());

  check(v.tipo1 == 0, QStringLiteral("No encuentro la Línea Tipo1"));
  check(v.tipo1 > 1, QStringLiteral("Existe más de una Línea Tipo1"));
  check(v.tipo2 == 0, QStringLiteral("No encuentro la Línea Tipo2"));
  check(v.tipo2 > 1, QStringLiteral("Existe más de una Línea Tipo2"));
  check(v.tipo3 > 1, QStringLiteral("Existe más de una Línea Tipo3"));
  check(v.workers == 0, QStringLiteral("No encuentro Líneas Tipo4"));
  if (v.statedCount != v.workers) {
    ++v.errors;
    fail(atencion, QStringLiteral("La cantidad de trabajadores declarados difiere del Total"));
    fail(aviso, QStringLiteral("En el Total:%1 - Cantidad de Trabajadores:%2").arg(v.statedCount).arg(v.workers));
  }
  // The amounts as written, in whole cents, added exactly. Check 8 compares
  // whole parts (the decimals cut off, not rounded), check 9 the cents.
  if (v.statedTaxableCents / 100 != v.sumTaxableCents / 100) {
    ++v.errors;
    fail(atencion, QStringLiteral("Los Importes Imponibles declarados difieren del Total"));
    fail(aviso, QStringLiteral("En el Total:%1 - Suma de Trabajadores:%2")
                    .arg(centsText(v.statedTaxableCents), centsText(v.sumTaxableCents)));
  }
  if (v.statedContributionCents != v.sumContributionCents) {
    ++v.errors;
    fail(atencion, QStringLiteral("Los Importes de Aportes declarados difieren del Total"));
    fail(aviso, QStringLiteral("En el Total:%1 - Suma de Trabajadores:%2")
                    .arg(centsText(v.statedContributionCents), centsText(v.sumContributionCents)));
  }
  return v.errors;
}

Verification verifyFile(Desk& desk, const QString& path, Progress* progress) {
  Verification v = countFile(path, progress);
  if (v.cancelled) return v;
  reportChecks(desk, v);
  return v;
}

}  // namespace vt::exchange
