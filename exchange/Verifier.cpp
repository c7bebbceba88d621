#include "Verifier.h"

#include <cmath>

#include "DeclarationCodec.h"
#include "Picture.h"

namespace vt::exchange {
namespace {

class CountingSink : public LineSink {
 public:
  explicit CountingSink(Verification& v) : m_v(v) {}
  bool line(const LineLayout& layout, const ArchivoTXT& text) override {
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
        m_v.statedTaxable = d.TOTALIMPONIBLE;
        m_v.statedContribution = d.TOTALAPORTACION;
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
      case '4': {
        ++m_v.workers;
        DeclaraTra t;
        decodeLine(layout, text, Label::DeclaraTra, reinterpret_cast<char*>(&t));
        m_v.sumTaxable += t.TOTALIMPONIBLE;
        m_v.sumContribution += t.APORTACION;
        break;
      }
      default: break;
    }
    return true;
  }

 private:
  Verification& m_v;
};

bool sameCents(double a, double b) {
  const Decimal x = roundDecimal(a, 2), y = roundDecimal(b, 2);
  const bool zx = x.integer == "0" && x.fraction == "00";
  const bool zy = y.integer == "0" && y.fraction == "00";
  if (zx && zy) return true;  // -0.00 and 0.00
  return x.negative == y.negative && x.integer == y.integer && x.fraction == y.fraction;
}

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

Verification countFile(const QString& path, Progress* progress) {
  Verification v;
  CountingSink sink(v);
  const ScanResult r = DeclarationReader(path).scan(sink, progress, QStringLiteral("Verificando el archivo"));
  v.lines = r.lines;
  if (r.end == ScanResult::End::Unreadable) {
    v = Verification{};
    v.readable = false;
  }
  v.cancelled = r.end == ScanResult::End::Cancelled;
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
  // Whole parts: the decimals are cut off, not rounded.
  if (std::trunc(v.statedTaxable) != std::trunc(v.sumTaxable)) {
    ++v.errors;
    fail(atencion, QStringLiteral("Los Importes Imponibles declarados difieren del Total"));
    fail(aviso, QStringLiteral("En el Total:%1 - Suma de Trabajadores:%2")
                    .arg(amountText(v.statedTaxable), amountText(v.sumTaxable)));
  }
  if (!sameCents(v.statedContribution, v.sumContribution)) {
    ++v.errors;
    fail(atencion, QStringLiteral("Los Importes de Aportes declarados difieren del Total"));
    fail(aviso, QStringLiteral("En el Total:%1 - Suma de Trabajadores:%2")
                    .arg(amountText(v.statedContribution), amountText(v.sumContribution)));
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
