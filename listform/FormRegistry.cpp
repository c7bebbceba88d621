#include "listform/FormRegistry.h"

#include <map>
#include <string>

namespace vt {
namespace {

std::map<std::string, FormFactory>& registry() {
  static std::map<std::string, FormFactory> r;
  return r;
}

}  // namespace

void registerForm(const char* name, FormFactory factory) { registry()[name] = std::move(factory); }

bool hasForm(const char* name) { return registry().count(name) > 0; }

FormWindow* makeForm(const char* name, Workspace& ws, Request request) {
  auto it = registry().find(name);
  if (it == registry().end()) return nullptr;
  return it->second(ws, request);
}

}  // namespace vt
