#include "report/ImprimeDeclaracion.h"

#include <QDateTime>
#include <QDir>
#include <cstring>
#include <memory>
#include <optional>

#include "report/DeclarationReport.h"
#include "data/LineFields.h"
#include "data/OpenRepair.h"
#include "data/SameKey.h"
#include "desk/PagePrinting.h"
#include "report/ReportStrings.h"

namespace vt {

namespace {

// Reads records of one label by one key through a cursor of its own, so
// that no record buffer of the workspace changes.
template <class R>
class LookUp {
 public:
  LookUp(Workspace& ws, Label l, KeyNo key) : m_label(l), m_key(key), m_cursor(ws.cursor(l, key)) {}
  // The record whose key value equals the one in `wanted`; nothing when
  // there is none.
  std::optional<R> find(const R& wanted) {
    if (!m_cursor) return std::nullopt;
    m_rows.clear();
    const char* w = reinterpret_cast<const char*>(&wanted);
    if (!m_cursor->seek(w, 1, m_rows) || m_rows.empty()) return std::nullopt;
    const Row& row = m_rows.front();
    if (row.record.size() < sizeof(R) || !sameKeyValue(m_label, m_key, row.record.data(), w))
      return std::nullopt;
    R found;
    std::memcpy(static_cast<void*>(&found), row.record.data(), sizeof(R));
    return found;
  }

 private:
  Label m_label;
  KeyNo m_key;
  std::unique_ptr<Cursor> m_cursor;
  std::vector<Row> m_rows;
};

// The header of the declaration a line belongs to, with its company's name;
// blank where the joined record is missing.
ReportHeader headerOf(Workspace& ws, const AuxDT& line, const QDateTime& runAt) {
  ReportHeader h;
  h.runAt = runAt;
  AuxDC wantDc;
  wantDc.BPS = line.BPS;
  wantDc.BPSSUB = line.BPSSUB;
  wantDc.MES = line.MES;
  if (auto dc = LookUp<AuxDC>(ws, Label::AuxDC, AuxDC::CLAVEBPSBPSSUBMES).find(wantDc)) {
    h.dc = *dc;
    Empresa wantEmp;
    wantEmp.BPS = dc->BPS;
    wantEmp.RUT = dc->RUT;
    if (auto emp = LookUp<Empresa>(ws, Label::Empresa, Empresa::CLAVEBPSRUT).find(wantEmp))
      h.NOMBRE = emp->NOMBRE;
  }
  return h;
}

// A work-file line with its worker's names.
ReportLine lineOf(LookUp<Trabajadores>& workers, const AuxDT& aux) {
  ReportLine line{aux, {}, {}, 0, 0};
  if (auto tra = workers.find(workerKeyOf(aux))) {
    line.APELLIDO1 = tra->APELLIDO1;
    line.NOMBRE1 = tra->NOMBRE1;
  }
  return line;
}

// The four files of the report, opened with repair; the ones this run
// opened are closed again when it ends, the others stay as they were.
class ReportFiles {
 public:
  explicit ReportFiles(Workspace& ws) : m_ws(ws) {}
  ~ReportFiles() {
    for (Label l : m_opened) m_ws.close(l);
  }
  // Empty when every file is open; else the text the program halts with.
  QString open() {
    for (Label l : {Label::AuxDC, Label::AuxDT, Label::Empresa, Label::Trabajadores}) {
      const bool was = m_ws.isOpen(l);
      const OpenOutcome outcome = openWithRepair(m_ws, l, /*mayCreate=*/true);
      if (!outcome.halt.isEmpty()) return outcome.halt;
      if (!was) m_opened.push_back(l);
    }
    return QString();
  }

