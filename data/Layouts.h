#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Text.h"

namespace vt {

// Every keyed file label of the system. An alias label is a second label
// over the same disk file, with a record buffer and position of its own.
enum class Label : uint8_t {
  Empresa,
  AliasEmpresa,
  Trabajadores,
  TrabEmpre,
  Declaracion,
  AliasDeclaracion,
  DeclaraTra,
  AliasDeclaraTra,
  Paises,
  Categorias,
  CausalBaja,
  AuxDC,
  AuxDT,
  Trabajant,
  DeclaraTraAnt,
};
constexpr int kLabelCount = 15;

// Disk files behind the labels.
enum class DiskFile : uint8_t {
  Empresa,       // "Empresa.tps"
  Trabajadores,  // "Trabaj2.tps"
  TrabEmpre,     // "TrabEm.tps"
  Declaracion,   // "Declara.tps"
  DeclaraTra,    // "DecTra35.tps"
  Paises,        // "Paises"
  Categorias,    // "Categ.tps"
  CausalBaja,    // "CauBaja.tps"
  AuxDC,         // "AuxDC.tps"
  AuxDT,         // "AuxDTN.tps"
  Trabajant,     // "Trabaj.tps"
  DeclaraTraAnt, // "DecTra.tps"
};
constexpr int kDiskFileCount = 12;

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

#pragma pack(push, 1)

struct Empresa {
  Text<14> BPS;
  Text<14> RUT;
  Text<40> NOMBRE;
  Text<80> DIRECCION;
  Text<20> DEPARTAMENTO;
  Text<15> TELEFONO;
  Text<35> PERSONACONTACTO;
  Text<50> EMAIL;
  Text<10> PIN;

  static constexpr KeyNo CLAVEBPSRUT{0};
  static constexpr KeyNo CLAVENOMBREEMPRESA{1};
};

struct Trabajadores {
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  Text<30> APELLIDO1;
  Text<30> APELLIDO2;
  Text<30> NOMBRE1;
  Text<30> NOMBRE2;
  int32_t FECHANAC = 0;
  uint16_t SEXO = 0;
  uint16_t NACIONALIDAD = 0;
  Text<80> DOMICILIO;
  Text<15> DEPARTAMENTO;
  Text<30> TELEFONO;

  static constexpr KeyNo CLAVEPAISTIPODOCUMENTO{0};
  static constexpr KeyNo CLAVEAPELLIDOSNOMBRES{1};
  static constexpr KeyNo CLAVEPAIS{2};
};

struct Trabajant {
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  Text<30> APELLIDO1;
  Text<30> APELLIDO2;
  Text<30> NOMBRE1;
  Text<30> NOMBRE2;
  int32_t FECHANAC = 0;
  uint16_t SEXO = 0;
  uint16_t NACIONALIDAD = 0;

  static constexpr KeyNo CLAVEPAISTIPODOCUMENTO{0};
  static constexpr KeyNo CLAVEAPELLIDOSNOMBRES{1};
  static constexpr KeyNo CLAVEPAIS{2};
};

struct TrabEmpre {
  Text<14> BPS;
  Text<14> RUT;
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  int32_t INGRESO = 0;

  static constexpr KeyNo CLAVEPAISTIPODOCUMENTO{0};
  static constexpr KeyNo CLAVEBPSRUT{1};
  static constexpr KeyNo CLAVEPAISTIPODOCUMENTOBPS{2};
};

struct Declaracion {
  int32_t MES = 0;
  Text<14> BPS;
  Text<14> RUT;
  uint8_t CONTRATISTA = 0;
  Text<14> BPSSUB;
  Text<14> RUTSUB;
  uint16_t CANT = 0;
  double TOTALIMPONIBLE = 0;
  double TOTALAPORTACION = 0;

