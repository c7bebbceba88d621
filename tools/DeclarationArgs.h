#pragma once

// Arguments naming one declaration on the command line: BPS MM/YYYY
// [--bpssub BPS], shared by the declaration commands.

#include <QStringList>
#include <optional>

#include "exchange/DeclarationCodec.h"
#include "core/Picture.h"
#include "tools/Tool.h"
#include "data/OpenRepair.h"
#include "data/Workspace.h"

namespace vt::tool {

struct DeclarationArgs {
  QString bps;
  QString bpssub;
  int32_t month = 0;
  QString toMonth;   // --to MM/YYYY, when the command takes it
  bool open = false;  // --open
  QStringList rest;   // arguments left over
};

// Reads BPS and MM/YYYY and the options; nothing (after a line on standard
// error) when they are not usable.
inline std::optional<DeclarationArgs> parseDeclarationArgs(const QStringList& args) {
  DeclarationArgs a;
  QStringList plain;
  for (int i = 0; i < args.size(); ++i) {
    const QString& s = args[i];
    if ((s == QLatin1String("--bpssub") || s == QLatin1String("--to")) && i + 1 < args.size()) {
      (s == QLatin1String("--to") ? a.toMonth : a.bpssub) = args[++i];
    } else if (s == QLatin1String("--open")) {
      a.open = true;
    } else {
      plain << s;
    }
  }
  if (plain.size() < 2) return std::nullopt;
  a.bps = plain.takeFirst();
  const auto month = Picture::of("@d14").parseDate(plain.takeFirst());
  if (!month || *month == 0) {
    usageError(QStringLiteral("month must be MM/YYYY"));
    return std::nullopt;
  }
  a.month = *month;
  a.rest = plain;
  return a;
}

// Loads the declaration into the workspace's Declaracion record buffer, and
// its company into Empresa, as the declarations list does for its actions.
// Prints a line and returns false when it is not stored, or when it could
// not be read (told as what it is, never as "not stored").
inline bool loadDeclaration(Workspace& ws, const DeclarationArgs& a, FILE* out) {
  ws.clear(Label::Declaracion);
  Declaracion& d = ws.rec<Label::Declaracion>();
  if (!d.BPS.setText(a.bps) || !d.BPSSUB.setText(a.bpssub)) return false;
  d.MES = a.month;
  if (const Status s = ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES); !s) {
    if (s.code != err::NotFound) {
      // A file that could not be opened has said so already.
      if (ws.isOpen(Label::Declaracion)) warnRecordRetrieval(ws, Label::Declaracion, s);
      return false;
    }
    std::fprintf(out, "ERROR\tNo existe la declaración de %s para el mes %s\n", a.bps.toLocal8Bit().constData(),
                 exchange::monthText(a.month).toLocal8Bit().constData());
    return false;
  }
  exchange::loadDeclarationCompany(ws);
  return true;
}

}  // namespace vt::tool
