#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/Desk.h"

namespace vt {

// The texts of the report's progress and preview dialogs, as the report's
// display-string file gives them. Members are named as the keys.
struct ReportStrings {
  QString ProgWinTitlePrvw;
  QString ProgWinTitlePrnt;
  QString ProgWinPctText;
  QString ProgWinRecText;
  QString ProgWinUsrText;
  QString PrinterDlgTitle;
  QString AskPrvwDialogTitle;
  QString AskPrvwDialogText;
  QString CancelAreYouSureTitle;
  QString CancelAreYouSureText;
  QString CancelPrvwPartialTitle;
  QString CancelPrvwPartialText;
  QString NoDfltPrtrTitle;
  QString NoDfltPrtrText;
  QString NothingToPrvwTitle;
  QString NothingToPrvwText;
  QString NothingToPrntTitle;
  QString NothingToPrntText;
  QString AsciiOutTitle;
  QString AsciiOutMasks;
  QString DynLblErrTitle;
  QString DynLblErrText1;
  QString DynLblErrText2;
  QString ButtonYesNoCancel;
  QString ButtonYesNo;
  QString ButtonYes;
  QString ButtonYesNoIgnore;
  QString ButtonOk;
};

// The three defaults the report passes itself.
struct ReportPassedTexts {
  QString progWinUsrText;
  QString askPrvwDialogTitle = QStringLiteral("Vista Previa");
  QString askPrvwDialogText = QStringLiteral("Desea una Vista Previa ?");
};

// One key of the section: its default (null for the three the report
// passes), the most characters its value keeps, and where it goes.
struct DisplayStringKey {
  const char* key;
  const char* defaultText;
  int limit;
  QString ReportStrings::*member;
};
const std::vector<DisplayStringKey>& displayStringKeys();

constexpr const char* kDisplayStringsSection = "DISPLAY STRINGS 2.0";

// Reads the section "DISPLAY STRINGS 2.0" of the INI file `iniName` (at
// most 63 characters; "CPCSRPTS.INI" by default, "WIN.INI" when blank),
// looked for in `folder` unless the name is an absolute path. Each key
// takes its default when the file, the section or the key is missing; a
// value longer than its key's limit keeps its first characters. Keys and
// section names compare without regard to case, a value in quotes loses
// them, the first of repeated keys counts. A file that is not UTF-8 is read
// as Windows-1252.
// The captions the display strings give the buttons of one of the report's
// messages (ButtonYesNoCancel for Yes, No and Cancel, ButtonYesNo,
// ButtonYes, ButtonYesNoIgnore, ButtonOk), each with its button; none for
// another set of buttons, and none for a button the string leaves without.
std::vector<std::pair<Button, QString>> buttonCaptions(const ReportStrings& s, int buttons);

ReportStrings loadReportStrings(const QString& folder, const QString& iniName = QStringLiteral("CPCSRPTS.INI"),
                                const ReportPassedTexts& passed = {});

}  // namespace vt
