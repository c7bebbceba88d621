#pragma once

#include <functional>

#include "desk/Window.h"

namespace vt {

class FormWindow;
class Workspace;

// Update forms by name, so that a list (a lower layer) opens the form its
// declaration names. The forms register themselves at start-up.
using FormFactory = std::function<FormWindow*(Workspace&, Request)>;

void registerForm(const char* name, FormFactory factory);
// True when a form of that name is registered.
bool hasForm(const char* name);
// A new form of that name for the request; null when none is registered.
FormWindow* makeForm(const char* name, Workspace& ws, Request request);

}  // namespace vt