 private:
  Workspace& m_ws;
  std::vector<Label> m_opened;
};

// Makes the remembered folder current again when something changed it.
struct FolderGuard {
  QString folder = QDir::currentPath();
  ~FolderGuard() {
    if (QDir::currentPath() != folder) QDir::setCurrent(folder);
  }
};

// One of the report's own messages, its buttons captioned by the display
// strings.
Button ask(Desk& desk, const ReportStrings& s, const QString& caption, const QString& text, Icon icon, int buttons,
           Button defaultButton) {
  return desk.message(Message{caption, text, icon, buttons, defaultButton, buttonCaptions(s, buttons)});
}

void note(Desk& desk, const ReportStrings& s, const QString& caption, const QString& text) {
  ask(desk, s, caption, text, Icon::Exclamation, Ok, Ok);
}

QString percentLine(int percent, const ReportStrings& s) {
  return QStringLiteral("%1").arg(percent, 3) + s.ProgWinPctText;
}

}  // namespace

ImprimeDeclaracion::ImprimeDeclaracion(Workspace& ws, ImprimeOptions options)
    : m_ws(ws), m_options(std::move(options)) {}

ImprimeResult ImprimeDeclaracion::run() {
  using Mode = ImprimeOptions::Mode;
  ImprimeResult result;
  FolderGuard folder;
  Desk& desk = m_ws.desk();
  ReportPassedTexts passed;
  passed.askPrvwDialogTitle = QStringLiteral("Vista Previa");
  passed.askPrvwDialogText = QStringLiteral("Desea una Vista Previa ?");
  const ReportStrings s = loadReportStrings(m_ws.folder(), m_options.stringsFile, passed);

  bool preview = m_options.mode == Mode::Preview;
  if (m_options.mode == Mode::Ask) {
    const Button b = ask(desk, s, s.AskPrvwDialogTitle, s.AskPrvwDialogText, Icon::Question, Yes | No | Cancel, Yes);
    if (b != Yes && b != No) return result;  // Cancel: nothing opened, no message
    preview = b == Yes;
  }

  ReportFiles files(m_ws);
  result.halt = files.open();
  if (!result.halt.isEmpty()) return result;

  int64_t total = 0;
  m_ws.count(Label::AuxDT, total);
  int rowsRead = 0;
  int percent = 0;

  std::unique_ptr<DeclarationReport> report;
  bool cancelled = false;  // the user confirmed the cancel
  bool escaped = false;    // ... asked for with Esc
  bool partial = false;    // ... and asked to preview what was made
  {
    auto progress = desk.reportProgress(preview ? s.ProgWinTitlePrvw : s.ProgWinTitlePrnt);
    progress->setPercent(0);
    progress->setText(s.ProgWinUsrText, percentLine(0, s));
    const QDateTime runAt = QDateTime::currentDateTime();
    auto cursor = m_ws.cursor(Label::AuxDT, AuxDT::CLAVEBPSBPSSUBMESPAISTIPODOC);
    LookUp<Trabajadores> workers(m_ws, Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO);
    Row last;
    bool haveLast = false;
    while (cursor) {
      std::vector<Row> batch;
      const Status st = cursor->forward(haveLast ? &last : nullptr, kStep, batch);
      if (!st && st.code != err::NoRecord) {
        warnRecordRetrieval(m_ws, Label::AuxDT, st);
        break;
      }
      if (batch.empty()) break;
      for (const Row& row : batch) {
        AuxDT aux;
        std::memcpy(static_cast<void*>(&aux), row.record.data(),
                    std::min(sizeof aux, row.record.size()));
        if (!report) report = std::make_unique<DeclarationReport>(headerOf(m_ws, aux, runAt));
        report->addLine(lineOf(workers, aux));
        ++rowsRead;
        if (percent < 100 && total > 0) {
          const int now = int(std::min<int64_t>(100, int64_t(rowsRead) * 100 / total));
          if (now != percent) {
            percent = now;
            progress->setPercent(percent);
            progress->setText(s.ProgWinUsrText, percentLine(percent, s));
          }
        }
      }
      last = batch.back();
      haveLast = true;
      if (!progress->poll()) continue;
      // Cancel or Esc while the report runs.
      const bool byEsc = progress->escaped();
      if (ask(desk, s, s.CancelAreYouSureTitle, s.CancelAreYouSureText, Icon::Question, Yes | No, No) != Yes)
        continue;
      if (preview && report && report->pagesMade() >= 1) {
        const Button b =
            ask(desk, s, s.CancelPrvwPartialTitle, s.CancelPrvwPartialText, Icon::Question, Yes | No | Ignore, No);
        if (b == Ignore) continue;
        partial = b == Yes;
      }
      cancelled = true;
      escaped = byEsc;
      break;
    }
  }  // the progress window closes

  if (cancelled && !partial) {
    if (preview) return result;
    // Printing directly, the pages made so far are printed, unless the run
    // was left with Esc: then they are discarded.
    if (escaped) report.reset();
  }
  if (report && !cancelled) report->finish();

  PrinterPort* printer = m_options.printer;
  std::unique_ptr<QtPrinterPort> defaultPort;
  auto printerToUse = [&]() -> PrinterPort& {
    if (!printer) {
      defaultPort = std::make_unique<QtPrinterPort>(reportPrinter());
      printer = defaultPort.get();
    }
    return *printer;
  };
  auto printFailed = [&] {
    desk.tell(QStringLiteral("ATENCION"), QStringLiteral("No se pudo imprimir la Declaración."));
  };

  const QString title = QString::fromLatin1(kTitle);
  if (preview) {
    // The preview speaks of the document, not of the procedure.
    const QString documentTitle = QString::fromUtf8(kDocumentTitle);
    if (!report || report->pageCount() == 0) {
      note(desk, s, s.NothingToPrvwTitle, s.NothingToPrvwText);
      return result;
    }
    result.pages = report->pageCount();
    if (!desk.preview(*report, documentTitle)) return result;
    result.completed = printPages(*report, printerToUse(), title);
    if (!result.completed) printFailed();
    return result;
  }

  if (!report || report->pageCount() == 0) {
    note(desk, s, s.NothingToPrntTitle, s.NothingToPrntText);
    return result;
  }
  result.pages = report->pageCount();
  if (m_options.mode == Mode::Pdf) {
    result.completed = writePdf(*report, m_options.pdfPath, title);
    if (!result.completed)
      desk.tell(QStringLiteral("ATENCION"),
                QStringLiteral("No se pudo escribir el archivo|%1").arg(m_options.pdfPath));
    return result;
  }
  const bool printed = printPages(*report, printerToUse(), title);
  if (!printed) printFailed();
  // Completed only when printed to the end.
  result.completed = printed && !cancelled;
  return result;
}

}  // namespace vt
