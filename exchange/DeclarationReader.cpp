/*
 * Reads a text file line by line and passes the typed lines found between block markers to a
 * LineSink. One flag tells whether the scan is inside a block. The sink can end the scan by
 * returning false and the progress by its poll, and the result records which.
 */
#include "exchange/DeclarationReader.h"

namespace vt::exchange {
namespace {
constexpr int64_t kProgressEvery = 512;

void report(Progress* p, const QString& stage, int64_t lines, const TextLineFile& f) {
  p->setText(stage, QStringLiteral("Líneas leídas: %1").arg(lines));
  const int64_t size = f.size();
  p->setPercent(size > 0 ? int(f.bytesRead() * 100 / size) : 100);
}
}  // namespace

ScanResult DeclarationReader::scan(LineSink& sink, Progress* progress, const QString& stage, bool digest) {
  ScanResult r;
  TextLineFile file(m_path);
  file.setHashing(digest);
  r.status = file.open();
  if (!r.status) {
    r.end = ScanResult::End::Unreadable;
    return r;
  }
  ArchivoTXT rec;
  bool inBlock = false;
  for (;;) {
    const Status s = file.next(rec);
    if (s.code == err::NoRecord) break;
    if (!s) {
      r.status = s;
      r.end = ScanResult::End::Unreadable;
      return r;
    }
    ++r.lines;
    if (progress && r.lines % kProgressEvery == 0) {
      report(progress, stage, r.lines, file);
      if (progress->poll()) {
        r.end = ScanResult::End::Cancelled;
        return r;
      }
    }
    if (!inBlock) {
      if (rec.TEXTO == kStartMarker) {
        inBlock = true;
        ++r.blocks;
      }
      continue;
    }
    if (rec.TEXTO == kEndMarker) {
      inBlock = false;
      continue;
    }
    const LineLayout* layout = layoutOf(rec.TEXTO.bytes[0]);
    // Skipped lines have been counted already, so the number given to the sink remains the place
    // in the file.
    if (!layout) continue;
    if (!sink.line(*layout, rec, r.lines)) {
      r.end = ScanResult::End::Stopped;
      return r;
    }
  }
  if (progress) report(progress, stage, r.lines, file);
  // Taken only here, so a scan that ended early returns an empty digest.
  r.digest = file.digest();
  return r;
}

}  // namespace vt::exchange
