#pragma once

// The register of generated declaration files (Generados): a row for every
// file the generation writes, whatever writes it (the declarations list,
// vantu-tool generate, the month run), kept when its declaration is
// deleted. It tells which file was generated when and from what, and
// whether the declaration changed after it.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <optional>
#include <vector>

#include "data/Layouts.h"
#include "data/Status.h"
#include "data/Workspace.h"

namespace vt {

// Generados:RESULTADO.
enum class GeneratedOutcome : uint8_t {
  Generated = 1,   // generated whole
  WithErrors = 2,  // generated with errors: the file was left empty
};

// The digest of a declaration as the register keeps it (Generados:HUELLA):
// BLAKE2b-256 over the header's fields and then every line's fields, in the
// lines' key order, each field by its value (texts without trailing
// blanks), so that two reads of the same stored declaration give the same
// digest and a line changed, added, removed or moved, or a header field
// changed, gives another. BLAKE2b rather than SHA-256 since the list works
// it out for every row it shows, and it is the faster of the two here.
class DeclarationDigest {
 public:
  explicit DeclarationDigest(const Declaracion& header);
  void add(const DeclaraTra& line);
  // The digest in lowercase hex.
  QString hex() const;

 private:
  QCryptographicHash m_hash{QCryptographicHash::Blake2b_256};
};

// The digest of the declaration `header` over its stored lines, read now.
Status declarationDigest(Workspace& ws, const Declaracion& header, QString& hex);

// Adds `row` to the register in a transaction of its own (lock wait 2
// seconds). The register file is made when missing.
Status recordGenerated(Workspace& ws, const Generados& row);

// The register as it stands, for readers that must not make it: false when
// the data set has no register yet (no file on disk and no server).
bool hasRegister(const QString& folder);

// The last file generated whole (RESULTADO 1) of the declaration (bps,
// bpssub, mes), nothing when none was; a read failure gives its status.
// Cheap: one backward keyset read on the declaration's key, whatever the
// register's size. A register that is not there holds nothing.
Status lastGenerated(Workspace& ws, const Text<14>& bps, const Text<14>& bpssub, int32_t mes,
                     std::optional<Generados>& out);

// Whether the stored declaration `current` differs from what it was when
// the file `row` was generated: its count or totals are not those the file
// states, or else the digest of its header and lines is not the row's.
Status changedSince(Workspace& ws, const Declaracion& current, const Generados& row, bool& changed);

// The rows of the register, in key order: those of month `month` (a month's
// day number; 0 for every month), and of the company `bps` (as declaring or
// contracting company does not matter: Generados:BPS; empty for all).
Status generatedRows(Workspace& ws, int32_t month, const QString& bps, std::vector<Generados>& out);

// The rows whose file had the SHA-256 `hex`, in the order they were made.
Status generatedWithDigest(Workspace& ws, const QString& hex, std::vector<Generados>& out);

// "Generado" / "Generado con Errores".
QString generatedOutcomeText(uint8_t resultado);

}  // namespace vt
