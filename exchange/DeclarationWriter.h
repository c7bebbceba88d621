#pragma once

#include <QString>

#include "core/Sha256.h"
#include "data/Layouts.h"
#include "data/Status.h"
#include "data/TextLineFile.h"
#include "data/WorkerGaps.h"
#include "data/Workspace.h"

namespace vt::exchange {

class FileCheck;

// Where the writer puts a declaration file's lines: a line file on disk,
// or nothing but the digest of what a file would hold. Either way it
// keeps the SHA-256, size and line count of the bytes the file holds now
// (every line with its CR LF), as the register records them.
class FileOutput {
 public:
  // Into `file`, which must be open; without one, only the digest.
  explicit FileOutput(TextLineFile* file = nullptr) : m_file(file) {}
  // Every line added from now on also goes through `check`, which starts
  // again when the lines are removed.
  void check(FileCheck* check) { m_check = check; }
  // Appends `line` and CR LF.
  Status add(std::string_view line);
  // Removes every line.
  Status empty();
  // The digest of the bytes held now, lowercase hex.
  QString sha256() const;
  int64_t size() const { return m_size; }
  int64_t lines() const { return m_lines; }

 private:
  TextLineFile* m_file;
  FileCheck* m_check = nullptr;
  Sha256 m_hash;
  int64_t m_size = 0;
  int64_t m_lines = 0;
};

// Writes one stored declaration into a line file in the layout of
// DeclarationFormat.h: start marker, Tipo1, Tipo2, Tipo3 under contract,
// then for every line of the declaration in key order its Tipo4, its Tipo5
// when the line has a period, leaving date or cause, and its Tipo6, and the
// end marker. Reads Empresa, DeclaraTra, Trabajadores and TrabEmpre through
// the workspace's record buffers (by key, read-only); changes no data file.
class DeclarationWriter {
 public:
  struct Outcome {
    bool complete = false;  // every line and the end marker were written
    // Why the declaration stopped (missing worker data, a value that does
    // not fit its field); the file has been emptied then. Empty otherwise.
    QString problem;
    // Every worker of the declaration that lacks data for the file, each
    // once, in the order of the lines; the file is empty when any is.
    std::vector<MissingWorker> missing;
    Status io;  // a failure to write the file
    // A failure to read the data; `unread` names the file. Nothing written
    // from then on may be used.
    Status read;
    Label unread = Label::Empresa;
    // The digest of the declaration's header and every line read for the
    // file (DeclarationDigest, data/GeneratedFiles.h); empty when the
    // lines were not all read.
    QString declarationDigest;
    bool ok() const { return io.ok() && read.ok(); }
  };

  explicit DeclarationWriter(Workspace& ws) : m_ws(ws) {}

  // Appends the declaration `d` to `file`, which must be open, reading
  // every record in one read transaction, so the file shows one state of
  // the data while others save. Every line is gone through: the workers
  // with missing data (all of them, each once) and the first value that
  // does not fit are named in `problem`, and the file is then emptied. A record that cannot be read (a file that cannot be opened, a
  // read error) stops it with `read` set; a record that is not stored reads
  // as cleared, as the declaration's layout says.
  Outcome write(FileOutput& file, const Declaracion& d);
  Outcome write(TextLineFile& file, const Declaracion& d) {
    FileOutput sink(&file);
    return write(sink, d);
  }

  // The lines of a declaration have a Tipo5 line when the 32-bit sum of
  // their nine dates and the leaving cause is greater than 1.
  static bool hasPeriods(const DeclaraTra& t);

 private:
  // The company with key (bps, rut) as the file shows it: the stored
  // record, or a cleared one, with the declaration's own BPS and RUT.
  Status company(const Text<14>& bps, const Text<14>& rut, Empresa& shown);

  Workspace& m_ws;
};

// The name of a declaration's file: BPS without trailing blanks, "-",
// MMYYYY, ".txt" ("2143256-052014.txt"). Empty when the BPS cannot be part
// of a file name (a slash, a backslash, "..", a control character or one of
// < > : " | ? *), so that no file is ever written outside the data folder.
QString declarationFileName(const Declaracion& d);

}  // namespace vt::exchange