  static constexpr KeyNo CLAVEBPSBPSSUBMES{0};
  static constexpr KeyNo CLAVEBPSRUT{1};
  static constexpr KeyNo CLAVEBPSSUBRUTSUB{2};
};

struct DeclaraTra {
  Text<14> BPS;
  Text<14> BPSSUB;
  int32_t MES = 0;
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  uint16_t TIPOAPORTA = 0;
  uint16_t CONCEPTO = 0;
  uint16_t CODCAT = 0;
  uint16_t TIPOREMUNERACION = 0;
  int32_t JORNALES = 0;
  double HABERES = 0;
  double OTROSHABERES = 0;
  double TOTALTICKETS = 0;
  double TOTALIMPONIBLE = 0;
  double APORTACION = 0;
  uint16_t DECLARA = 0;
  uint16_t TIPOAPORTACION = 0;
  int32_t DESDEDISSE = 0;
  int32_t HASTADISSE = 0;
  int32_t DESDEBSE = 0;
  int32_t HASTABSE = 0;
  int32_t DESDESEGURO = 0;
  int32_t HASTASEGURO = 0;
  int32_t DESDESUSPENSION = 0;
  int32_t HASTASUSPENSION = 0;
  int32_t FECHABAJA = 0;
  uint16_t CODBAJA = 0;

  static constexpr KeyNo CLAVEBPSBPSSUBMESPAISTIPODOC{0};
  static constexpr KeyNo CLEVEPAISTIPODOCUMENTO{1};
  static constexpr KeyNo CLAVECODCAT{2};
  static constexpr KeyNo CLAVECODLBAJA{3};
};

struct DeclaraTraAnt {
  Text<14> BPS;
  Text<14> BPSSUB;
  int32_t MES = 0;
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  uint16_t TIPOAPORTA = 0;
  uint16_t CONCEPTO = 0;
  uint16_t CODCAT = 0;
  uint16_t TIPOREMUNERACION = 0;
  int32_t JORNALES = 0;
  double HABERES = 0;
  double OTROSHABERES = 0;
  double TOTALIMPONIBLE = 0;
  double APORTACION = 0;
  uint16_t DECLARA = 0;
  uint16_t TIPOAPORTACION = 0;
  int32_t DESDEDISSE = 0;
  int32_t HASTADISSE = 0;
  int32_t DESDEBSE = 0;
  int32_t HASTABSE = 0;
  int32_t DESDESEGURO = 0;
  int32_t HASTASEGURO = 0;
  int32_t DESDESUSPENSION = 0;
  int32_t HASTASUSPENSION = 0;
  int32_t FECHABAJA = 0;
  uint16_t CODBAJA = 0;

  static constexpr KeyNo CLAVEBPSBPSSUBMESPAISTIPODOC{0};
  static constexpr KeyNo CLEVEPAISTIPODOCUMENTO{1};
  static constexpr KeyNo CLAVECODCAT{2};
  static constexpr KeyNo CLAVECODLBAJA{3};
};

// The header of the declaration being printed: the fields of Declaracion.
struct AuxDC {
  int32_t MES = 0;
  Text<14> BPS;
  Text<14> RUT;
  uint8_t CONTRATISTA = 0;
  Text<14> BPSSUB;
  Text<14> RUTSUB;
  uint16_t CANT = 0;
  double TOTALIMPONIBLE = 0;
  double TOTALAPORTACION = 0;

  static constexpr KeyNo CLAVEBPSBPSSUBMES{0};
  static constexpr KeyNo CLAVEBPSRUT{1};
};

// The lines of the declaration being printed, with the contribution split.
struct AuxDT {
  Text<14> BPS;
  Text<14> BPSSUB;
  int32_t MES = 0;
  uint16_t PAIS = 0;
  Text<2> TIPO;
  Text<16> DOCUMENTO;
  uint16_t TIPOAPORTA = 0;
  uint16_t CONCEPTO = 0;
  uint16_t CODCAT = 0;
  uint16_t TIPOREMUNERACION = 0;
  int32_t JORNALES = 0;
  double HABERES = 0;
  double OTROSHABERES = 0;
  double TOTALTICKETS = 0;
  double TOTALIMPONIBLE = 0;
  double APORTACION = 0;
  uint16_t DECLARA = 0;
  uint16_t TIPOAPORTACION = 0;
  double PORC4 = 0;
  double PORC5PAT = 0;
  double PORC5OBR = 0;
  int32_t DESDEDISSE = 0;
  int32_t HASTADISSE = 0;
  int32_t DESDEBSE = 0;
  int32_t HASTABSE = 0;
  int32_t DESDESEGURO = 0;
  int32_t HASTASEGURO = 0;
  int32_t DESDESUSPENSION = 0;
  int32_t HASTASUSPENSION = 0;
  int32_t FECHABAJA = 0;
  uint16_t CODLBAJA = 0;

