#include "data/Layouts.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vt {
namespace {

template <class T> constexpr FieldType typeOf() {
  if constexpr (std::is_same_v<T, uint8_t>) return FieldType::Byte;
  else if constexpr (std::is_same_v<T, uint16_t>) return FieldType::UShort;
  else if constexpr (std::is_same_v<T, int32_t>) return FieldType::Long;
  else if constexpr (std::is_same_v<T, double>) return FieldType::Real;
  else return FieldType::String;
}

#define VT_FIELD(S, M, K) \
  FieldDef { #M, typeOf<decltype(S::M)>(), FieldKind::K, uint16_t(offsetof(S, M)), uint16_t(sizeof(S::M)) }

// Fields of the declaration line, shared by the three line layouts.
#define VT_LINE_HEAD(S)                                                                        \
  VT_FIELD(S, BPS, Text), VT_FIELD(S, BPSSUB, Text), VT_FIELD(S, MES, Month),                  \
      VT_FIELD(S, PAIS, Code), VT_FIELD(S, TIPO, Text), VT_FIELD(S, DOCUMENTO, Text),           \
      VT_FIELD(S, TIPOAPORTA, Code), VT_FIELD(S, CONCEPTO, Code), VT_FIELD(S, CODCAT, Code),    \
      VT_FIELD(S, TIPOREMUNERACION, Code), VT_FIELD(S, JORNALES, Count),                        \
      VT_FIELD(S, HABERES, Amount), VT_FIELD(S, OTROSHABERES, Amount)
#define VT_LINE_PERIODS(S)                                                                     \
  VT_FIELD(S, DESDEDISSE, Date), VT_FIELD(S, HASTADISSE, Date), VT_FIELD(S, DESDEBSE, Date),  \
      VT_FIELD(S, HASTABSE, Date), VT_FIELD(S, DESDESEGURO, Date), VT_FIELD(S, HASTASEGURO, Date), \
      VT_FIELD(S, DESDESUSPENSION, Date), VT_FIELD(S, HASTASUSPENSION, Date),                   \
      VT_FIELD(S, FECHABAJA, Date)

#define VT_HEADER_FIELDS(S)                                                                    \
  VT_FIELD(S, MES, Month), VT_FIELD(S, BPS, Text), VT_FIELD(S, RUT, Text),                     \
      VT_FIELD(S, CONTRATISTA, Code), VT_FIELD(S, BPSSUB, Text), VT_FIELD(S, RUTSUB, Text),     \
      VT_FIELD(S, CANT, Count), VT_FIELD(S, TOTALIMPONIBLE, Amount),                            \
      VT_FIELD(S, TOTALAPORTACION, Amount)

#define VT_WORKER_FIELDS(S)                                                                    \
  VT_FIELD(S, PAIS, Code), VT_FIELD(S, TIPO, Text), VT_FIELD(S, DOCUMENTO, Text),              \
      VT_FIELD(S, APELLIDO1, Text), VT_FIELD(S, APELLIDO2, Text), VT_FIELD(S, NOMBRE1, Text),   \
      VT_FIELD(S, NOMBRE2, Text), VT_FIELD(S, FECHANAC, Date), VT_FIELD(S, SEXO, Code),         \
      VT_FIELD(S, NACIONALIDAD, Code)

const std::vector<FieldDef> kEmpresaFields = {
    VT_FIELD(Empresa, BPS, Text),          VT_FIELD(Empresa, RUT, Text),
    VT_FIELD(Empresa, NOMBRE, Text),       VT_FIELD(Empresa, DIRECCION, Text),
    VT_FIELD(Empresa, DEPARTAMENTO, Text), VT_FIELD(Empresa, TELEFONO, Text),
    VT_FIELD(Empresa, PERSONACONTACTO, Text), VT_FIELD(Empresa, EMAIL, Text),
    VT_FIELD(Empresa, PIN, Text)};
const std::vector<FieldDef> kTrabajadoresFields = {
    VT_WORKER_FIELDS(Trabajadores), VT_FIELD(Trabajadores, DOMICILIO, Text),
    VT_FIELD(Trabajadores, DEPARTAMENTO, Text), VT_FIELD(Trabajadores, TELEFONO, Text)};
const std::vector<FieldDef> kTrabajantFields = {VT_WORKER_FIELDS(Trabajant)};
const std::vector<FieldDef> kTrabEmpreFields = {
    VT_FIELD(TrabEmpre, BPS, Text),  VT_FIELD(TrabEmpre, RUT, Text),
    VT_FIELD(TrabEmpre, PAIS, Code), VT_FIELD(TrabEmpre, TIPO, Text),
    VT_FIELD(TrabEmpre, DOCUMENTO, Text), VT_FIELD(TrabEmpre, INGRESO, Date)};
const std::vector<FieldDef> kDeclaracionFields = {VT_HEADER_FIELDS(Declaracion)};
const std::vector<FieldDef> kAuxDCFields = {VT_HEADER_FIELDS(AuxDC)};
const std::vector<FieldDef> kDeclaraTraFields = {
    VT_LINE_HEAD(DeclaraTra),
    VT_FIELD(DeclaraTra, TOTALTICKETS, Amount),
    VT_FIELD(DeclaraTra, TOTALIMPONIBLE, Amount),
    VT_FIELD(DeclaraTra, APORTACION, Amount),
    VT_FIELD(DeclaraTra, DECLARA, Code),
    VT_FIELD(DeclaraTra, TIPOAPORTACION, Code),
    VT_LINE_PERIODS(DeclaraTra),
    VT_FIELD(DeclaraTra, CODBAJA, Code)};
const std::vector<FieldDef> kDeclaraTraAntFields = {
    VT_LINE_HEAD(DeclaraTraAnt),
    VT_FIELD(DeclaraTraAnt, TOTALIMPONIBLE, Amount),
    VT_FIELD(DeclaraTraAnt, APORTACION, Amount),
    VT_FIELD(DeclaraTraAnt, DECLARA, Code),
    VT_FIELD(DeclaraTraAnt, TIPOAPORTACION, Code),
    VT_LINE_PERIODS(DeclaraTraAnt),
    VT_FIELD(DeclaraTraAnt, CODBAJA, Code)};
const std::vector<FieldDef> kAuxDTFields = {
    VT_LINE_HEAD(AuxDT),
    VT_FIELD(AuxDT, TOTALTICKETS, Amount),
    VT_FIELD(AuxDT, TOTALIMPONIBLE, Amount),
    VT_FIELD(AuxDT, APORTACION, Amount),
    VT_FIELD(AuxDT, DECLARA, Code),
    VT_FIELD(AuxDT, TIPOAPORTACION, Code),
    VT_FIELD(AuxDT, PORC4, Amount),
    VT_FIELD(AuxDT, PORC5PAT, Amount),
    VT_FIELD(AuxDT, PORC5OBR, Amount),
    VT_LINE_PERIODS(AuxDT),
    VT_FIELD(AuxDT, CODLBAJA, Code)};
const std::vector<FieldDef> kPaisesFields = {VT_FIELD(Paises, CODPAIS, Code),
                                             VT_FIELD(Paises, PAIS, Text)};
const std::vector<FieldDef> kCategoriasFields = {VT_FIELD(Categorias, CODCAT, Code),
                                                 VT_FIELD(Categorias, CATEGORIA, Text)};
const std::vector<FieldDef> kCausalBajaFields = {VT_FIELD(CausalBaja, CODBAJA, Code),
                                                 VT_FIELD(CausalBaja, MOTIVOBAJA, Text)};

int indexIn(const std::vector<FieldDef>& fields, const char* name) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (std::strcmp(fields[i].name, name) == 0) return int(i);
  }
  std::abort();  // a key names a field its layout does not have
}

