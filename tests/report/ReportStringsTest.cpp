/*
 * Checks how loadReportStrings builds the report's texts from built-in defaults, texts passed by
 * the report and an INI file. Each test gets its own temporary folder, writes the file it needs
 * and compares the loaded members. The file's values win over both other sources, and they are
 * matched, trimmed, decoded and cut by the rules tested here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "report/ReportStrings.h"

using namespace vt;

// Makes gtest show a QString as text in failures. It stands in the global namespace, where QString
// is declared, because gtest finds it by argument-dependent lookup.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct ReportStrings_ : ::testing::Test {
  QTemporaryDir dir;
  void write(const QString& name, const QByteArray& bytes) {
    // Leaving this function closes the file, so the bytes are on disk before a test loads it.
    QFile f(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// Every key holds its default or the text the report passed.
void expectDefaults(const ReportStrings& r, const ReportPassedTexts& passed) {
  for (const DisplayStringKey& k : displayStringKeys()) {
    // A null default marks a text that the report passes in; those are compared after the loop.
    if (k.defaultText) {
      EXPECT_EQ(QString::fromUtf8(k.defaultText), r.*k.member) << k.key;
    }
  }
  EXPECT_EQ(passed.progWinUsrText, r.ProgWinUsrText);
  EXPECT_EQ(passed.askPrvwDialogTitle, r.AskPrvwDialogTitle);
  EXPECT_EQ(passed.askPrvwDialogText, r.AskPrvwDialogText);
}

}  // namespace

TEST(DisplayStringKeys, everyDefaultFitsItsLimit) {
  ASSERT_EQ(28u, displayStringKeys().size());
  int nulls = 0;
  for (const DisplayStringKey& k : displayStringKeys()) {
    if (!k.defaultText) {
      ++nulls;
      continue;
    }
    // The limit counts characters of the decoded text, not UTF-8 bytes.
    EXPECT_LE(QString::fromUtf8(k.defaultText).size(), k.limit) << k.key;
  }
  EXPECT_EQ(3, nulls);
}

TEST_F(ReportStrings_, aMissingFileGivesEveryDefault) {
  const ReportStrings r = loadReportStrings(dir.path());
  // Empty braces mean the passed texts' own initial values, which include the two Spanish preview
  // texts checked below.
  expectDefaults(r, {});
  EXPECT_EQ(QStringLiteral("Vista Previa"), r.AskPrvwDialogTitle);
  EXPECT_EQ(QStringLiteral("Desea una Vista Previa ?"), r.AskPrvwDialogText);
  EXPECT_EQ(QString(), r.ProgWinUsrText);
  EXPECT_EQ(QStringLiteral("Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly (or at "
                           "all)|without a Default printer assigned.||Use CONTROL PANEL (PRINTERS) to set "
                           "a|printer as your Default.||Continue with report anyway?"),
            r.NoDfltPrtrText);
}

TEST_F(ReportStrings_, aFileWithoutTheSectionGivesEveryDefault) {
  // The version is part of the section name, so 1.0 does not count, nor does a known key under
  // another section.
  write(QStringLiteral("CPCSRPTS.INI"), "[DISPLAY STRINGS 1.0]\nButtonOk=&Aceptar\n[Otra]\nButtonYes=&Si\n");
  ReportPassedTexts passed;
  passed.progWinUsrText = QStringLiteral("Declaracion");
  expectDefaults(loadReportStrings(dir.path(), QStringLiteral("CPCSRPTS.INI"), passed), passed);
}

TEST_F(ReportStrings_, valuesOfTheSectionReplaceTheDefaultsAsWritten) {
  // Section and key names match in any case, and the first of two equal keys wins. Spaces around a
  // value are dropped, but quotes keep those inside them and are removed themselves. The last
  // literal is split because the hex escape \xAD would otherwise take the following "a" as another
  // digit.
  write(QStringLiteral("CPCSRPTS.INI"),
        "; textos del informe\r\n"
        "[Otra]\r\n"
        "ButtonOk=no de esta\r\n"
        "[display strings 2.0]\r\n"
        "buttonok = &Aceptar \r\n"
        "ButtonOk=&Segundo\r\n"
        "AsciiOutMasks=Texto, sin formato|*.TXT\r\n"
        "NothingToPrntText=\"  Nada que imprimir  \"\r\n"
        "AskPrvwDialogTitle=Vista previa del informe\r\n"
        "ProgWinRecText=\r\n"
        "NothingToPrvwText=Informaci\xC3\xB3n vac\xC3\xAD" "a\r\n");
  const ReportStrings r = loadReportStrings(dir.path());
  EXPECT_EQ(QStringLiteral("&Aceptar"), r.ButtonOk);
  EXPECT_EQ(QStringLiteral("Texto, sin formato|*.TXT"), r.AsciiOutMasks);
  EXPECT_EQ(QStringLiteral("  Nada que imprimir  "), r.NothingToPrntText);
  // A key in the file also replaces a text that the report passes.
  EXPECT_EQ(QStringLiteral("Vista previa del informe"), r.AskPrvwDialogTitle);
  EXPECT_EQ(QString(), r.ProgWinRecText);  // a key given empty is empty
  EXPECT_EQ(QStringLiteral("Información vacía"), r.NothingToPrvwText);
  EXPECT_EQ(QStringLiteral("&Yes|&No"), r.ButtonYesNo);
  EXPECT_EQ(QStringLiteral("Desea una Vista Previa ?"), r.AskPrvwDialogText);
}

TEST_F(ReportStrings_, longValuesKeepTheirFirstCharactersUpToTheirLimit) {
  struct Case {
    const char* key;
    int limit;
    QString ReportStrings::*member;
  };
  const Case cases[] = {{"ButtonOk", 63, &ReportStrings::ButtonOk},
                        {"CancelPrvwPartialText", 127, &ReportStrings::CancelPrvwPartialText},
                        {"NoDfltPrtrText", 254, &ReportStrings::NoDfltPrtrText},
                        {"ProgWinUsrText", 63, &ReportStrings::ProgWinUsrText}};
  QByteArray ini = "[DISPLAY STRINGS 2.0]\n";
  QString digits;
  // The digits repeat 0 to 9 for 300 characters, longer than every limit tested, so a failure
  // shows where the value was cut.
  for (int i = 0; i < 300; ++i) digits += QChar(u'0' + i % 10);
  for (const Case& c : cases) ini += QByteArray(c.key) + '=' + digits.toLatin1() + '\n';
  write(QStringLiteral("CPCSRPTS.INI"), ini);
  const ReportStrings r = loadReportStrings(dir.path());
  for (const Case& c : cases) EXPECT_EQ(digits.left(c.limit), r.*c.member) << c.key;
}

TEST_F(ReportStrings_, aBlankNameReadsWinIniAndAWindowsFileIsReadAsWindows1252) {
  // The single byte ED is "í" in Windows-1252 but not valid UTF-8 here, while the test of
  // CPCSRPTS.INI above expects UTF-8 to be read correctly.
  write(QStringLiteral("WIN.INI"), "[DISPLAY STRINGS 2.0]\nButtonYes=&S\xED\n");
  EXPECT_EQ(QStringLiteral("&Sí"), loadReportStrings(dir.path(), QStringLiteral("   ")).ButtonYes);
  // With no name given WIN.INI is not consulted, although it is in the same folder, and the
  // default stays.
  EXPECT_EQ(QStringLiteral("&Yes"), loadReportStrings(dir.path()).ButtonYes);
}

TEST_F(ReportStrings_, anAbsoluteNameIsReadWhereItIs) {
  QTemporaryDir other;
  QFile f(QDir(other.path()).filePath(QStringLiteral("MIS.INI")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[DISPLAY STRINGS 2.0]\nButtonOk=&Listo\n");
  // `f` is still alive when the strings are loaded, so it must be closed by hand for its bytes to
  // be written.
  f.close();
  // `dir` holds no file, so "&Listo" can only come from the other folder.
  EXPECT_EQ(QStringLiteral("&Listo"), loadReportStrings(dir.path(), f.fileName()).ButtonOk);
}
