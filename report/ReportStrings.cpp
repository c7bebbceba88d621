/*
 * Builds the texts of the report's dialogs by laying one INI section over a table of built-in
 * defaults. The loader reads the section into a hash, then walks the key table: for each row it
 * takes the file's value, the row's default or a text passed by the caller, cuts it to the row's
 * limit and stores it through the row's member pointer. Button captions come later from the loaded
 * texts, by matching a set of button flags to one bar-separated string. The key table is built
 * once and shared; the INI file is read again on each load.
 */
#include "report/ReportStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include "core/Cp1252.h"
#include "core/Desk.h"

namespace vt {
namespace {

constexpr int kText = 63;
// Equal to kText but independent of it: this one cuts the INI file's name, the other the values.
constexpr int kNameLimit = 63;

using R = ReportStrings;

// The text of an INI file: UTF-8 when it is valid UTF-8, Windows-1252
// otherwise, as the files of the other desktop are.
QString decode(const QByteArray& bytes) {
  QByteArray b = bytes;
  // The byte order mark is dropped before either decoding. Left in, the Windows-1252 fallback
  // would turn it into characters ahead of the first line, and a section header there would no
  // longer start with a bracket.
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The QString type matters: decode() returns a lazy object, and converting it here is what runs
  // the decoder. With auto, hasError() would be asked before any byte was read.
  QString text = utf8.decode(b);
  if (!utf8.hasError()) return text;
  return fromCp1252(std::string_view(b.constData(), size_t(b.size())));
}

// The keys of one section (upper-cased) with their values; missing file or
// section gives none.
QHash<QString, QString> readSection(const QString& path, const QString& section) {
  QHash<QString, QString> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QString text = decode(f.readAll());
  bool inside = false;
  for (QStringView line : QStringView(text).split(u'\n')) {
    // Trimming also removes the carriage return that a split on line feeds leaves on files with CR
    // LF ends.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      const qsizetype end = line.indexOf(u']');
      // A header without its closing bracket takes the rest of the line as its name.
      const QStringView name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
      // Set anew at each header, so a section that appears twice in the file is read as one.
      inside = name.compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inside) continue;
    const qsizetype eq = line.indexOf(u'=');
    // Skips lines without an equals sign and lines with nothing before it. Only the first sign
    // splits, so a value may hold others.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed().toString().toUpper();
    QStringView value = line.mid(eq + 1).trimmed();
    // The size test keeps a lone quote from counting as both opening and closing. Blanks inside
    // the quotes survive, because trimming came first: a quoted " Ok " keeps both of its blanks.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    if (!out.contains(key)) out.insert(key, value.toString());
  }
  return out;
}

}  // namespace

const std::vector<DisplayStringKey>& displayStringKeys() {
  // A null default sends loadReportStrings to its comparisons by member, whose last branch takes
  // the rest. A further row with a null default would get askPrvwDialogText unless a branch is
  // added there.
  static const std::vector<DisplayStringKey> keys = {
      {"ProgWinTitlePrvw", "Generating Report", kText, &R::ProgWinTitlePrvw},
      {"ProgWinTitlePrnt", "Printing Report", kText, &R::ProgWinTitlePrnt},
      {"ProgWinPctText", "% Completed", kText, &R::ProgWinPctText},
      {"ProgWinRecText", "Records Read", kText, &R::ProgWinRecText},
      {"ProgWinUsrText", nullptr, kText, &R::ProgWinUsrText},
      {"PrinterDlgTitle", "Report Destination", kText, &R::PrinterDlgTitle},
      {"AskPrvwDialogTitle", nullptr, kText, &R::AskPrvwDialogTitle},
      {"AskPrvwDialogText", nullptr, kText, &R::AskPrvwDialogText},
      {"CancelAreYouSureTitle", "Question", kText, &R::CancelAreYouSureTitle},
      {"CancelAreYouSureText", "Are you sure you want to CANCEL this Report?", kText, &R::CancelAreYouSureText},
      {"CancelPrvwPartialTitle", "Question", kText, &R::CancelPrvwPartialTitle},
      {"CancelPrvwPartialText", "Report Cancellation Requested!||Preview Report generated so far?", 127,
       &R::CancelPrvwPartialText},
      {"NoDfltPrtrTitle", "WARNING!", kText, &R::NoDfltPrtrTitle},
      {"NoDfltPrtrText",
       "Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly (or at all)|without a "
       "Default printer assigned.||Use CONTROL PANEL (PRINTERS) to set a|printer as your Default.||Continue "
       "with report anyway?",
       254, &R::NoDfltPrtrText},
      {"NothingToPrvwTitle", "NOTE...", kText, &R::NothingToPrvwTitle},
      {"NothingToPrvwText", "Nothing to Preview.", kText, &R::NothingToPrvwText},
      {"NothingToPrntTitle", "NOTE...", kText, &R::NothingToPrntTitle},
      {"NothingToPrntText", "Nothing to Print.", kText, &R::NothingToPrntText},
      {"AsciiOutTitle", "Save to what Filename?", kText, &R::AsciiOutTitle},
      {"AsciiOutMasks", "Text|*.TXT|All Files|*.*", kText, &R::AsciiOutMasks},
      {"DynLblErrTitle", "Problem!", kText, &R::DynLblErrTitle},
      {"DynLblErrText1", "Sorry!||", kText, &R::DynLblErrText1},
      {"DynLblErrText2", "||Does not support paper type:", kText, &R::DynLblErrText2},
      {"ButtonYesNoCancel", "&Yes|&No|&Cancel", kText, &R::ButtonYesNoCancel},
      {"ButtonYesNo", "&Yes|&No", kText, &R::ButtonYesNo},
      {"ButtonYes", "&Yes", kText, &R::ButtonYes},
      {"ButtonYesNoIgnore", "&Yes|&No|&Ignore", kText, &R::ButtonYesNoIgnore},
      {"ButtonOk", "&Ok", kText, &R::ButtonOk},
  };
  return keys;
}