struct KeySpec {
  const char* name;
  KeyKind kind;
  std::vector<const char*> fields;
  const char* description;
};

std::vector<KeyDef> keys(const std::vector<FieldDef>& fields, std::vector<KeySpec> specs) {
  std::vector<KeyDef> out;
  for (auto& s : specs) {
    KeyDef k{s.name, s.kind, {}, s.description};
    for (const char* f : s.fields) k.components.push_back(indexIn(fields, f));
    out.push_back(std::move(k));
  }
  return out;
}

using K = KeyKind;

const std::vector<KeyDef> kEmpresaKeys =
    keys(kEmpresaFields, {{"CLAVEBPSRUT", K::Primary, {"BPS", "RUT"}, "Por BPS y RUT"},
                          {"CLAVENOMBREEMPRESA", K::Duplicate, {"NOMBRE"}, "Por Nombre Empresa"}});
const std::vector<KeyDef> kTrabajadoresKeys = keys(
    kTrabajadoresFields,
    {{"CLAVEPAISTIPODOCUMENTO", K::Primary, {"PAIS", "TIPO", "DOCUMENTO"}, "Por Pais, Tipo y Documento"},
     {"CLAVEAPELLIDOSNOMBRES", K::Duplicate, {"APELLIDO1", "NOMBRE1"}, "Por Apellidos y Nombres"},
     {"CLAVEPAIS", K::Duplicate, {"PAIS"}, "Por Pais"}});
