/*
 * Generates files from random declarations, imports each into a fresh folder and compares the
 * stored records byte by byte with the originals. RandomDeclaration makes the input, asImported
 * works out how the import spreads periods over a worker's lines, and the sorting helpers take the
 * order of the records out of the comparison. For even seeds the imported data is generated once
 * more and must give the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "exchange/DeclarationWriter.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;

namespace {

// Random declarations: several workers, some with several lines, amounts in
// quarters (exact in binary, so the stated totals equal the sums of the
// lines), texts of any Windows-1252 character but line breaks, periods,
// leaving dates and causes on some lines, sometimes under contract.
class RandomDeclaration {
 public:
  // The same seed repeats the same declaration on one standard library, so the seed shown in a
  // failure's trace is enough to run it again. Adding or moving a pick shifts the values drawn
  // after it.
  explicit RandomDeclaration(unsigned seed) : m_rng(seed) {}

  // The length can reach the full width of the field, and a text that is not required may be
  // empty.
  std::string text(size_t width, bool required) {
    std::string s;
    const size_t n = pick(required ? 1 : 0, int(width));
    for (size_t i = 0; i < n; ++i) {
      // Control characters are kept out, 0x7F by the replacement below, because the reader refuses
      // them.
      int c = pick(0x20, 0xFF);
      if (c == 0x7F) c = 'x';
      s.push_back(char(c));
    }
    // A required text of blanks alone would count as missing. s[0] exists here, since a required
    // text has at least one character.
    if (required && trim(s).empty()) s[0] = 'A';
    return s;
  }
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(char('0' + pick(0, 9)));
    return s;
  }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  // The division is by whole numbers: 3999999 gives picks from -39999 to 3999999, that is amounts
  // from -9999.75 to 999999.75, so negatives occur but are rare.
  double quarters(int maxUnits) { return pick(-maxUnits / 100, maxUnits) * 0.25; }
  // Days stop at 28 so that the date exists in every month and the result of makeDate can be
  // dereferenced.
  int32_t someDate() { return *makeDate(pick(1, 28), pick(1, 12), pick(1900, 2100)); }

  // When contracting is not null it receives a company, and the header takes that company's BPS
  // and RUT. The company is not part of the returned declaration, so the caller stores it apart.
  sample::Declaration make(bool samePeriodsPerWorker, Empresa* contracting) {
    sample::Declaration s;
    Empresa& e = s.empresa;
    e.BPS = digits(pick(1, 14));
    e.RUT = digits(12);
    e.NOMBRE = text(40, false);
    e.DIRECCION = text(80, false);
    e.DEPARTAMENTO = text(20, false);
    e.TELEFONO = text(15, false);
    e.PERSONACONTACTO = text(35, false);
    e.EMAIL = text(50, false);
    e.PIN = text(10, false);
    s.head = sample::header(e, *makeMonth(pick(1, 12), pick(2000, 2030)));
    if (contracting) {
      *contracting = sample::company(digits(9).c_str(), digits(12).c_str(), text(40, false).c_str());
      s.head.CONTRATISTA = 1;
      s.head.BPSSUB = contracting->BPS;
      s.head.RUTSUB = contracting->RUT;
    }
    const int workers = pick(1, 8);
    for (int i = 0; i < workers; ++i) {
      Trabajadores w;
      w.PAIS = uint16_t(pick(0, 999));
      w.TIPO = pick(0, 1) ? "DO" : "PA";
      // The index comes first to keep the documents distinct: with at most 8 workers it is one
      // digit from 0 to 7, so no two begin alike.
      w.DOCUMENTO = std::to_string(i) + digits(pick(1, 14));
      w.APELLIDO1 = text(30, true);
      w.APELLIDO2 = text(30, false);
      w.NOMBRE1 = text(30, true);
      w.NOMBRE2 = text(30, false);
      w.FECHANAC = someDate();
      w.SEXO = uint16_t(pick(1, 2));
      w.NACIONALIDAD = uint16_t(pick(1, 99));
      w.DOMICILIO = text(80, true);
      w.DEPARTAMENTO = text(15, true);
      w.TELEFONO = text(30, true);
      s.workers.push_back(w);
      // One link in four, on average, gets no date.
      s.links.push_back(sample::link(e, w, pick(0, 3) ? someDate() : 0));
      DeclaraTra periods;
      const int lines = pick(1, 3);
      for (int j = 0; j < lines; ++j) {
        DeclaraTra t = sample::line(s.head, w, quarters(3999999), quarters(399999));
        t.TIPOAPORTA = uint16_t(pick(0, 99));
        t.CONCEPTO = uint16_t(pick(0, 99));
        t.CODCAT = uint16_t(pick(0, 99));
        t.TIPOREMUNERACION = uint16_t(pick(0, 99));
        t.JORNALES = pick(-99, 999);
        t.OTROSHABERES = quarters(3999999);
        t.TOTALTICKETS = quarters(3999999);
        t.TOTALIMPONIBLE = quarters(3999999);
        t.DECLARA = uint16_t(pick(0, 99));
        t.TIPOAPORTACION = uint16_t(pick(0, 99));
        // With samePeriodsPerWorker the first line's periods serve all lines of the worker;
        // otherwise each line draws its own. About half of the draws leave every period unset.
        if (j == 0 || !samePeriodsPerWorker) {
          periods = DeclaraTra{};
          if (pick(0, 1)) {
            for (int32_t* d : {&periods.DESDEDISSE, &periods.HASTADISSE, &periods.DESDEBSE, &periods.HASTABSE,
                               &periods.DESDESEGURO, &periods.HASTASEGURO, &periods.DESDESUSPENSION,
                               &periods.HASTASUSPENSION, &periods.FECHABAJA})
              *d = pick(0, 2) ? 0 : someDate();
            periods.CODBAJA = uint16_t(pick(0, 1) ? 0 : pick(1, 99));
          }
        }
        t.DESDEDISSE = periods.DESDEDISSE;
        t.HASTADISSE = periods.HASTADISSE;
        t.DESDEBSE = periods.DESDEBSE;
        t.HASTABSE = periods.HASTABSE;
        t.DESDESEGURO = periods.DESDESEGURO;
        t.HASTASEGURO = periods.HASTASEGURO;
        t.DESDESUSPENSION = periods.DESDESUSPENSION;
        t.HASTASUSPENSION = periods.HASTASUSPENSION;
        t.FECHABAJA = periods.FECHABAJA;
        t.CODBAJA = periods.CODBAJA;
        s.lines.push_back(t);
      }
    }
    // The lines of each worker follow one another in the file's order.
    std::stable_sort(s.lines.begin(), s.lines.end(), [](const DeclaraTra& a, const DeclaraTra& b) {
      // Lines of one worker compare equal, so the stable sort keeps the order they were made in.
      // The result of asImported depends on that order.
      return std::tie(a.PAIS, a.TIPO.bytes, a.DOCUMENTO.bytes) < std::tie(b.PAIS, b.TIPO.bytes, b.DOCUMENTO.bytes);
    });
    // Comes after the last change to the lines, so that the header agrees with them.
    sample::recount(s);
    return s;
  }

 private:
  std::mt19937 m_rng;
};

// Takes the whole memory of the record, unused bytes of its fields included, so two records match
// only if every byte does.
template <class R>
std::string bytes(const R& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Sorting hides the order of the records but keeps duplicates, so a record stored twice is still
// noticed.
template <class R>
std::vector<std::string> sortedBytes(const std::vector<R>& v) {
  std::vector<std::string> out;
  for (const R& r : v) out.push_back(bytes(r));
  return sorted(out);
}

// The lines as the import stores them: each Tipo5 line sets the periods
// and cause of every line of its worker stored so far.
std::vector<DeclaraTra> asImported(const std::vector<DeclaraTra>& lines) {
  std::vector<DeclaraTra> out;
  // For three lines of one worker with no periods, periods X and no periods, the first two end
  // with X and the third stays unset. If a fourth carried Y, all four would end with Y.
  for (const DeclaraTra& t : lines) {
    out.push_back(t);
    if (!DeclarationWriter::hasPeriods(t)) continue;
    for (DeclaraTra& o : out) {
      if (o.PAIS != t.PAIS || !(o.TIPO == t.TIPO) || !(o.DOCUMENTO == t.DOCUMENTO)) continue;
      o.DESDEDISSE = t.DESDEDISSE;
      o.HASTADISSE = t.HASTADISSE;
      o.DESDEBSE = t.DESDEBSE;
      o.HASTABSE = t.HASTABSE;
      o.DESDESEGURO = t.DESDESEGURO;
      o.HASTASEGURO = t.HASTASEGURO;
      o.DESDESUSPENSION = t.DESDESUSPENSION;
      o.HASTASUSPENSION = t.HASTASUSPENSION;
      o.FECHABAJA = t.FECHABAJA;
      o.CODBAJA = t.CODBAJA;
    }
  }
  return out;
}

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// These suites run on both engines.
VT_ON_BOTH_ENGINES(RoundTrip);

TEST_P(RoundTrip, importGivesBackEveryFieldTheFileCarries) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    RandomDeclaration gen(seed);
    // Even seeds share periods within a worker and multiples of 3 are under contract, so the 24
    // seeds cover all four combinations: 8 with neither, 8 with shared periods only, 4 with a
    // contract only and 4 with both.
    const bool same = seed % 2 == 0;
    Empresa contracting;
    const bool contract = seed % 3 == 0;
    const sample::Declaration s = gen.make(same, contract ? &contracting : nullptr);

    test::TestFolder from(GetParam());
    auto a = from.workspace();
    if (contract) {
      ASSERT_TRUE(sample::store(*a, Label::Empresa, contracting));
    }
    sample::Declaration stored = s;
    // The lines carry the header's BPSSUB too. This copy is both what gets stored and what the
    // import is expected to give back.
    for (DeclaraTra& t : stored.lines) t.BPSSUB = s.head.BPSSUB;
    ASSERT_TRUE(sample::storeDeclaration(*a, stored));
    ASSERT_TRUE(sample::load(*a, s.head));
    from.desk.answer(Yes);
    const GenerateResult g = generateDeclaration(*a, false);
    ASSERT_EQ(GenerateResult::Outcome::Generated, g.outcome) << from.desk.lines().join("\n").toStdString();

    test::TestFolder to(GetParam());
    auto b = to.workspace();
    const ImportResult r = importFile(*b, g.path);
    ASSERT_TRUE(r.ok()) << to.desk.lines().join("\n").toStdString();

    std::vector<Empresa> companies{s.empresa};
    if (contract) {
      // EMAIL and PIN of the contracting company do not travel in the file, so they are expected
      // blank after the import.
      Empresa c = contracting;
      c.EMAIL = "";
      c.PIN = "";
      companies.push_back(c);
    }
    EXPECT_EQ(sortedBytes(companies), sorted(sample::records(*b, Label::Empresa)));
    EXPECT_EQ(sortedBytes(s.workers), sorted(sample::records(*b, Label::Trabajadores)));
    EXPECT_EQ(sortedBytes(s.links), sorted(sample::records(*b, Label::TrabEmpre)));
    EXPECT_EQ(sortedBytes(std::vector<Declaracion>{s.head}), sorted(sample::records(*b, Label::Declaracion)));
    EXPECT_EQ(sortedBytes(asImported(stored.lines)), sorted(sample::records(*b, Label::DeclaraTra)));

    // With periods that differ between lines the import changes the lines, as asImported shows, so
    // a second file need not equal the first.
    if (!same) continue;
    // Generated again from what was imported: the same bytes.
    const QByteArray first = contents(g.path);
    // The first file is already in memory; removing it makes sure the comparison below cannot read
    // it again.
    ASSERT_TRUE(QFile::remove(g.path));
    ASSERT_TRUE(sample::load(*b, s.head));
    to.desk.answer(Yes);
    const GenerateResult again = generateDeclaration(*b, false);
    ASSERT_EQ(GenerateResult::Outcome::Generated, again.outcome);
    EXPECT_EQ(first, contents(again.path));
  }
}
