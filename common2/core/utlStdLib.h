#pragma once
// The framework's general helper library: text and list routines, yes/no
// texts, text tables, ISO dates for SQL, temporary, special and archive
// folders and files, text files, the command line, and small helpers for
// message boxes, focus, the hourglass, windows and grid cell colours.
//
// Positions in texts count from 1; 0 means "not found".
#include "platform/vcl/SysUtils.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// --- strings and lists -------------------------------------------------------------

// The parts between the separators (empty parts kept, each trimmed when
// asked, the last at most 10000 characters); False and no list for an empty text.
bool SplitAtChar(const QString &text, QChar separator, QStringList &list, bool trim);
bool SplitAtString(const QString &text, const QString &separator, QStringList &list, bool trim);

// Flags of JoinStringList.
constexpr int jslSkipEmpty = 0x01;
constexpr int jslSkipDuplicates = 0x02;
constexpr int jslNumbered = 0x08;
constexpr int jslLineBreaks = 0x10;
// Joins the items; with jslNumbered each item is preceded by the format
// (with its "%d" the item's number from 1) and followed by " " or a line break.
void JoinStringList(const QStringList &list, int flags, const QString &separatorOrFormat, QString &text);

// "abc9" becomes "abc10"; the first character never counts as part of the
// number; without one "1" is appended. False (unchanged) when the text has
// the maximum length and has no number or its number is all nines.
bool IncTrailingNumber(QString &text, int maxLength);
QChar UpCaseChar(QChar c);
// Finds the pattern; mask "A" compares without regard to case, "a" exactly,
// anything else accepts any character. The first character is compared exactly.
int StrPosMask(const QString &text, const QString &pattern, const QString &mask);
void TextBeforeChar(const QString &text, QChar c, QString &result);
// Occurrences of the character before the position `limit`.
int CountCharBefore(const QString &text, QChar c, int limit);
// The first occurrence of the word bounded by the text's ends or by blank,
// BEL, apostrophe, double quote, "!", CR, LF or TAB.
int StrPosWord(const QString &text, const QString &word);
// The same, only where as many "(" as ")" stand before it.
int StrPosWordOutsideParens(const QString &text, const QString &word);
int StrICompNil(const QString &a, const QString &b);
int StrCompNil(const QString &a, const QString &b);
bool IsInStringList(const QStringList &list, const QString &text);
bool IsOneOfText(const QString &text, const QStringList &texts);
// The trimmed text of digits only: its value and True; else the default and False.
bool TryStrToIntStrict(const QString &text, int &value, int defaultValue);
int StrScanSet(const QString &text, const QString &set);
int StrScanNth(const QString &text, QChar c, int n);
// The first position at or after start where sub occurs; start below 1 searches all.
int PosFrom(const QString &text, const QString &sub, int start);
// From start, cut to length when length is not negative.
void CopyFromPos(const QString &text, int start, int length, QString &result);
// The value of up to n leading hexadecimal digits.
quint64 HexToIntN(const QString &text, int n);
int WideStrLComp(const QString &a, const QString &b, int n);

// --- yes/no and text tables ---------------------------------------------------------

void BoolToYesNo(bool value, QString &text);
// "yes", "true", "enable" or "tak", without regard to case.
bool IsYesText(const QString &text);
// pairs: key, value, key, value ...; keys compared without regard to case.
void LookupTextPair(const QStringList &pairs, const QString &key, QString &value);
bool FindTextPair(const QStringList &pairs, int count, const QString &key, QString &value);
// triples: key, value 1, value 2 ...; lastIndex the index of the last element used.
bool FindTextTriple(const QStringList &triples, int lastIndex, const QString &key, QString &value1, QString &value2);

// --- dates in SQL text -------------------------------------------------------------

// "yyyy-mm-dd", quoted when asked; a zero date "NULL" when asked, else empty.
void DateToSQLText(bool quote, bool nullWhenZero, QString &text, TDateTime date);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss"; with nullAllowed an empty text,
// "NULL" and "1899-12-30" give 0.
bool StrToDateISO(const QString &text, TDateTime &date, bool nullAllowed);