const std::vector<KeyDef> kTrabajantKeys = keys(
    kTrabajantFields,
    {{"CLAVEPAISTIPODOCUMENTO", K::Primary, {"PAIS", "TIPO", "DOCUMENTO"}, "TNT:CLAVEPAISTIPODOCUMENTO"},
     {"CLAVEAPELLIDOSNOMBRES", K::Duplicate, {"APELLIDO1", "NOMBRE1"}, "TNT:CLAVEAPELLIDOSNOMBRES"},
     {"CLAVEPAIS", K::Duplicate, {"PAIS"}, "TNT:CLAVEPAIS"}});
const std::vector<KeyDef> kTrabEmpreKeys = keys(
    kTrabEmpreFields,
    {{"CLAVEPAISTIPODOCUMENTO", K::Duplicate, {"PAIS", "TIPO", "DOCUMENTO"}, "Por Pais Tipo Documento"},
     {"CLAVEBPSRUT", K::Duplicate, {"BPS", "RUT"}, "Por BPS y RUT"},
     {"CLAVEPAISTIPODOCUMENTOBPS", K::Unique, {"PAIS", "TIPO", "DOCUMENTO", "BPS"},
      "Por Pais Tipo Documento y BPS"}});
const std::vector<KeyDef> kDeclaracionKeys = keys(
    kDeclaracionFields,
    {{"CLAVEBPSBPSSUBMES", K::Primary, {"BPS", "BPSSUB", "MES"}, "Por BPS, BPSSub y Mes"},
     {"CLAVEBPSRUT", K::Duplicate, {"BPS", "RUT"}, "Por BPS y RUT"},
     {"CLAVEBPSSUBRUTSUB", K::Duplicate, {"BPSSUB", "RUTSUB"}, "RUTSub"}});
const std::vector<KeyDef> kAuxDCKeys =
    keys(kAuxDCFields,
         {{"CLAVEBPSBPSSUBMES", K::Primary, {"BPS", "BPSSUB", "MES"}, "Por BPS, BPSSub y Mes"},
          {"CLAVEBPSRUT", K::Duplicate, {"BPS", "RUT"}, "Por BPS y RUT"}});

std::vector<KeyDef> lineKeys(const std::vector<FieldDef>& fields, const char* cause) {
  return keys(fields,
              {{"CLAVEBPSBPSSUBMESPAISTIPODOC", K::Duplicate,
                {"BPS", "BPSSUB", "MES", "PAIS", "TIPO", "DOCUMENTO"}, "ClaveTotal"},
               {"CLEVEPAISTIPODOCUMENTO", K::Duplicate, {"PAIS", "TIPO", "DOCUMENTO"},
                "Por Pais Tipo y Documento"},
               {"CLAVECODCAT", K::Duplicate, {"CODCAT"}, "Por Categoría"},
               {"CLAVECODLBAJA", K::Duplicate, {cause}, "Por Causal de Baja"}});
}
const std::vector<KeyDef> kDeclaraTraKeys = lineKeys(kDeclaraTraFields, "CODBAJA");
const std::vector<KeyDef> kDeclaraTraAntKeys = lineKeys(kDeclaraTraAntFields, "CODBAJA");
const std::vector<KeyDef> kAuxDTKeys = lineKeys(kAuxDTFields, "CODLBAJA");
const std::vector<KeyDef> kPaisesKeys =
    keys(kPaisesFields, {{"CLAVECODPAIS", K::Primary, {"CODPAIS"}, "Por Cod"},
                         {"CLAVEPAIS", K::Duplicate, {"PAIS"}, "Por Nombre"}});
const std::vector<KeyDef> kCategoriasKeys =
    keys(kCategoriasFields, {{"CLAVECODCAT", K::Primary, {"CODCAT"}, "Por Cod"},
                             {"CLAVECATEGORIA", K::Duplicate, {"CATEGORIA"}, "Por Nombre"}});
const std::vector<KeyDef> kCausalBajaKeys =
    keys(kCausalBajaFields, {{"CLAVECODBAJA", K::Primary, {"CODBAJA"}, "Por Cod"},
                             {"CLAVEMOTIVOBAJA", K::Duplicate, {"MOTIVOBAJA"}, "Por Motivo de Baja"}});

using L = Label;
using D = DiskFile;

