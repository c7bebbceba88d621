#pragma once

#include <QString>
#include <optional>

#include "data/Layouts.h"

namespace vt {

// A key component's values as numbers in the key's order, for the position
// of a record between two others and back. Text is read as the key compares
// it (letters A-Z without case, trailing blanks ignored): after the prefix
// the two ends share, as a number of digits when both ends go on in digits,
// else character by character in a small alphabet that keeps the order of
// the characters. A character outside the alphabet counts as the lowest or
// the highest of it from there on, so that the value never decreases along
// the order.
class KeyScale {
 public:
  // The scale of field `f` between the records `lo` and `hi`; nothing when
  // the field has the same value in both.
  static std::optional<KeyScale> of(const FieldDef& f, const char* lo, const char* hi);

  // Where `rec` lies: 0 at `lo`, 1 at `hi`, outside them beyond.
  double fraction(const char* rec) const;
  // Sets the field in `rec` to about `fraction` of the way.
  void set(char* rec, double fraction) const;

 private:
  double textValue(const QString& folded) const;

  const FieldDef* m_field = nullptr;
  QString m_prefix;
  bool m_digits = false;
  int m_places = 0;
  double m_lo = 0, m_hi = 0;
};

// Sets field `f` of `rec` to its highest value: after every stored value in
// the key's order.
void setHighest(char* rec, const FieldDef& f);

}  // namespace vt
