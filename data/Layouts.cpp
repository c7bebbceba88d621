/*
 * Turns the record declarations of Records.def into the run-time tables that generic code uses to
 * reach records by label, field and key. The list is included repeatedly, each time with other
 * macro definitions, giving field tables, key tables, disk names and labels in turn. labelDef and
 * fileDef index those tables by enum value, which works because the enums come from the same list
 * in the same order. The functions at the end read and write one field of a raw record through its
 * FieldDef.
 */
#include "data/Layouts.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace vt {
namespace {

template <class T> struct IsText : std::false_type {};
template <std::size_t N> struct IsText<Text<N>> : std::true_type {};

// The storage type of a member; a member of any other type fails the build.
template <class T> constexpr FieldType typeOf() {
  static_assert(IsText<T>::value || std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> ||
                    std::is_same_v<T, int32_t> || std::is_same_v<T, double>,
                "a record field is Text<N>, uint8_t, uint16_t, int32_t or double");
  // The assertion above has ruled out other types, so the last branch can only be Text<N>.
  if constexpr (std::is_same_v<T, uint8_t>) return FieldType::Byte;
  else if constexpr (std::is_same_v<T, uint16_t>) return FieldType::UShort;
  else if constexpr (std::is_same_v<T, int32_t>) return FieldType::Long;
  else if constexpr (std::is_same_v<T, double>) return FieldType::Real;
  else return FieldType::String;
}

// Whether fields follow one another from offset 0 without gaps and end
// exactly at the end of a record of `size` bytes.
template <std::size_t N> constexpr bool tiles(const FieldDef (&fields)[N], std::size_t size) {
  // Widths 14 and 4 must stand at offsets 0 and 14 in a record of 18 bytes. A field declared out
  // of order, or a gap, fails the build.
  std::size_t at = 0;
  for (const FieldDef& f : fields) {
    if (f.offset != at) return false;
    at += f.width;
  }
  return at == size;
}

// The field table of each record, from its declaration.
template <class R> struct FieldsOf;
// VT_RECORD opens the struct and its list, each VT_FIELD adds an entry, and VT_END closes both and
// checks the tiling. The alias R lets VT_FIELD take offsets without being told the record.
#define VT_RECORD(name, prefix, disk) \
  template <> struct FieldsOf<name> { \
    using R = name;                   \
    static constexpr FieldDef list[] = {
#define VT_FIELD(name, type, kind) \
  FieldDef{#name, typeOf<type>(), FieldKind::kind, uint16_t(offsetof(R, name)), uint16_t(sizeof(type))},
#define VT_END(name)                                                                      \
  };                                                                                      \
  };                                                                                      \
  static_assert(tiles(FieldsOf<name>::list, sizeof(name)), "the fields of " #name " do not tile its record");
#include "data/Records.def"

// The keys of each record as declared: components by name.
struct KeySpec {
  const char* name;
  KeyKind kind;
  const char* description;
  const char* components;  // "BPS, RUT"
};
template <class R> struct KeysOf;
#define VT_RECORD(name, prefix, disk) \
  template <> struct KeysOf<name> {   \
    static constexpr KeySpec list[] = {
// The component names are kept as one string, commas included, because the preprocessor cannot
// turn them into indices; keysOf does that.
#define VT_KEY(name, kind, description, ...) KeySpec{#name, KeyKind::kind, description, #__VA_ARGS__},
#define VT_END(name) \
  };                 \
  };
#include "data/Records.def"

// Built on first call, so the initialiser of kLabels can take its address. The vector is never
// changed afterwards, and every label of the record shares it.
template <class R> const std::vector<FieldDef>& fieldsOf() {
  static const std::vector<FieldDef> fields(std::begin(FieldsOf<R>::list), std::end(FieldsOf<R>::list));
  return fields;
}

int indexIn(const std::vector<FieldDef>& fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return int(i);
  }
  // Reached while kLabels is being initialised, so a wrong name stops the program at start-up.
  std::abort();  // a key names a field its record does not have
}

template <class R> const std::vector<KeyDef>& keysOf() {
  static const std::vector<KeyDef> keys = [] {
    std::vector<KeyDef> out;
    for (const KeySpec& s : KeysOf<R>::list) {
      KeyDef k{s.name, s.kind, {}, s.description};
      std::string_view rest(s.components);
      // "BPS, RUT" gives "BPS" first and leaves " RUT", which is trimmed to "RUT" and ends the
      // loop. The order of the names becomes the order of the components.
      while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        k.components.push_back(indexIn(fieldsOf<R>(), part));
        // The npos test is needed: npos + 1 wraps to 0, and the last name would be taken again
        // without end.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
      out.push_back(std::move(k));
    }
    return out;
  }();
  return keys;
}

using L = Label;
using D = DiskFile;

// An alias is declared without a disk name, so its label entry takes its record's from here.
constexpr const char* kDiskNames[kDiskFileCount] = {
#define VT_RECORD(name, prefix, disk) disk,
#include "data/Records.def"
};

// An alias entry shares its record's file, size, fields and keys; only its label, name and prefix
// are its own, and `main` points back to the record's label.
const LabelDef kLabels[kLabelCount] = {
#define VT_RECORD(name, prefix, disk)                                                                   \
  {L::name, #name, prefix, D::name, disk, #name, uint16_t(sizeof(name)), &fieldsOf<name>(), &keysOf<name>(), \
   L::name},
#define VT_ALIAS(label, prefix, record)                                                           \
  {L::label, #label, prefix, D::record, kDiskNames[int(D::record)], #record, uint16_t(sizeof(record)), \
   &fieldsOf<record>(), &keysOf<record>(), L::record},
#include "data/Records.def"
};

constexpr Label kFileMain[kDiskFileCount] = {
#define VT_RECORD(name, prefix, disk) L::name,
#include "data/Records.def"
};

}  // namespace

// Compares names exactly, case included, and the prefix must be left off.
int LabelDef::fieldIndex(const char* n) const {
  for (int i = 0; i < fieldCount(); ++i) {
    if (std::strcmp(field(i).name, n) == 0) return i;
  }
  return -1;
}

KeyNo LabelDef::keyNamed(const char* n) const {
  for (int i = 0; i < keyCount(); ++i) {
    if (std::strcmp((*keys)[size_t(i)].name, n) == 0) return KeyNo{i};
  }
  return KeyNo{-1};
}

const LabelDef& labelDef(Label l) { return kLabels[int(l)]; }
const LabelDef& fileDef(DiskFile f) { return kLabels[int(kFileMain[int(f)])]; }

const LabelDef* labelNamed(const char* name) {
  for (const LabelDef& d : kLabels) {
    if (std::strcmp(d.name, name) == 0) return &d;
  }
  return nullptr;
}

const std::vector<const LabelDef*>& allLabels() {
  static const std::vector<const LabelDef*> all = [] {
    std::vector<const LabelDef*> v;
    for (const LabelDef& d : kLabels) v.push_back(&d);
    return v;
  }();
  return all;
}

// Fields of a packed record may stand at odd addresses, hence memcpy. The uint8_t cast keeps a
// byte of 200 from being read as -56 where char is signed. A Real loses its decimals, 12.99 giving
// 12, and text gives 0.
int64_t fieldInt(const char* r, const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return uint8_t(r[f.offset]);
    case FieldType::UShort: { uint16_t v; std::memcpy(&v, r + f.offset, 2); return v; }
    case FieldType::Long: { int32_t v; std::memcpy(&v, r + f.offset, 4); return v; }
    case FieldType::Real: { double v; std::memcpy(&v, r + f.offset, 8); return int64_t(v); }
    case FieldType::String: return 0;
  }
  return 0;
}

