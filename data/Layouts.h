#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Text.h"

namespace vt {

// Every keyed file label of the system, in the order of data/Records.def.
// An alias label is a second label over the same disk file, with a record
// buffer and position of its own.
enum class Label : uint8_t {
#define VT_RECORD(name, prefix, disk) name,
#define VT_ALIAS(label, prefix, record) label,
#include "data/Records.def"
};
constexpr int kLabelCount = 0
#define VT_RECORD(name, prefix, disk) +1
#define VT_ALIAS(label, prefix, record) +1
#include "data/Records.def"
    ;

// Disk files behind the labels, one per record ("Empresa.tps", ...).
enum class DiskFile : uint8_t {
#define VT_RECORD(name, prefix, disk) name,
#include "data/Records.def"
};
constexpr int kDiskFileCount = 0
#define VT_RECORD(name, prefix, disk) +1
#include "data/Records.def"
    ;

// Storage types of the record fields.
enum class FieldType : uint8_t { Byte, UShort, Long, Real, String };

// What a field means, since dates, months and counts share one storage type;
// pictures, dumps and the export read it.
enum class FieldKind : uint8_t { Text, Code, Count, Date, Month, Amount };

struct FieldDef {
  const char* name;  // without prefix: "BPS"
  FieldType type;
  FieldKind kind;
  uint16_t offset;
  uint16_t width;
};

enum class KeyKind : uint8_t { Primary, Unique, Duplicate };

// A key of a label: an index into the label's key table.
struct KeyNo {
  int index;
  constexpr bool operator==(const KeyNo&) const = default;
};

struct KeyDef {
  const char* name;  // without prefix: "CLAVEBPSRUT"
  KeyKind kind;
  std::vector<int> components;  // field indices
  const char* description;  // UTF-8
  bool unique() const { return kind != KeyKind::Duplicate; }
};

struct LabelDef {
  Label label;
  const char* name;    // "Empresa"
  const char* prefix;  // "EMP"
  DiskFile file;
  const char* diskName;  // "Empresa.tps"
  const char* table;     // the main label's name: the table in the file
  uint16_t size;
  const std::vector<FieldDef>* fields;
  const std::vector<KeyDef>* keys;
  Label main;  // the label itself, or the one an alias stands for

  const FieldDef& field(int i) const { return (*fields)[size_t(i)]; }
  const KeyDef& key(KeyNo k) const { return (*keys)[size_t(k.index)]; }
  int fieldCount() const { return int(fields->size()); }
  int keyCount() const { return int(keys->size()); }
  // Field index by name without prefix; -1 when there is none.
  int fieldIndex(const char* name) const;
  // Key by name without prefix; -1 index when there is none.
  KeyNo keyNamed(const char* name) const;
  bool isAlias() const { return main != label; }
};

const LabelDef& labelDef(Label l);
// Main label of a disk file.
const LabelDef& fileDef(DiskFile f);
// Label by name ("Empresa", "AliasEmpresa"); nothing for another name.
const LabelDef* labelNamed(const char* name);
const std::vector<const LabelDef*>& allLabels();

// The key numbers of each record, in the order of its keys.
namespace keyindex {
#define VT_RECORD(name, prefix, disk) enum class name : int {
#define VT_KEY(name, kind, description, ...) name,
#define VT_END(name) };
#include "data/Records.def"
}  // namespace keyindex

// One struct per record, its members named as its fields, with the keys as
// constants (Declaracion::CLAVEBPSBPSSUBMES). Packed: the fields follow one
// another without gaps, as the system lays records out.
#pragma pack(push, 1)

#define VT_RECORD(name, prefix, disk) \
  struct name {                       \
    using KeyIndex = keyindex::name;
#define VT_FIELD(name, type, kind) type name{};
#define VT_KEY(name, kind, description, ...) static constexpr KeyNo name{int(KeyIndex::name)};
#define VT_END(name) };
#include "data/Records.def"

// One line of a text file (the declaration file); not a keyed label.
struct ArchivoTXT {
  Text<255> TEXTO;
};

#pragma pack(pop)

static_assert(sizeof(ArchivoTXT) == 255);

// The record struct of each label, for typed access to record buffers.
template <Label L> struct RecordOf;
#define VT_RECORD(name, prefix, disk) \
  template <> struct RecordOf<Label::name> { using type = name; };
#define VT_ALIAS(label, prefix, record) \
  template <> struct RecordOf<Label::label> { using type = record; };
#include "data/Records.def"

// Field access by table entry, for generic code (dumps, relations, export).
int64_t fieldInt(const char* record, const FieldDef& f);
double fieldReal(const char* record, const FieldDef& f);
std::string_view fieldText(const char* record, const FieldDef& f);  // trailing blanks removed
void setFieldInt(char* record, const FieldDef& f, int64_t v);
void setFieldReal(char* record, const FieldDef& f, double v);
void setFieldText(char* record, const FieldDef& f, std::string_view cp1252);
// A record with every field zero or blank.
void clearRecord(const LabelDef& d, char* record);

}  // namespace vt
