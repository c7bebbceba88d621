/*
 * Declares the two company lists as data: the list of Empresa and that of AliasEmpresa. Both take
 * their columns from companyColumns(), so a change there shows in both. Each declaration is a
 * local static, built on the first call, and the returned reference stays valid until the program
 * ends.
 */
#include "MasterLists.h"

namespace vt {
namespace {

std::vector<ColumnDecl> companyColumns() {
  return {
      {"BPS", 60, Qt::AlignLeft, "BPS", "@s14"},
      {"RUT", 60, Qt::AlignLeft, "RUT", "@s14"},
      {"Nombre", 168, Qt::AlignLeft, "NOMBRE", "@s40"},
  };
}

}  // namespace

// Each tab pairs a key's index with the field its locator searches, so the two must be changed
// together.
const ListDecl& browseEmpresa() {
  static const ListDecl d{
      .name = "BrowseEmpresa",
      .procedure = "Empresas",
      .title = "Empresas",
      .label = Label::Empresa,
      .status = "Browsing the Empresa file",
      .columns = companyColumns(),
      .tabs = {{"Por BPS y RUT", Empresa::CLAVEBPSRUT.index, "BPS"},
               {"Por Nombre Empresa", Empresa::CLAVENOMBREEMPRESA.index, "NOMBRE"}},
      .buttons = {buttons::Insert, buttons::Change, buttons::Delete, buttons::Select, buttons::Export,
                  buttons::Close},
      .form = "FichaEmpresa",
      .width = 320,
      .height = 190,
  };
  return d;
}

// Unlike the list above it has no export button, and its second tab uses the key index of Empresa.
const ListDecl& browseAliasEmpresa() {
  static const ListDecl d{
      .name = "BrowseAliasEmpresa",
      .procedure = "AliasEmpresa",
      .title = "Empresas",
      .label = Label::AliasEmpresa,
      .status = "Browsing the Empresa file",
      .columns = companyColumns(),
      // The first tab shows the file's stored order and has no locator.
      .tabs = {{"Por BPS y RUT", -1, nullptr},
               {"Por Nombre Empresa", Empresa::CLAVENOMBREEMPRESA.index, "NOMBRE"}},
      .buttons = {buttons::Insert, buttons::Change, buttons::Delete, buttons::Select, buttons::Close},
      .form = "FichaAliasEmpresa",
      .width = 320,
      .height = 190,
  };
  return d;
}

}  // namespace vt
