#pragma once

#include "common/settings/TRegistryEx.h"

#include <QString>
#include <memory>

// The settings key both programs share.
inline const QString kBrivdeskSettingsKey = QStringLiteral("Software\\Vekware\\Brivdesk09");

// The settings of one process: read once at start, written back whole whenever a part
// changes a field. Both programs use the same key; the last writer wins for every value.
// The password is kept only in protected form and must never reach a log, a window or an export.
class TAppSettings
{
public:
    explicit TAppSettings(const QString& key = kBrivdeskSettingsKey); // touches no registry
    ~TAppSettings();
    TAppSettings(const TAppSettings&) = delete;
    TAppSettings& operator=(const TAppSettings&) = delete;

    void ReadFromRegistry();
    void WriteToRegistry(); // raises ERegistryException when the key cannot be written
    // Sets AutoDaemonA and stores that one value; nothing else in the key changes.
    void WriteAutoDaemon(bool on);

    // The connection string for DBFileName (made absolute) and the given password.
    QString GetConectString(const QString& P_Psw) const;
    // DBFileName resolved against the current directory (the program folder at run time).
    QString absoluteDBFileName() const;
    static QString defaultDBFileName(); // DataFolder() + "/Brivnote.Dat"

    // A protected password is stored but the key file cannot open it (truncated, replaced,
    // removed): psw reads empty, and until a password is given again the stored one is
    // kept as it is, so that restoring the key file brings it back.
    bool StoredPasswordUnreadable() const { return m_storedPasswordUnreadable; }

    QString RegistryKey;
    qint32 NotifyDays = 5;
    QString DBFileName = QStringLiteral("Brivnote.Dat");
    QString psw;
    bool DelayShowNotify = false;
    bool haspsw = false;
    bool AutoStartup = false;
    bool AutoDaemonA = true;
    qint32 NoNotifyNoPsw = 0;
    qint32 orderindex = 0;
    bool orderasc = true;
    bool runonce = false;
    bool auto_check_update = true;
    qint32 lastsaverecordcount = 0;
    bool m_total_count_readonly = false;

private:
    QString readPassword();
    void writePassword();

    std::unique_ptr<TRegistryEx> RegistryRoot;
    bool m_storedPasswordUnreadable = false;
};

// The message for a stored password that the key file cannot open: names the key file and
// what to do.
QString UnreadablePasswordText(const QString& keyFile);
