#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the built vantu-tool, whose path the test target defines as
// VANTU_TOOL, as a user would.

namespace vt::test {

// What one run of vantu-tool printed and how it ended.
struct ToolRun {
  int exitCode = -1;  // -1 when it crashed or did not end in time
  QString out;        // standard output; with ToolErrors::Merged standard error too
  QString err;        // standard error, unless merged into `out`
  // The lines of `out`, without empty ones.
  QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

enum class ToolErrors { Apart, Merged };

// vantu-tool --dir `folder` `args`, waited for at most `timeoutMs`.
inline ToolRun runTool(const QString& folder, const QStringList& args, ToolErrors errors = ToolErrors::Apart,
                       int timeoutMs = 60000) {
  QProcess p;
  if (errors == ToolErrors::Merged) p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(VANTU_TOOL), QStringList{QStringLiteral("--dir"), folder} + args);
  ToolRun r;
  if (!p.waitForFinished(timeoutMs)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace vt::test