// --- folders and files -------------------------------------------------------------

// The user's temporary folder followed by the name.
void GetTempPathFile(const QString &name, QString &file);
// The environment variable's value when set; else the temporary folder with the sub folder.
void GetTempDir(const QString &environmentVariable, const QString &subFolder, QString &folder);
void GetLongPath(const QString &path, QString &longPath);
// The user's application data folder; else documents; else the program's folder.
void GetAppDataDir(QString &folder);
void GetCommonFilesDir(QString &folder);
bool GetSpecialFolder(int folderId, QString &path);
// %NAME% replaced by the environment variable's value (unknown names stay).
void ExpandEnvVars(const QString &text, QString &result);
// The shared ("<title>$kvc$") and the per-process ("<title>$kvctemp$<pid>")
// folders inside the user's temporary folder.
QString SharedTempDir();
QString ProcessTempDir();
// A new temporary file, created empty (mode 0600) so that no one else can
// take its name; empty when it cannot be made.
void MakeTempFileName(const QString &extension, bool shared, const QString &baseName, QString &file);
// Deletes everything below the folder (links are removed, never followed),
// then the folder itself when asked.
void DeleteDirTree(const QString &folder, bool removeFolder);
void DeleteProcessTempDir();
void ExtractFileExtNoDot(const QString &file, QString &ext);
// The trimmed text with '"', '%', '/', ':' and '\' as "%XX"; a name of only
// dots ("." or "..") has them encoded too; "@" for an empty text.
void EncodeFileName(const QString &text, QString &name);
QString EncodeFileName(const QString &text);
// A free name in base/yyyy/mm (created when missing): stem "." extension, or
// stem "-01" and on while taken. The stem is "file", the number, the name, or
// name "-" number; name and extension cannot leave the folder. number <= 0
// counts as not given.
void MakeArchiveFileName(const QString &baseFolder, qint64 number, const QString &extension, QString &file,
                         const QString &name, TDateTime date);
// 0 empty, 1 exists, 2 an existing network path ("//" or "\\"), 3 access
// denied, 5 path not found, 4 any other error (a missing file in an existing folder).
int GetPathKind(const QString &path);
void GetFileTypeName(const QString &extension, QString &name);
// Writes the text in the system's 8-bit form (UTF-8), creating the folder;
// False for an empty text or a failed write. The file is replaced atomically.
bool SaveTextFile(const QString &file, const QString &text);
// UTF-16 code units (little endian), no byte-order mark; False for an empty text.
bool SaveWideTextFile(const QString &file, const QString &text);
bool LoadWideTextFile(const QString &file, QString &text, qint64 offset);

// --- command line --------------------------------------------------------------------

// "-" or "/" followed by the switch name (without regard to case, as a
// prefix of the argument); the value is the rest of the argument (up to a
// closing quote when it starts with one). Each argument is one token.
bool GetCmdLineSwitchValue(const QString &switchName, QString &value);
bool GetCmdLineSwitchValue(const QStringList &arguments, const QString &switchName, QString &value);
// Tests give the program other arguments (the first is the program); empty restores them.
void SetCommandLineArguments(const QStringList &arguments);

// --- windows and controls ------------------------------------------------------------

// Flags and answers of AppMessageBox, as the platform's.
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
              MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
              MB_ICONINFORMATION = 0x40, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
// A message box with the application title as caption; answers an ID... value.
int AppMessageBox(const QString &text, int flags);
bool TrySetFocus(QWidget *control);
void ShowHourglass();
void HideHourglass();
// The first component owned by the form (at any depth) of the class.
bool FindComponentOfClass(QObject *form, const char *className, QObject *&component);
// The component itself or its first owner that is a form or a data module.
QObject *GetOwnerFormOrModule(QObject *component);
void CloseActiveMDIChild();
// Colours of a grid cell by focus, highlight and state bits (1 and 2).
void SetGridCellColors(int stateBits, bool focused, bool highlighted, QColor &brush, QColor &font);

// Unit start and end: the end deletes the per-process temporary folder when it was used.
void utlStdLibInitialise();
void utlStdLibFinalise();
