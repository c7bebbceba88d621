/*
 * Keeps one process-wide table of form factories, which registerForm must fill before makeForm can
 * build a form.
 */
#include "listform/FormRegistry.h"

#include <map>

#include "listform/FormWindow.h"

namespace vt {
namespace {

std::map<const FormDecl*, FormFactory>& registry() {
  static std::map<const FormDecl*, FormFactory> r;
  return r;
}

}  // namespace

void registerForm(const FormDecl& decl, FormFactory factory) {
  // The lambda holds a reference, so decl must outlive its entry.
  if (!factory) factory = [&decl](Workspace& ws, Request r) { return new FormWindow(ws, decl, r); };
  // The key is the address: a copied declaration is not found, and registering again replaces the
  // factory.
  registry()[&decl] = std::move(factory);
}

bool hasForm(const FormDecl& decl) { return registry().count(&decl) > 0; }

FormWindow* makeForm(const FormDecl& decl, Workspace& ws, Request request) {
  auto it = registry().find(&decl);
  if (it == registry().end()) return nullptr;
  return it->second(ws, request);
}

}  // namespace vt
