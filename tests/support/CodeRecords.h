#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::test {

// A record of a code file: its code and its name.
struct Code {
  uint16_t code;
  const char* name;  // Windows-1252
};

// Adds `codes` to the code file `l` (Paises, Categorias or CausalBaja),
// whose first two fields are the code and the name.
inline void addCodes(Workspace& ws, Label l, const std::vector<Code>& codes) {
  const LabelDef& d = labelDef(l);
  for (const Code& c : codes) {
    ws.clear(l);
    setFieldInt(ws.buffer(l), d.field(0), c.code);
    setFieldText(ws.buffer(l), d.field(1), c.name);
    ASSERT_TRUE(ws.add(l));
  }
}

}  // namespace vt::test
