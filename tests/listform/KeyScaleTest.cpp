/*
 * Checks the mapping of text keys between two end records onto fractions from 0 to 1, and back
 * again. The helpers build company records with a single field filled; a scale is made from two of
 * them, fraction reads a record's position and set writes a value at a wanted position. Values
 * that are set are measured again with fraction, so no exact text is expected.
 */
#include "listform/KeyScale.h"

#include <gtest/gtest.h>
#include <vector>

#include "core/Cp1252.h"

namespace vt {
namespace {

// The name must be a field of the company label, because its index is used as it comes.
const FieldDef& field(const char* name) {
  const LabelDef& d = labelDef(Label::Empresa);
  return d.field(d.fieldIndex(name));
}

std::vector<char> record(const FieldDef& f, const QString& text) {
  const LabelDef& d = labelDef(Label::Empresa);
  std::vector<char> r(d.size);
  clearRecord(d, r.data());
  // The conversion result is dereferenced directly, so test texts must be expressible in CP1252,
  // as "Ñandú" is.
  setFieldText(r.data(), f, *toCp1252(text));
  return r;
}

// Texts in the order of a text key (A-Z without case, trailing blanks
// ignored, accented letters after Z): the position never goes back, and the
// ends are 0 and 1.
TEST(KeyScale, NeverDecreasesAlongAKeysOrder) {
  // Each row must already be in key order, since its first and last texts become the ends. Digits
  // compare as text, hence "1000" before "101".
  const std::vector<std::vector<QString>> orders = {
      {"A", "a b", "AB", "ab1", "Abc", "B", "b9", "Mercado", "mercado central", "Zeta", "Ñandú"},
      {"100", "1000", "101", "2", "250", "9", "99"},
      {"Empresa 00001", "Empresa 00002", "empresa 10000", "Empresa 29999"},
      {"Alfa", "Alfa Ltda", "Alfa ltda.", "Alfalfa"},
  };
  const FieldDef& f = field("NOMBRE");
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front().toStdString() + " .. " + order.back().toStdString());
    const auto lo = record(f, order.front()), hi = record(f, order.back());
    const auto scale = KeyScale::of(f, lo.data(), hi.data());
    ASSERT_TRUE(scale);
    // Starting below 0 lets the first text pass with its fraction of 0.
    double last = -1;
    for (const QString& t : order) {
      const double p = scale->fraction(record(f, t).data());
      EXPECT_GE(p, last) << t.toStdString();
      EXPECT_GE(p, 0) << t.toStdString();
      EXPECT_LE(p, 1) << t.toStdString();
      last = p;
    }
    EXPECT_EQ(scale->fraction(lo.data()), 0);
    EXPECT_EQ(scale->fraction(hi.data()), 1);
  }
}

TEST(KeyScale, EqualEndsHaveNoScale) {
  const FieldDef& f = field("NOMBRE");
  // These differ only in case and trailing blanks, which the key ignores, so the ends coincide and
  // no scale is returned.
  const auto a = record(f, "Alfa"), b = record(f, "ALFA  ");
  EXPECT_FALSE(KeyScale::of(f, a.data(), b.data()));
}

// A value set at a fraction lies about there, in order with the fraction.
TEST(KeyScale, SetLandsNearTheFraction) {
  struct Case {
    const char* lo;
    const char* hi;
  };
  const FieldDef& f = field("BPS");
  // The first two pairs share a beginning, "100" and "Empresa ", so positions there depend on
  // later characters; the third differs from the first letter.
  for (const Case& c : {Case{"10000000", "10089997"}, Case{"Empresa 00000", "Empresa 29999"}, Case{"AAAA", "ZZZZ"}}) {
    SCOPED_TRACE(c.lo);
    const auto lo = record(f, c.lo), hi = record(f, c.hi);
    const auto scale = KeyScale::of(f, lo.data(), hi.data());
    ASSERT_TRUE(scale);
    double last = 0;
    for (double want : {0.1, 0.25, 0.5, 0.75, 0.9}) {
      // A fresh copy for each fraction keeps the low end unchanged.
      auto probe = lo;
      scale->set(probe.data(), want);
      const double got = scale->fraction(probe.data());
      EXPECT_NEAR(got, want, 0.05) << fromCp1252(fieldText(probe.data(), f)).toStdString();
      EXPECT_GT(got, last);
      last = got;
    }
  }
}

}  // namespace
}  // namespace vt
