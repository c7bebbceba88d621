/*
 * Writes one small sample table in each file format and reads the result back with independent
 * means: splitting text, an XML reader, or unzipping the office files first. What is read is
 * compared with one shared set of expected cells, so the formats are held to the same content. The
 * tests run for every file format then cover how a file is replaced, its permissions and the
 * messages on failure. For the permission failures a child process does the writing.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "core/Dates.h"
#include "export/ExportTable.h"
#include "tests/export/ExportTestSupport.h"
#include "export/ExportWriters.h"

namespace vt {
namespace {

using Grid = std::vector<QStringList>;

// A small list with accented text, a leading-zero number, an amount, a date
// and a signed count; one text a spreadsheet would take for a formula, one
// holding the separator and quotes.
struct Sample {
  // The pictures decide both the displayed text and, in a spreadsheet, the type of the cell.
  // LONGITUD is used only for the column widths.
  std::vector<QHLEntry> qhl{{1, "Documento", 32, "@s16", 0},
                            {2, "Nombre", 60, "@s30", 0},
                            {3, "Haberes", 40, "@n10.2", 0},
                            {4, "Fecha", 40, "@d6", 0},
                            {5, "Jornales", 24, "@n-6", 0}};
  // The second row holds the edge cases: 0.005 has to round up to 0.01, and a date of 0 means no
  // date.
  std::vector<ExportRow> rows{
      {"0012345", "Pérez & Núñez <SA>", 1234.5, double(*makeDate(15, 3, 2024)), 22.0},
      {"0000099", "=SUMA(A1;B1)", 0.005, 0.0, -3.0},
      {"0000100", "Casa \"Sol\"; Ltda", 10.0, double(*makeDate(1, 12, 1999)), 0.0}};
  QStringList parameters{"1,2,3,4,5,", ";"};
  // Declared last because it is built from the entries, rows and parameters above.
  ExportTable table{qhl, rows, parameters, "Lista de prueba ñ"};

  QStringList headers() const { return {"Documento", "Nombre", "Haberes", "Fecha", "Jornales"}; }
  // The texts as displayed, before any escaping or quoting that a format adds. Tests of HTML, XML
  // and Word compare with these directly.
  Grid cells() const {
    return {{"0012345", "Pérez & Núñez <SA>", "1,234.50", "15/03/2024", "22"},
            {"0000099", "=SUMA(A1;B1)", "0.01", "", "-3"},
            {"0000100", "Casa \"Sol\"; Ltda", "10.00", "01/12/1999", "0"}};
  }
};

struct Folder {
  QTemporaryDir dir;
  QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
  // Hidden files are included so that a temporary file left behind by a writer is noticed.
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

// A file that cannot be opened gives an empty result, so the comparisons that follow fail instead
// of crashing.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text beginning with an equals sign gets an apostrophe so that a spreadsheet does not run it.
// Cells with the separator or quotes are quoted, with inner quotes doubled. The last, empty piece
// of the split shows that the final line also ends in CR LF.
TEST(ExportWriters, AsciiLinesAreFormattedQuotedAndFormulaSafe) {
  Sample s;
  Folder folder;
  const QString path = folder.file("lista.txt");
  ASSERT_TRUE(writeExport(ExportFormat::Ascii, s.table, path).ok());
  const QString text = QString::fromUtf8(readAll(path));
  EXPECT_EQ(text.split(QStringLiteral("\r\n")),
            (QStringList{"Documento;Nombre;Haberes;Fecha;Jornales",
                         "0012345;Pérez & Núñez <SA>;1,234.50;15/03/2024;22",
                         "0000099;\"'=SUMA(A1;B1)\";0.01;;-3",
                         "0000100;\"Casa \"\"Sol\"\"; Ltda\";10.00;01/12/1999;0", ""}));
}

TEST(ExportWriters, HtmlIsUtf8WithEscapedCells) {
  Sample s;
  Folder folder;
  const QString path = folder.file("lista.html");
  ASSERT_TRUE(writeExport(ExportFormat::Html, s.table, path).ok());
  const QByteArray bytes = readAll(path);
  EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\"/>"));
  // The literal is split after \xb1 because a hexadecimal escape takes every hex digit that
  // follows, and the e of "ez" would become part of it.
  EXPECT_TRUE(bytes.contains("P\xc3\xa9rez &amp; N\xc3\xba\xc3\xb1" "ez &lt;SA&gt;"));

  // Reading the page with an XML reader also proves that it is well formed, with every element
  // closed.
  QXmlStreamReader xml(bytes);
  QString title;
  QStringList headers;
  Grid cells;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // The header row starts before any th was read, so the headers are still empty and it adds no
    // row to the cells; each later tr adds one.
    if (xml.name() == u"title") title = xml.readElementText();
    else if (xml.name() == u"th") headers << xml.readElementText();
    else if (xml.name() == u"tr" && !headers.isEmpty()) cells.emplace_back();
    else if (xml.name() == u"td") cells.back() << xml.readElementText();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(title, QStringLiteral("Lista de prueba ñ"));
  EXPECT_EQ(headers, s.headers());
  EXPECT_EQ(cells, s.cells());
}

// The column names are the element names here, so the reader collects both the names and the texts
// of each row.
TEST(ExportWriters, XmlHasOneElementPerRowAndColumn) {
  Sample s;
  Folder folder;
  const QString path = folder.file("lista.xml");
  ASSERT_TRUE(writeExport(ExportFormat::Xml, s.table, path).ok());
  QXmlStreamReader xml(readAll(path));
  Grid cells;
  QStringList names;
  QString title;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"exportacion") {
      title = xml.attributes().value(QStringLiteral("titulo")).toString();
    } else if (xml.name() == u"fila") {
      cells.emplace_back();
      // Names are collected afresh for each row, so those compared at the end belong to the last
      // one.
      names.clear();
      // Steps through the children of one row and stops at its end tag, which leaves the outer
      // loop at the right place for the next row.
      while (xml.readNextStartElement()) {
        names << xml.name().toString();
        cells.back() << xml.readElementText();
      }
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(title, QStringLiteral("Lista de prueba ñ"));
  EXPECT_EQ(names, s.headers());
  EXPECT_EQ(cells, s.cells());
}

// 1234567 has seven digits for a picture of six. The digits are kept and the grouping commas are
// left out, where cutting the number would export a wrong value. Decimals are still rounded, so
// .125 becomes .13.
TEST(ExportWriters, ANumberWiderThanItsPictureIsWrittenWhole) {
  std::vector<QHLEntry> qhl{{1, "Pais", 6, "@n6", 0}, {2, "Total", 20, "@n10.2", 0}};
  std::vector<ExportRow> rows{{1234567.0, 123456789.125}};
  const ExportTable table(qhl, rows, {"1,2,", ";"}, "x");
  EXPECT_EQ(table.text(0, 0), QStringLiteral("1234567"));
  EXPECT_EQ(table.text(0, 1), QStringLiteral("123456789.13"));
}

// An empty heading, or one starting with a digit, cannot be an element name and gives way to
// Columna and its position. A space becomes an underscore, and a repeated heading gets a number,
// as in BPS_2.
TEST(ExportWriters, XmlElementNamesAreValidAndUnique) {
  std::vector<QHLEntry> qhl{{1, "BPS", 30, "@s14", 0}, {2, "", 6, "@n3", 0},
                            {3, "BPS", 30, "@s14", 0}, {4, "Fecha Nac", 20, "@d6", 0},
                            {5, "1er Apellido", 30, "@s30", 0}};
  std::vector<ExportRow> rows;
  const ExportTable table(qhl, rows, {"1,2,3,4,5,", ";"}, "x");
  EXPECT_EQ(XmlExportWriter::elementNames(table),
            (QStringList{"BPS", "Columna2", "BPS_2", "Fecha_Nac", "Columna5"}));
}

// The cells of an .xlsx sheet: reference -> (value, number format).
struct XlsxCell {
  // The type is the cell's t attribute: inlineStr for text, empty for a number. The format is the
  // resolved code, not the style index.
  QString type;
  QString value;
  QString format;
};

// Reads the styles first, since a cell names its format only by an index into them. The widths
// pointer may be null when the caller does not need them.
QMap<QString, XlsxCell> readSheet(const QString& path, QList<double>* widths) {
  // Number formats: the built-in ones this export uses, then the file's own.
  QMap<int, QString> numFmts{{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
  // Number format of each cell style, in file order; a cell's s attribute is an index into this
  // list.
  QList<int> xfFormats;
  QXmlStreamReader styles(test::unzipEntry(path, "xl/styles.xml"));
  // xf elements also occur in cellStyleXfs, and counting those would shift every index, so only
  // the ones inside cellXfs are taken.
  bool inCellXfs = false;
  while (!styles.atEnd()) {
    const auto t = styles.readNext();
    if (t == QXmlStreamReader::StartElement && styles.name() == u"numFmt")
      numFmts[styles.attributes().value(QStringLiteral("numFmtId")).toInt()] =
          styles.attributes().value(QStringLiteral("formatCode")).toString();
    if (styles.name() == u"cellXfs") inCellXfs = t == QXmlStreamReader::StartElement;
    if (t == QXmlStreamReader::StartElement && inCellXfs && styles.name() == u"xf")
      xfFormats << styles.attributes().value(QStringLiteral("numFmtId")).toInt();
  }
  QMap<QString, XlsxCell> cells;
  QXmlStreamReader sheet(test::unzipEntry(path, "xl/worksheets/sheet1.xml"));
  QString ref;
  while (!sheet.atEnd()) {
    if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = sheet.attributes();
    if (sheet.name() == u"col" && widths) {
      widths->append(a.value(QStringLiteral("width")).toDouble());
    } else if (sheet.name() == u"c") {
      ref = a.value(QStringLiteral("r")).toString();
      // A cell without a style reads as 0, the first one, which is also the default in the format.
      const int xf = a.value(QStringLiteral("s")).toInt();
      // A format that is neither built in above nor defined in the file comes out as "?", which
      // makes the comparison fail visibly.
      cells[ref] = XlsxCell{a.value(QStringLiteral("t")).toString(), QString(),
                            numFmts.value(xfFormats.value(xf), QStringLiteral("?"))};
    } else if (sheet.name() == u"v" || sheet.name() == u"t") {
      // Numbers sit in v and inline texts in t; either way the value belongs to the cell opened
      // last.
      cells[ref].value = sheet.readElementText();
    }
  }
  EXPECT_FALSE(sheet.hasError());
  return cells;
}

// Unlike the text formats, the sheet must keep the types, so that sums and sorting work in the
// spreadsheet.
TEST(ExportWriters, XlsxHoldsTextNumbersAndDatesAsSuch) {
  Sample s;
  Folder folder;
  const QString path = folder.file("lista.xlsx");
  const ExportOutcome out = writeExport(ExportFormat::Excel, s.table, path);
  ASSERT_TRUE(out.ok()) << out.error.toStdString();
  QList<double> widths;
  const auto cells = readSheet(path, &widths);

  EXPECT_EQ(cells["A1"].value, QStringLiteral("Documento"));
  EXPECT_EQ(cells["E1"].value, QStringLiteral("Jornales"));
  // Document numbers stay text with their leading zeros.
  EXPECT_EQ(cells["A2"].type, QStringLiteral("inlineStr"));
  EXPECT_EQ(cells["A2"].value, QStringLiteral("0012345"));
  EXPECT_EQ(cells["B2"].value, QStringLiteral("Pérez & Núñez <SA>"));
  EXPECT_EQ(cells["B3"].value, QStringLiteral("=SUMA(A1;B1)"));
  // The formula-like text is stored without an apostrophe: an inline string is never evaluated, so
  // it needs no protection.
  EXPECT_EQ(cells["B3"].type, QStringLiteral("inlineStr"));
  // Amounts are numbers rounded to their decimals, whole numbers whole,
  // both grouped as their pictures group them.
  EXPECT_EQ(cells["C2"].type, QString());
  EXPECT_EQ(cells["C2"].value.toDouble(), 1234.5);
  EXPECT_EQ(cells["C2"].format, QStringLiteral("#,##0.00"));
  // The stored value itself is rounded, 0.005 to 0.01, and not just its display.
  EXPECT_EQ(cells["C3"].value.toDouble(), 0.01);
  EXPECT_EQ(cells["E3"].value.toDouble(), -3.0);
  EXPECT_EQ(cells["E3"].format, QStringLiteral("#,##0"));
  // Dates are Excel day numbers with a date format; no date, no cell.
  EXPECT_EQ(cells["D2"].value.toDouble(), 45366.0);
  EXPECT_EQ(cells["D2"].format, QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(cells["D4"].value.toDouble(), 36495.0);
  EXPECT_FALSE(cells.contains("D3"));
  // Widths follow LONGITUD: 32, 60, 40, 40, 24 give 16, 30, 20, 20, 12
  // characters (and the program's own padding).
  ASSERT_EQ(widths.size(), 5);
  // Half of LONGITUD in characters; taking the floor drops the padding, which is less than one
  // character.
  const int chars[] = {16, 30, 20, 20, 12};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(int(std::floor(widths[i])), chars[i]) << i;
}

// Text is sorted by whether it lies inside the table, so the test also shows that the title stands
// outside it and appears once.
TEST(ExportWriters, DocxHoldsTheTitleAndTheRowsAsATable) {
  Sample s;
  Folder folder;
  const QString path = folder.file("lista.docx");
  ASSERT_TRUE(writeExport(ExportFormat::Word, s.table, path).ok());
  EXPECT_TRUE(test::unzipEntry(path, "[Content_Types].xml").contains("wordprocessingml"));
  QXmlStreamReader xml(test::unzipEntry(path, "word/document.xml"));
  QStringList paragraphs;  // text outside the table
  Grid rows;
  int depth = 0;  // inside w:tbl
  // A cell may hold its text in several runs, so the pieces are joined until the cell ends.
  QString cellText;
  while (!xml.atEnd()) {
    const auto t = xml.readNext();
    const auto n = xml.name();
    if (t == QXmlStreamReader::StartElement) {
      if (n == u"tbl") ++depth;
      else if (n == u"tr") rows.emplace_back();
      else if (n == u"tc") cellText.clear();
      else if (n == u"t") (depth ? cellText : paragraphs.emplace_back()) += xml.readElementText();
    } else if (t == QXmlStreamReader::EndElement) {
      // The row receives the text when the cell closes, so a cell without any text still counts as
      // an empty one.
      if (n == u"tbl") --depth;
      else if (n == u"tc") rows.back() << cellText;
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(paragraphs, QStringList{"Lista de prueba ñ"});
  Grid expected{s.headers()};
  for (const QStringList& r : s.cells()) expected.push_back(r);
  EXPECT_EQ(rows, expected);
}

class EveryFileFormat : public ::testing::TestWithParam<ExportFormat> {};

// Overwrites an existing file and then lists the folder, where only the one name may remain.
TEST_P(EveryFileFormat, ReplacesTheFileWholeAndLeavesNothingElse) {
  Sample s;
  Folder folder;
  const QString path = folder.file("lista" + formatSuffix(GetParam()));
  {
    // The block closes the old file, and so flushes it, before the export replaces it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antes");
  }
  ASSERT_TRUE(writeExport(GetParam(), s.table, path).ok());
  EXPECT_NE(readAll(path), QByteArray("antes"));
  EXPECT_GT(readAll(path).size(), 100);
  EXPECT_EQ(folder.entries(), QStringList{"lista" + formatSuffix(GetParam())});
}

// Under the usual umask 022 a new export is its owner's alone (workers'
// documents and earnings); a file it replaces keeps the mode it had.
TEST_P(EveryFileFormat, ANewFileIsTheOwnersAloneAndAReplacedOneKeepsItsMode) {
  Sample s;
  Folder folder;
  // The umask belongs to the whole process, so it is saved and put back. Under 022 an ordinary new
  // file would be 0644; the expected 0600 therefore has to be set by the writer.
  const mode_t before = ::umask(022);
  const QString made = folder.file("nueva" + formatSuffix(GetParam()));
  const QString kept = folder.file("vieja" + formatSuffix(GetParam()));
  {
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antes");
  }
  // 0640 differs both from the 0600 of a new file and from the 0644 the umask would give, so a
  // match can only mean that the old mode was carried over.
  ASSERT_EQ(0, ::chmod(QFile::encodeName(kept).constData(), 0640));
  // These are EXPECT checks so that the umask is restored even when a write fails.
  EXPECT_TRUE(writeExport(GetParam(), s.table, made).ok());
  EXPECT_TRUE(writeExport(GetParam(), s.table, kept).ok());
  ::umask(before);
  struct stat st;
  ASSERT_EQ(0, ::stat(QFile::encodeName(made).constData(), &st));
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(0600u, st.st_mode & 07777);
  ASSERT_EQ(0, ::stat(QFile::encodeName(kept).constData(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
}

// Every writer has to give the same message for the same cause, so the checks run for each format.
// The part after the bar is the reason.
TEST_P(EveryFileFormat, AFileThatCannotBeWrittenIsToldInSpanish) {
  Sample s;
  Folder folder;
  // A missing folder, and a name that is a folder.
  const struct {
    QString path;
    QString why;
  } cases[] = {{folder.file("falta/lista.out"),
                "La carpeta " + QDir::toNativeSeparators(folder.file("falta")) + " no existe."},
               {folder.dir.path(), "Ese nombre es el de una carpeta."}};
  for (const auto& c : cases) {
    const ExportOutcome out = writeExport(GetParam(), s.table, c.path);
    EXPECT_EQ(out.error, QStringLiteral("No se pudo escribir el archivo %1|%2")
                             .arg(QDir::toNativeSeparators(c.path), c.why));
  }
  // Neither attempt may create the missing folder or leave a partly written file.
  EXPECT_EQ(folder.entries(), QStringList());
}

// Runs export_child as a user other than the owner of the test's files
// (root writes anywhere); returns what it printed.
QString writeAsOtherUser(ExportFormat format, const QString& path) {
  QProcess child;
  QStringList args{QStringLiteral(VT_EXPORT_CHILD), formatName(format), path};
  // Permission bits do not stop root, so setpriv first drops the child to user and group 65534
  // without other groups. Any other user is already bound by them, and the child is started
  // directly, its program taken from the front of the list.
  if (geteuid() == 0) {
    child.start(QStringLiteral("setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + args);
  } else {
    const QString program = args.takeFirst();
    child.start(program, args);
  }
  EXPECT_TRUE(child.waitForFinished(20000));
  // The child is expected to fail: exit code 1 goes with the refusal whose text it printed.
  EXPECT_EQ(child.exitCode(), 1);
  return QString::fromUtf8(child.readAllStandardOutput());
}

// Even a refused export must leave the old content, and no other file beside it.
TEST_P(EveryFileFormat, WithoutWritePermissionTheOldFileStays) {
  using P = QFileDevice;
  const auto all = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::WriteGroup |
                   P::ExeGroup | P::ReadOther | P::WriteOther | P::ExeOther;
  const auto readOnly = P::ReadOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup | P::ReadOther |
                        P::ExeOther;
  // In the first case the folder refuses new files although the file could be written. In the
  // second the folder would allow the file to be replaced, since a rename needs rights on the
  // folder only, so the file's own protection has to be checked separately.
  const struct {
    QFileDevice::Permissions folder, file;
    const char* why;  // %1: the folder
  } cases[] = {{readOnly, all, "No hay permiso para escribir en la carpeta %1."},
               {all, P::ReadOwner | P::ReadOther, "El archivo está protegido contra escritura."}};
  for (const auto& c : cases) {
    // A new folder for each case, so the permissions of one do not affect the next.
    Folder folder;
    const QString path = folder.file("lista" + formatSuffix(GetParam()));
    {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("antes");
    }
    QFile::setPermissions(path, c.file);
    QFile::setPermissions(folder.dir.path(), c.folder);
    const QString why = QString::fromUtf8(c.why).arg(QDir::toNativeSeparators(folder.dir.path()));
    EXPECT_EQ(writeAsOtherUser(GetParam(), path),
              QStringLiteral("No se pudo escribir el archivo %1|%2")
                  .arg(QDir::toNativeSeparators(path), why));
    EXPECT_EQ(readAll(path), QByteArray("antes"));
    EXPECT_EQ(folder.entries(), QStringList{"lista" + formatSuffix(GetParam())});
    // Gives the owner write access again; without it the temporary folder could not delete its
    // contents.
    QFile::setPermissions(folder.dir.path(), P::ReadOwner | P::WriteOwner | P::ExeOwner);
  }
}

// Prt is left out because a printout goes to the preview and the printer and writes no file.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFileFormat,
                         ::testing::Values(ExportFormat::Html, ExportFormat::Excel,
                                           ExportFormat::Word, ExportFormat::Ascii,
                                           ExportFormat::Xml));

}  // namespace
}  // namespace vt