std::vector<std::pair<Button, QString>> buttonCaptions(const ReportStrings& s, int buttons) {
  const QString* bar = nullptr;
  // The whole set must match: Yes with Cancel but without No falls to the default and gets no
  // captions.
  switch (buttons) {
    case Yes | No | Cancel: bar = &s.ButtonYesNoCancel; break;
    case Yes | No: bar = &s.ButtonYesNo; break;
    case Yes: bar = &s.ButtonYes; break;
    case Yes | No | Ignore: bar = &s.ButtonYesNoIgnore; break;
    case Ok: bar = &s.ButtonOk; break;
    default: return {};
  }
  // The captions name the buttons in the order of their flags: "&Yes|&No|&Cancel".
  const QStringList captions = splitBar(*bar);
  std::vector<std::pair<Button, QString>> out;
  qsizetype i = 0;
  // This order ties captions to buttons. For Yes, No and Ignore, Ok is passed over without moving
  // i, Yes takes caption 0, No takes 1, Abort and Retry are passed over, and Ignore takes 2.
  for (const Button b : {Ok, Yes, No, Abort, Retry, Ignore, Cancel}) {
    if (!(buttons & b)) continue;
    if (i < captions.size() && !captions[i].isEmpty()) out.emplace_back(b, captions[i]);
    // Advances even when the caption was empty or absent, so the captions after it stay with their
    // own buttons.
    ++i;
  }
  return out;
}

ReportStrings loadReportStrings(const QString& folder, const QString& iniName, const ReportPassedTexts& passed) {
  // Cut first and trimmed after, so leading blanks count towards the limit.
  QString name = iniName.left(kNameLimit).trimmed();
  if (name.isEmpty()) name = QStringLiteral("WIN.INI");
  const QString path = QFileInfo(name).isAbsolute() ? name : QDir(folder).filePath(name);
  const QHash<QString, QString> section = readSection(path, QString::fromLatin1(kDisplayStringsSection));

  ReportStrings r;
  for (const DisplayStringKey& k : displayStringKeys()) {
    QString value;
    const QString key = QString::fromLatin1(k.key).toUpper();
    // Presence decides, not content: a key written with an empty value blanks the text instead of
    // bringing back its default.
    if (section.contains(key)) {
      value = section.value(key);
    } else if (k.defaultText) {
      value = QString::fromUtf8(k.defaultText);
    } else if (k.member == &R::ProgWinUsrText) {
      value = passed.progWinUsrText;
    } else if (k.member == &R::AskPrvwDialogTitle) {
      value = passed.askPrvwDialogTitle;
    } else {
      value = passed.askPrvwDialogText;
    }
    r.*k.member = value.left(k.limit);
  }
  return r;
}

}  // namespace vt
