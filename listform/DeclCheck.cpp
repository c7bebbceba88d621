/*
 * Walks a list or form declaration and collects a line of text for each reference that does not
 * resolve. The public functions start a Checker, whose list() and form() pass down a growing
 * prefix saying where they are; the small checks field(), key() and picture() append to the shared
 * `faults`. A fault does not stop the walk, so one run reports as many as it can. Forms lead into
 * the lists they open, while a list only has the name of its form looked up.
 */
#include "listform/DeclCheck.h"

#include <set>

#include "listform/FormRegistry.h"
#include "core/Picture.h"

namespace vt {
namespace {

class Checker {
 public:
  QStringList faults;

  void list(const ListDecl& d, const QString& where) {
    const QString at = where + QString::fromLatin1(d.name ? d.name : "?") + u':';
    // Lists are told apart by address. One that several look-ups open is checked once and reported
    // under the place that reached it first.
    if (!m_lists.insert(&d).second) return;
    const LabelDef& l = labelDef(d.label);
    for (const ColumnDecl& c : d.columns) {
      const QString col = at + QString::fromUtf8(c.header ? c.header : "?") + u':';
      // A negative join means the list's own file. The range test comes first because the next
      // branch indexes `joins` with this number.
      if (c.join >= int(d.joins.size())) faults << col + QStringLiteral(" no join %1").arg(c.join);
      else if (c.field) field(c.join >= 0 ? d.joins[size_t(c.join)].label : d.label, c.field, col);
      else if (!c.value) faults << col + QStringLiteral(" neither a field nor a value");
      picture(columnPicture(d, c), col);
    }
    for (const JoinDecl& j : d.joins) key(j.label, KeyNo{j.key}, at + QStringLiteral(" join of %1:").arg(labelDef(j.label).name));
    for (const TabDecl& t : d.tabs) {
      const QString tab = at + QString::fromUtf8(t.caption) + u':';
      // A tab may carry -1 for no key, which key() would refuse; that is why the test is written
      // out here.
      if (t.key >= l.keyCount() || t.key < -1) faults << tab + QStringLiteral(" no key %1 in %2").arg(t.key).arg(l.name);
      if (t.locator) field(d.label, t.locator, tab);
      // The key number is tested again because the fault above does not leave the loop, and
      // l.key() needs a valid one. A range of 3 components on a key of 2 is a fault.
      if (d.rangeComponents > 0 && t.key >= 0 && t.key < l.keyCount() &&
          d.rangeComponents > int(l.key(KeyNo{t.key}).components.size()))
        faults << tab + QStringLiteral(" a range longer than its key");
    }
    if (d.form && !hasForm(d.form())) faults << at + QStringLiteral(" no form %1").arg(QString::fromLatin1(d.form().name));
  }

  void form(const FormDecl& d) {
    const QString at = QString::fromLatin1(d.name) + u':';
    // One set serves the tabs, the controls below them and nested children, so a name must be
    // unique in the whole form.
    std::set<QString> names;
    for (const FormTab& t : d.tabs) controls(d, t.controls, at, names);
    controls(d, d.below, at, names);
    for (const ReadDecl& r : d.reads) {
      const QString rd = at + QStringLiteral(" read of %1:").arg(labelDef(r.label).name);
      key(r.label, r.key, rd);
      for (const FieldCopy& c : r.probe) {
        // `to` is a field of the file being read, `from` one of the file that supplies the value.
        field(r.label, c.to, rd);
        field(r.from, c.from, rd);
      }
    }
  }

 private:
  void controls(const FormDecl& d, const std::vector<ControlDecl>& cs, const QString& at, std::set<QString>& names) {
    for (const ControlDecl& c : cs) {
      const QString name = controlName(c);
      const QString here = at + u' ' + name + u':';
      if (name.isEmpty()) faults << here + QStringLiteral(" no name");
      else if (!names.insert(name).second) faults << here + QStringLiteral(" named twice");
      switch (c.kind) {
        case ControlKind::Entry:
        case ControlKind::Check:
        case ControlKind::Combo:
        case ControlKind::Options:
          field(c.label, c.field, here);
          break;
        case ControlKind::Display:
          // A display that computes its value needs no field.
          if (!c.value) field(c.label, c.field, here);
          break;
        default:
          break;
      }
      picture(controlPicture(c), here);
      if (c.lookup) {
        const LookupDecl& l = *c.lookup;
        key(l.label, l.key, here);
        // The probe goes from the control's file to the looked-up file and the copy comes back, so
        // `to` and `from` swap files between the two loops.
        for (const FieldCopy& p : l.probe) {
          field(l.label, p.to, here);
          field(c.label, p.from, here);
        }
        for (const FieldCopy& p : l.copy) {
          field(c.label, p.to, here);
          field(l.label, p.from, here);
        }
        for (const char* b : l.blankOnCancel) field(c.label, b, here);
        if (!l.list) faults << here + QStringLiteral(" a look-up without a list");
        else if (l.list().label != l.label) faults << here + QStringLiteral(" a look-up whose list shows another file");
        else list(l.list(), here + u' ');
      }
      if (c.kind == ControlKind::List) {
        if (!c.list) {
          faults << here + QStringLiteral(" a list without its declaration");
        } else {
          const ListDecl& inner = c.list();
          for (const FieldCopy& r : c.range) {
            field(inner.label, r.to, here);
            // The range values come from the form's own file, d.label, not from the control's
            // label.
            field(d.label, r.from, here);
          }
          list(inner, here + u' ');
        }
      }
      controls(d, c.children, at, names);
    }
  }

  void field(Label l, const char* name, const QString& here) {
    if (!name) {
      faults << here + QStringLiteral(" no field named");
      return;
    }
    if (labelDef(l).fieldIndex(name) < 0)
      faults << here + QStringLiteral(" no field %1 in %2").arg(QString::fromLatin1(name), labelDef(l).name);
  }
  void key(Label l, KeyNo k, const QString& here) {
    if (k.index < 0 || k.index >= labelDef(l).keyCount())
      faults << here + QStringLiteral(" no key %1 in %2").arg(k.index).arg(labelDef(l).name);
  }
  void picture(const QString& p, const QString& here) {
    // An empty picture means none was given and is not a fault.
    if (!p.isEmpty() && !Picture::parse(p)) faults << here + QStringLiteral(" bad picture %1").arg(p);
  }

  std::set<const ListDecl*> m_lists;
};

}  // namespace

QStringList declarationFaults(const ListDecl& d) {
  // A new Checker for each call, so lists visited earlier are checked again.
  Checker c;
  c.list(d, QString());
  return c.faults;
}

QStringList declarationFaults(const FormDecl& d) {
  Checker c;
  c.form(d);
  return c.faults;
}

}  // namespace vt
