/*
 * Declares the lists of companies, company aliases and workers as data: columns, tabs, buttons,
 * the form that edits a row and, for two of them, the export. Each function builds its declaration
 * on the first call and returns the same object from then on, so callers may keep its address.
 * There is no behaviour here; a list changes by changing its declaration.
 */
#include "windows/MasterLists.h"

#include "export/ExportColumns.h"
#include "windows/FichaEmpresa.h"
#include "windows/FichaTrabajadores.h"

namespace vt {
namespace {

// Shared by both company lists, so a change here shows in each. It returns a new vector, and each
// declaration holds its own.
std::vector<ColumnDecl> companyColumns() {
  return {
      {"BPS", 60, Qt::AlignLeft, "BPS"},
      {"RUT", 60, Qt::AlignLeft, "RUT"},
      {"Nombre", 168, Qt::AlignLeft, "NOMBRE"},
  };
}

}  // namespace

// The form is given as the function fichaEmpresa, not as its result, so building this list does
// not build the form's declaration. Each tab pairs a title with the index of a key and the column
// its locator works on.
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
      .form = fichaEmpresa,
      .width = 320,
      .height = 190,
      .exports = exportEmpresas,
  };
  return d;
}

// Unlike the company list it has neither an Export button nor an export; the two go together. The
// name tab uses the key index of Empresa under the AliasEmpresa label, so that index must hold for
// both.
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
      .form = fichaAliasEmpresa,
      .width = 320,
      .height = 190,
  };
  return d;
}

// The column values go by position, so a column that sets the last alignment must fill the place
// before it: nullptr where no picture is given, "@s20" for Telefono. Leaving the nullptr out would
// put the alignment in the picture's place. The first tab locates by PAIS, the first column, and
// the second by APELLIDO1.
const ListDecl& browseTrabajadores() {
  static const ListDecl d{
      .name = "BrowseTrabajadores",
      .procedure = "Trabajadores",
      .title = "Trabajadores",
      .label = Label::Trabajadores,
      .status = "Browsing the Trabajadores file",
      .columns = {{"Pais", 28, Qt::AlignRight, "PAIS", nullptr, Qt::AlignCenter},
                  {"Tipo", 20, Qt::AlignLeft, "TIPO"},
                  {"Documento", 68, Qt::AlignLeft, "DOCUMENTO"},
                  {"Apellido 1", 125, Qt::AlignLeft, "APELLIDO1"},
                  {"Apellido 2", 125, Qt::AlignLeft, "APELLIDO2"},
                  {"Nombre 1", 125, Qt::AlignLeft, "NOMBRE1"},
                  {"Nombre 2", 125, Qt::AlignLeft, "NOMBRE2", nullptr, Qt::AlignCenter},
                  {"Fecha Nac", 46, Qt::AlignRight, "FECHANAC", nullptr, Qt::AlignCenter},
                  {"Sexo", 28, Qt::AlignRight, "SEXO", nullptr, Qt::AlignCenter},
                  {"Nacionalidad", 50, Qt::AlignRight, "NACIONALIDAD", nullptr, Qt::AlignCenter},
                  {"Domicilio", 320, Qt::AlignRight, "DOMICILIO", nullptr, Qt::AlignLeft},
                  {"Departamento", 65, Qt::AlignLeft, "DEPARTAMENTO", nullptr, Qt::AlignCenter},
                  // The field holds 30; the list shows the first 20.
                  {"Telefono", 80, Qt::AlignLeft, "TELEFONO", "@s20", Qt::AlignCenter}},
      .tabs = {{"Por Documento", Trabajadores::CLAVEPAISTIPODOCUMENTO.index, "PAIS"},
               {"Por Apellidos y Nombres", Trabajadores::CLAVEAPELLIDOSNOMBRES.index, "APELLIDO1"}},
      .buttons = {buttons::Insert, buttons::Change, buttons::Delete, buttons::Select, buttons::Export,
                  buttons::Close},
      .form = fichaTrabajadores,
      .width = 480,
      .height = 220,
      .exports = exportTrabajadores,
  };
  return d;
}

}  // namespace vt
