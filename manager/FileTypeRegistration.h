#pragma once

#include <QString>

// Makes record files open in the manager. The class values go to the classes hive, as the
// programs have always kept them; the desktop learns the type from a shared-mime-info
// package (application/x-brivano-ntd: "*.ntd" and the header's first bytes) and a desktop
// entry that opens such a file with the manager, both written under the user's data folder
// when the system does not provide them (the package installs them system-wide, and then the
// user's unchanged copies are removed). Every failure is ignored: the program runs without
// the association.
namespace FileTypeRegistration {

inline constexpr const char* kMimeType = "application/x-brivano-ntd";
inline constexpr const char* kMimePackage = "brivano-ntd.xml";
inline constexpr const char* kDesktopEntry = "brivano-manager.desktop";

// RegisterFileType: the three class values ("*.ntd", ".ntd", the open command), in that
// order, then the desktop type and entry for `program`, the manager's full path.
void RegisterFileType(const QString& extension, const QString& className, const QString& description,
                      const QString& program);

// The texts written, for the tests.
QString mimePackageText();
QString desktopEntryText(const QString& program);
// `program` as a desktop entry's Exec key names it: quoted only when it must be.
QString execQuoted(const QString& program);

} // namespace FileTypeRegistration
