#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/Layouts.h"

using namespace vt;

namespace {

// Every record's fields follow one another without gaps from its first
// byte to its last (the build checks the same of the structs), and each
// record keeps the size the system gives it, so a field moved or dropped by
// mistake shows here before a stored file fails to open.
TEST(Layouts, everyRecordsFieldsTileItsRecordOfTheSystemsSize) {
  const std::map<std::string, int> systemSize = {
      {"Empresa", 278},    {"Trabajadores", 273}, {"TrabEmpre", 52}, {"Declaracion", 79},  {"DeclaraTra", 146},
      {"Paises", 22},      {"Categorias", 32},    {"CausalBaja", 52}, {"AuxDC", 79},       {"AuxDT", 170},
      {"Trabajant", 148},  {"DeclaraTraAnt", 138}, {"Generados", 259}};
  ASSERT_EQ(size_t(kLabelCount), allLabels().size());
  for (const LabelDef* d : allLabels()) {
    SCOPED_TRACE(d->name);
    int at = 0;
    for (const FieldDef& f : *d->fields) {
      EXPECT_EQ(at, f.offset) << f.name;
      EXPECT_GT(f.width, 0) << f.name;
      at += f.width;
    }
    EXPECT_EQ(int(d->size), at);
    ASSERT_TRUE(systemSize.count(d->table));
    EXPECT_EQ(systemSize.at(d->table), int(d->size));
    for (const KeyDef& k : *d->keys) {
      for (int c : k.components) EXPECT_TRUE(c >= 0 && c < d->fieldCount()) << k.name;
    }
  }
  EXPECT_EQ(sizeof(Trabajadores), size_t(labelDef(Label::Trabajadores).size));
  EXPECT_EQ(sizeof(Empresa), size_t(labelDef(Label::AliasEmpresa).size));
}

}  // namespace
