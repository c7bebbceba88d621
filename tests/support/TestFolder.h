#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/ScriptedDesk.h"
#include "tests/support/TestServer.h"
#include "data/Workspace.h"

namespace vt::test {

// A fresh, empty data folder for one test, removed afterwards, with a
// scripted desk that records every message. On the server engine the
// folder's data set is a fresh schema of the test server.
struct TestFolder {
  TestFolder() = default;
  explicit TestFolder(Engine e) {
    if (e == Engine::Server) server = std::make_unique<ServerSchema>(dir.path());
  }
  bool onServer() const { return server != nullptr; }
  QTemporaryDir dir;
  ScriptedDesk desk;
  std::unique_ptr<ServerSchema> server;
  QString path() const { return dir.path(); }
  QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
  // Whether the data set holds the disk file `diskName` ("Empresa.tps"):
  // the file in the folder, or its table in the server's schema.
  bool holds(const char* diskName) const {
    if (!server) return QDir(dir.path()).exists(QString::fromLatin1(diskName));
    const LabelDef* def = nullptr;
    for (const LabelDef* d : allLabels()) {
      if (!d->isAlias() && QLatin1String(d->diskName) == QLatin1String(diskName)) def = d;
    }
    if (!def) return false;
    ServerClient c(server->serverUri());
    return c.one("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = '" + server->name().toStdString() +
                 "' AND tablename = '" + def->table + "'") == "1";
  }
  std::unique_ptr<Workspace> workspace(const QString& procedure = QStringLiteral("Test")) {
    return std::make_unique<Workspace>(dir.path(), desk, procedure);
  }
  // Sets how long a bulk writer waits for its turn ([Datos] EsperaEscritura
  // of VT.INI), keeping what VT.INI says already (the data set's server).
  void setWriterWait(int seconds) const {
    QFile f(file(QStringLiteral("VT.INI")));
    QByteArrayList kept;
    if (f.open(QIODevice::ReadOnly)) {
      for (const QByteArray& l : f.readAll().split('\n')) {
        if (!l.startsWith("EsperaEscritura=")) kept << l;
      }
    }
    f.close();
    QByteArray text = kept.join('\n');
    if (!text.contains("[Datos]")) text += "\n[Datos]\n";
    text.replace("[Datos]\n", "[Datos]\nEsperaEscritura=" + QByteArray::number(seconds) + "\n");
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
  }
};

}  // namespace vt::test
