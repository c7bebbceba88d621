#include "windows/CodeForms.h"

#include <QLineEdit>

#include "core/Cp1252.h"

namespace vt {
namespace {

// A code file's form: its code and its name, the first two fields of its
// record, with the fields' names and pictures.
FormDecl codeForm(const char* name, const char* title, Label l, const char* tab, const char* codePrompt,
                  const char* textPrompt) {
  const LabelDef& d = labelDef(l);
  return FormDecl{
      .name = name,
      .procedure = name,
      .title = title,
      .label = l,
      .tabs = {{tab,
                {{.kind = ControlKind::Entry, .prompt = codePrompt, .label = l, .field = d.field(0).name},
                 {.kind = ControlKind::Entry, .prompt = textPrompt, .label = l, .field = d.field(1).name}}}},
      .width = 220,
      .height = 80,
  };
}

// The entry of a control of the form, by its place in the declaration.
QLineEdit* entry(FormWindow& f, int i) {
  return qobject_cast<QLineEdit*>(f.control(controlName(f.decl().tabs.front().controls[size_t(i)])));
}

}  // namespace

const FormDecl& fichaPaises() {
  static const FormDecl d = codeForm("FichaPaises", "Paises", Label::Paises, "Pais", "Cod Pais:", "Pais:");
  return d;
}

const FormDecl& fichaCategorias() {
  static const FormDecl d =
      codeForm("FichaCategorias", "Categorias", Label::Categorias, "Categoria", "Cod Cat:", "Categoria:");
  return d;
}

const FormDecl& fichaCausaBaja() {
  static const FormDecl d = codeForm("FichaCausaBaja", "Causales de Baja", Label::CausalBaja, "Causal de Baja",
                                     "Cod Baja:", "Motivo Baja:");
  return d;
}

CodeForm::CodeForm(Workspace& ws, const FormDecl& decl, Request request, QWidget* parent)
    : FormWindow(ws, decl, request, parent) {}

bool CodeForm::checkBeforeSave() {
  QLineEdit* code = entry(*this, 0);
  QLineEdit* name = entry(*this, 1);
  if (!code || !name) return false;
  // A value the entries cannot take is refused there, once, with the range
  // they accept; what is left is a code or a name not given.
  if (!takeScreen()) return false;
  auto refuse = [this](QLineEdit* e, const QString& text) {
    workspace().message(QStringLiteral("ATENCION"), text);
    e->setFocus();
    return false;
  };
  const LabelDef& d = labelDef(decl().label);
  const char* rec = workspace().buffer(decl().label);
  if (fieldInt(rec, d.field(0)) == 0) return refuse(code, QStringLiteral("Debe Indicar el Codigo"));
  if (fieldText(rec, d.field(1)).empty()) return refuse(name, QStringLiteral("Debe Indicar el Nombre"));
  return true;
}

}  // namespace vt
