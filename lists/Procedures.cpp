/*
 * Keeps the procedures in one map by name; registering a name again replaces its earlier entry.
 */
#include "Procedures.h"

#include <map>
#include <string>

#include "Workspace.h"

namespace vt {
namespace {

std::map<std::string, Procedure>& registry() {
  static std::map<std::string, Procedure> r;
  return r;
}

}  // namespace

void registerProcedure(const char* name, Procedure p) { registry()[name] = std::move(p); }

bool hasProcedure(const char* name) { return registry().count(name) > 0; }

// Takes over `ws` in either case: when the name is unknown, the workspace is destroyed.
bool startProcedure(const char* name, std::unique_ptr<Workspace> ws) {
  auto it = registry().find(name);
  if (it == registry().end()) return false;
  it->second(std::move(ws));
  return true;
}

}  // namespace vt