const LabelDef kLabels[kLabelCount] = {
    {L::Empresa, "Empresa", "EMP", D::Empresa, "Empresa.tps", "Empresa", 278, &kEmpresaFields, &kEmpresaKeys, L::Empresa},
    {L::AliasEmpresa, "AliasEmpresa", "ALI", D::Empresa, "Empresa.tps", "Empresa", 278, &kEmpresaFields, &kEmpresaKeys, L::Empresa},
    {L::Trabajadores, "Trabajadores", "TRA", D::Trabajadores, "Trabaj2.tps", "Trabajadores", 273, &kTrabajadoresFields, &kTrabajadoresKeys, L::Trabajadores},
    {L::TrabEmpre, "TrabEmpre", "TEM", D::TrabEmpre, "TrabEm.tps", "TrabEmpre", 52, &kTrabEmpreFields, &kTrabEmpreKeys, L::TrabEmpre},
    {L::Declaracion, "Declaracion", "DEC", D::Declaracion, "Declara.tps", "Declaracion", 79, &kDeclaracionFields, &kDeclaracionKeys, L::Declaracion},
    {L::AliasDeclaracion, "AliasDeclaracion", "ADEC", D::Declaracion, "Declara.tps", "Declaracion", 79, &kDeclaracionFields, &kDeclaracionKeys, L::Declaracion},
    {L::DeclaraTra, "DeclaraTra", "DTRA", D::DeclaraTra, "DecTra35.tps", "DeclaraTra", 146, &kDeclaraTraFields, &kDeclaraTraKeys, L::DeclaraTra},
    {L::AliasDeclaraTra, "AliasDeclaraTra", "ATRA", D::DeclaraTra, "DecTra35.tps", "DeclaraTra", 146, &kDeclaraTraFields, &kDeclaraTraKeys, L::DeclaraTra},
    {L::Paises, "Paises", "PAI", D::Paises, "Paises", "Paises", 22, &kPaisesFields, &kPaisesKeys, L::Paises},
    {L::Categorias, "Categorias", "CAT", D::Categorias, "Categ.tps", "Categorias", 32, &kCategoriasFields, &kCategoriasKeys, L::Categorias},
    {L::CausalBaja, "CausalBaja", "BAJ", D::CausalBaja, "CauBaja.tps", "CausalBaja", 52, &kCausalBajaFields, &kCausalBajaKeys, L::CausalBaja},
    {L::AuxDC, "AuxDC", "ADC", D::AuxDC, "AuxDC.tps", "AuxDC", 79, &kAuxDCFields, &kAuxDCKeys, L::AuxDC},
    {L::AuxDT, "AuxDT", "AUX", D::AuxDT, "AuxDTN.tps", "AuxDT", 170, &kAuxDTFields, &kAuxDTKeys, L::AuxDT},
    {L::Trabajant, "Trabajant", "TNT", D::Trabajant, "Trabaj.tps", "Trabajant", 148, &kTrabajantFields, &kTrabajantKeys, L::Trabajant},
    {L::DeclaraTraAnt, "DeclaraTraAnt", "DTRA1", D::DeclaraTraAnt, "DecTra.tps", "DeclaraTraAnt", 138, &kDeclaraTraAntFields, &kDeclaraTraAntKeys, L::DeclaraTraAnt},
};

constexpr Label kFileMain[kDiskFileCount] = {
    L::Empresa, L::Trabajadores, L::TrabEmpre, L::Declaracion, L::DeclaraTra, L::Paises,
    L::Categorias, L::CausalBaja, L::AuxDC, L::AuxDT, L::Trabajant, L::DeclaraTraAnt};

}  // namespace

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

std::string_view fieldText(const char* r, const FieldDef& f) {
  return rtrim(std::string_view(r + f.offset, f.width));
}

void setFieldInt(char* r, const FieldDef& f, int64_t v) {
  switch (f.type) {
    case FieldType::Byte: r[f.offset] = char(uint8_t(v)); break;
    case FieldType::UShort: { uint16_t x = uint16_t(v); std::memcpy(r + f.offset, &x, 2); break; }
    case FieldType::Long: { int32_t x = int32_t(v); std::memcpy(r + f.offset, &x, 4); break; }
    case FieldType::Real: { double x = double(v); std::memcpy(r + f.offset, &x, 8); break; }
    case FieldType::String: break;
  }
}

void setFieldReal(char* r, const FieldDef& f, double v) {
  if (f.type == FieldType::Real) std::memcpy(r + f.offset, &v, 8);
  else setFieldInt(r, f, int64_t(v));
}

void setFieldText(char* r, const FieldDef& f, std::string_view s) {
  const size_t n = s.size() < f.width ? s.size() : f.width;
  std::memcpy(r + f.offset, s.data(), n);
  std::memset(r + f.offset + n, ' ', f.width - n);
}

void clearRecord(const LabelDef& d, char* r) {
  for (const FieldDef& f : *d.fields) {
    if (f.type == FieldType::String) std::memset(r + f.offset, ' ', f.width);
    else std::memset(r + f.offset, 0, f.width);
  }
}

}  // namespace vt