  static constexpr KeyNo CLAVEBPSBPSSUBMESPAISTIPODOC{0};
  static constexpr KeyNo CLEVEPAISTIPODOCUMENTO{1};
  static constexpr KeyNo CLAVECODCAT{2};
  static constexpr KeyNo CLAVECODLBAJA{3};
};

struct Paises {
  uint16_t CODPAIS = 0;
  Text<20> PAIS;

  static constexpr KeyNo CLAVECODPAIS{0};
  static constexpr KeyNo CLAVEPAIS{1};
};

struct Categorias {
  uint16_t CODCAT = 0;
  Text<30> CATEGORIA;

  static constexpr KeyNo CLAVECODCAT{0};
  static constexpr KeyNo CLAVECATEGORIA{1};
};

struct CausalBaja {
  uint16_t CODBAJA = 0;
  Text<50> MOTIVOBAJA;

  static constexpr KeyNo CLAVECODBAJA{0};
  static constexpr KeyNo CLAVEMOTIVOBAJA{1};
};

// One line of a text file (the declaration file); not a keyed label.
struct ArchivoTXT {
  Text<255> TEXTO;
};

#pragma pack(pop)

static_assert(sizeof(Empresa) == 278);
static_assert(sizeof(Trabajadores) == 273);
static_assert(sizeof(Trabajant) == 148);
static_assert(sizeof(TrabEmpre) == 52);
static_assert(sizeof(Declaracion) == 79);
static_assert(sizeof(DeclaraTra) == 146);
static_assert(sizeof(DeclaraTraAnt) == 138);
static_assert(sizeof(AuxDC) == 79);
static_assert(sizeof(AuxDT) == 170);
static_assert(sizeof(Paises) == 22);
static_assert(sizeof(Categorias) == 32);
static_assert(sizeof(CausalBaja) == 52);
static_assert(sizeof(ArchivoTXT) == 255);

// The record struct of each label, for typed access to record buffers.
template <Label L> struct RecordOf;
template <> struct RecordOf<Label::Empresa> { using type = Empresa; };
template <> struct RecordOf<Label::AliasEmpresa> { using type = Empresa; };
template <> struct RecordOf<Label::Trabajadores> { using type = Trabajadores; };
template <> struct RecordOf<Label::TrabEmpre> { using type = TrabEmpre; };
template <> struct RecordOf<Label::Declaracion> { using type = Declaracion; };
template <> struct RecordOf<Label::AliasDeclaracion> { using type = Declaracion; };
template <> struct RecordOf<Label::DeclaraTra> { using type = DeclaraTra; };
template <> struct RecordOf<Label::AliasDeclaraTra> { using type = DeclaraTra; };
template <> struct RecordOf<Label::Paises> { using type = Paises; };
template <> struct RecordOf<Label::Categorias> { using type = Categorias; };
template <> struct RecordOf<Label::CausalBaja> { using type = CausalBaja; };
template <> struct RecordOf<Label::AuxDC> { using type = AuxDC; };
template <> struct RecordOf<Label::AuxDT> { using type = AuxDT; };
template <> struct RecordOf<Label::Trabajant> { using type = Trabajant; };
template <> struct RecordOf<Label::DeclaraTraAnt> { using type = DeclaraTraAnt; };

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