double fieldReal(const char* r, const FieldDef& f) {
  if (f.type == FieldType::Real) {
    double v;
    std::memcpy(&v, r + f.offset, 8);
    return v;
  }
  return double(fieldInt(r, f));
}

// The result points into the record, so it lasts only as long as that buffer and changes with it.
std::string_view fieldText(const char* r, const FieldDef& f) {
  return rtrim(std::string_view(r + f.offset, f.width));
}

// The value is narrowed to the field without a range check: 300 put in a Byte is stored as 44.
// Text fields are left untouched.
void setFieldInt(char* r, const FieldDef& f, int64_t v) {
  switch (f.type) {
    case FieldType::Byte: r[f.offset] = char(uint8_t(v)); break;
    case FieldType::UShort: { uint16_t x = uint16_t(v); std::memcpy(r + f.offset, &x, 2); break; }
    case FieldType::Long: { int32_t x = int32_t(v); std::memcpy(r + f.offset, &x, 4); break; }
    case FieldType::Real: { double x = double(v); std::memcpy(r + f.offset, &x, 8); break; }
    case FieldType::String: break;
  }
}

// Fields other than Real drop the decimals rather than round: 12.99 is stored as 12.
void setFieldReal(char* r, const FieldDef& f, double v) {
  if (f.type == FieldType::Real) std::memcpy(r + f.offset, &v, 8);
  else setFieldInt(r, f, int64_t(v));
}

// Fills the whole width so that nothing of the old value remains: in 5 positions "AB" gets three
// blanks and "ABCDEFG" is cut to "ABCDE".
void setFieldText(char* r, const FieldDef& f, std::string_view s) {
  const size_t n = s.size() < f.width ? s.size() : f.width;
  std::memcpy(r + f.offset, s.data(), n);
  std::memset(r + f.offset + n, ' ', f.width - n);
}

// Text is cleared to blanks because fieldText trims blanks to find its end. As the fields tile the
// record, every byte gets set.
void clearRecord(const LabelDef& d, char* r) {
  for (const FieldDef& f : *d.fields) {
    if (f.type == FieldType::String) std::memset(r + f.offset, ' ', f.width);
    else std::memset(r + f.offset, 0, f.width);
  }
}

}  // namespace vt
