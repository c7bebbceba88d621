#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "data/Layouts.h"

namespace vt {

// The fixed values a form offers for a field, each with the text the form
// shows for it: the codes of a number field (options, drop-downs) or the
// texts of a text field. The forms offer these, and every loader takes a
// file's value only when it is one of them.
struct FieldChoices {
  Label label;
  const char* field;  // without prefix
  std::vector<std::pair<int, const char*>> numbers;        // value, caption
  std::vector<std::pair<const char*, const char*>> texts;  // value as stored, caption
  const char* what;  // what a value is, for a message: "un departamento"
  std::vector<QString> folded = {};  // the texts as matchChoice compares them
};

// The choices of a field (named without prefix) of a label; nothing for a
// field whose form takes any value. An alias shares its file's choices.
const FieldChoices* fieldChoices(Label l, const char* field);

// The stored form of a text `value` among the choices: the listed text
// whose letters match regardless of case and accents ("montevideo",
// "Paysandú"), or nothing when none does.
std::optional<const char*> matchChoice(const FieldChoices& c, const QString& value);

// How many characters the form's entry of a text field takes: fewer than
// the field holds for a few fields (a worker's telephone: 20 of 30), the
// field's width otherwise.
int typedWidth(Label l, const char* field);

}  // namespace vt
