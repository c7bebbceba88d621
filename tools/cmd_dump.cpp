#include <QByteArray>
#include <cstdio>

#include "data/Layouts.h"
#include "core/Picture.h"
#include "tools/Tool.h"
#include "data/Workspace.h"

namespace vt::tool {
namespace {

const LabelDef* labelByName(const QString& name) {
  for (const LabelDef* d : allLabels()) {
    if (name.compare(QLatin1String(d->name), Qt::CaseInsensitive) == 0) return d;
  }
  return nullptr;
}

// One field as the dump shows it: text without trailing blanks, dates
// dd/mm/yyyy, months mm/yyyy, amounts in their shortest decimal form.
QString show(const char* record, const FieldDef& f) {
  switch (f.kind) {
    case FieldKind::Text: {
      // One record per line, fields apart by tabs: a tab, a line end or a
      // backslash inside a text is written escaped.
      QString s;
      for (QChar c : fromCp1252(fieldText(record, f))) {
        switch (c.unicode()) {
          case '\\': s += QStringLiteral("\\\\"); break;
          case '\t': s += QStringLiteral("\\t"); break;
          case '\n': s += QStringLiteral("\\n"); break;
          case '\r': s += QStringLiteral("\\r"); break;
          default: s += c;
        }
      }
      return s;
    }
    case FieldKind::Amount:
      return QString::fromStdString(shortestDecimal(fieldReal(record, f)));
    case FieldKind::Date:
    case FieldKind::Month: {
      const int64_t v = fieldInt(record, f);
      static const Picture day = Picture::of("@d6");
      static const Picture month = Picture::of("@d14");
      const QString s = (f.kind == FieldKind::Date ? day : month).formatDate(int32_t(v));
      // A day number outside the calendar is shown as it is stored.
      return s.isEmpty() && v != 0 ? QString::number(v) : s;
    }
    case FieldKind::Code:
    case FieldKind::Count:
      break;
  }
  return QString::number(fieldInt(record, f));
}

// Prints every record of a label in the order of its first key, one line
// each, its fields separated by tabs, in UTF-8. Messages go to standard
// error so that the output holds records only.
int run(Context& c) {
  if (c.args.size() != 1) return usageError(QStringLiteral("usage: dump LABEL"));
  const LabelDef* d = labelByName(c.args[0]);
  if (!d) return usageError(QStringLiteral("dump: no such file label: %1").arg(c.args[0]));
  c.desk.setOut(stderr);
  Workspace ws(c.folder, c.desk, QStringLiteral("dump"));
  if (!ws.open(d->label)) return 1;
  ws.clear(d->label);
  if (!ws.set(d->label, KeyNo{0})) return 1;
  Status s;
  while ((s = ws.next(d->label))) {
    QString line;
    for (int i = 0; i < d->fieldCount(); ++i) {
      if (i > 0) line += u'\t';
      line += show(ws.buffer(d->label), d->field(i));
    }
    line += u'\n';
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), c.out);
  }
  std::fflush(c.out);
  if (s.code != err::NoRecord) {
    std::fprintf(stderr, "%s\n", s.text.toUtf8().constData());
    return 1;
  }
  return 0;
}

Register r({"dump", "dump LABEL", run});

}  // namespace
}  // namespace vt::tool
