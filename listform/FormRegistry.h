#pragma once

#include <functional>

#include "desk/Window.h"

namespace vt {

struct FormDecl;
class FormWindow;
class Workspace;

// The class of each update form, by its declaration, so that a list (a
// lower layer) opens the form its declaration names with the form's own
// rules. The program's table of windows registers them at start-up.
using FormFactory = std::function<FormWindow*(Workspace&, Request)>;

// `factory` makes the form's window; none: the generic form, for a form
// with no rules of its own.
void registerForm(const FormDecl& decl, FormFactory factory = {});
// True when the form of that declaration is registered.
bool hasForm(const FormDecl& decl);
// A new form of that declaration for the request; null when none is
// registered.
FormWindow* makeForm(const FormDecl& decl, Workspace& ws, Request request);

}  // namespace vt
