#pragma once

// The fields of a declaration line as the program offers them, declared
// once for the line form and for the lines taken from a payroll file: the
// values (and captions) of the option fields, the defaults of a new line,
// and the worker a line names.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Layouts.h"

namespace vt {

// One value of an option field with the caption of its radio button.
struct LineOption {
  uint16_t value;
  const char* caption;
};

// The option fields of a line (DECLARA, CONCEPTO, TIPOREMUNERACION,
// TIPOAPORTA, TIPOAPORTACION), named without prefix, with their values in
// the order the form shows them.
struct LineOptionField {
  const char* field;
  std::span<const LineOption> options;
};
std::span<const LineOptionField> lineOptionFields();

// The options of a field; empty for a field that is not an option field.
std::span<const LineOption> lineOptions(std::string_view field);

// True when `value` is one of the options of the option field `field`,
// and for any value of a field that is not an option field.
bool lineOptionAllowed(std::string_view field, int64_t value);

// The options as an option group of a form declares its radio buttons.
std::vector<std::pair<int, const char*>> lineOptionItems(std::string_view field);

// A new line's defaults: concept 1, pay type 1, sector 4 (construction),
// permanent worker (DECLARA 1), contribution type 1. Every other field is
// left as it is (the declaration's key, the primed zeros and blanks).
void setNewLineDefaults(DeclaraTra& line);

// The worker a line names: a Trabajadores record holding only its key
// (country, document type, document) as the line holds it. Fit for the
// print line too, which carries the same three fields.
template <class Line>
Trabajadores workerKeyOf(const Line& line) {
  Trabajadores w;
  w.PAIS = line.PAIS;
  w.TIPO = line.TIPO.view();
  w.DOCUMENTO = line.DOCUMENTO.view();
  return w;
}

// True when two records (lines, workers, links, print lines) name the same
// worker: the same country and, as the keys compare them, the same
// document type and document.
template <class A, class B>
bool sameWorkerKey(const A& a, const B& b) {
  return a.PAIS == b.PAIS && sameKey(a.TIPO, b.TIPO) && sameKey(a.DOCUMENTO, b.DOCUMENTO);
}

}  // namespace vt
