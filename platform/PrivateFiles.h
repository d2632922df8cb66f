#pragma once

#include <QString>

class QFileDevice;

// The programs' files hold the names, phones and notes of a shop's customers: folders the
// programs make are 0700 and files they write 0600, whatever the umask says, and what an
// earlier release left open is closed again at start. Only what this user owns is ever
// changed; a file that belongs to someone else (or sits on a disk without modes) is left
// as it is.
namespace PrivateFiles {

// Makes the folder and every missing parent, each made one 0700. True when the folder is
// there afterwards.
bool makeFolder(const QString& path);
// Takes group and other access away from an existing file or folder of ours (its owner bits
// stay as they are). False when it was left
// open (missing, someone else's, or the change failed).
bool restrict(const QString& path);
// 0600 for a file being written (an open QFile or QSaveFile: a QSaveFile's temporary file,
// which becomes the file).
bool restrict(QFileDevice& file);
// restrict() of the folder and of every file directly in it.
void restrictFolderAndFiles(const QString& folder);

} // namespace PrivateFiles
