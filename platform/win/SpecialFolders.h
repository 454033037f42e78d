#pragma once
// Folders of the user and of the program. The user's XDG folders stand in for
// the special folders of the platform; "beside the program" means the
// program's folder where it is writable (a portable install, the build
// folder), else the user's XDG folder for that kind of file.
#include <QStandardPaths>
#include <QString>

// Folder ids of the platform that the program asks for.
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_PERSONAL = 0x0005; // documents
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_TEMPLATES = 0x0015;

// The folder's path without a trailing separator; empty when the system has
// no such folder (or the id is unknown).
QString SpecialFolderPath(int folderId);

// The program file with its full path, its folder (no trailing separator)
// and its file name.
QString ProgramFilePath();
QString ProgramDir();
QString ProgramFileName();
// The program's file name with the extension replaced by `extension`
// (given without the dot), or appended where the name has none.
QString ProgramNameWithExtension(const QString &extension);
// The same name with an ending appended after the name without its
// extension ("tessaro" + ".cfg.xml").
QString ProgramNameWithEnding(const QString &ending);
// True when files can be created in the folder.
bool IsFolderWritable(const QString &folder);
// The file `name` beside the program: in the program's folder where that is
// writable, else in the user's folder of the given kind (created when missing).
QString BesideProgram(const QString &name,
                      QStandardPaths::StandardLocation fallback = QStandardPaths::AppLocalDataLocation);

// The user's own temporary folder (mode 0700, owned by the user, never a
// symbolic link), created when missing; no trailing separator. Empty when no
// such folder can be made.
QString UserTempPath();
// Tests point the temporary folder elsewhere; an empty path restores the default.
void SetUserTempPathOverride(const QString &path);

// Creates the folder (and its parents) with mode 0700 for the folders made;
// True when it exists afterwards.
bool CreatePrivateFolder(const QString &path);
