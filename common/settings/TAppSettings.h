#pragma once

#include "common/settings/TRegistryEx.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The settings key both programs share.
inline const QString kBrivdeskSettingsKey = QStringLiteral("Software\\Vekware\\Brivdesk09");

// The settings of one process: read once at start, written back whenever a part changes a
// field. Both programs share the key and may run at once, so a write stores only the values
// this process changed since it read them (all of them on the first start under the key):
// a value the other program changed meanwhile is left as it wrote it.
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
    // Stores "autodaemon" alone, for a choice made in a question; may raise ERegistryException.
    void WriteAutoDaemon(bool on);
    // Stores "LastShownDay" alone (the notifier's record of the last day it reminded);
    // may raise ERegistryException.
    void WriteLastShownDay(const QDate& day);

    // The connection string for DBFileName (made absolute) and the given password.
    QString GetConectString(const QString& P_Psw) const;
    // DBFileName resolved against the current directory (the program folder at run time).
    QString absoluteDBFileName() const;
    static QString defaultDBFileName(); // DataFolder() + "/Brivnote.Dat"

    // A protected password is stored but the key file cannot open it (truncated, replaced,
    // removed): psw reads empty, and until a password is given again the stored one is
    // kept as it is, so that restoring the key file brings it back. A password the keyring
    // does not give reads empty too, and is kept the same way, but is not flagged here.
    bool StoredPasswordUnreadable() const { return m_storedPasswordUnreadable; }

    // Defaults come from the key table in TAppSettings.cpp; the constructor applies them.
    QString RegistryKey;
    qint32 NotifyDays = 0;
    QString DBFileName;
    QString psw;
    bool DelayShowNotify = false;
    bool haspsw = false;
    bool AutoStartup = false;
    bool AutoDaemonA = false;
    qint32 NoNotifyNoPsw = 0;
    qint32 orderindex = 0;
    bool orderasc = false;
    bool runonce = false;
    bool auto_check_update = false;
    qint32 lastsaverecordcount = 0;
    bool m_total_count_readonly = false;
    // The last day the notifier showed, or could have shown, its reminder, as yyyy-MM-dd;
    // empty when it never did. Read through LastShownDayOf, which distrusts it.
    QString LastShownDay;
    // Where the manager's update check fetches the update document (http or https); an
    // empty value reads as the default under the maker's site.
    QString update_url;

    using StoredValue = std::variant<bool, qint32, QString>;

private:
    QString readPassword();
    StoredValue fieldValue(std::size_t key) const;
    void setFieldValue(std::size_t key, const StoredValue& value);
    void stageKey(std::size_t key);
    void stagePassword(const std::optional<QByteArray>& sealed);
    void writeOneValue(std::size_t key);

    std::unique_ptr<TRegistryEx> RegistryRoot;
    // What the hive held (or the defaults) when this process last read or wrote each key, in
    // the order of the key table: a field that still equals it has not been changed here.
    std::vector<StoredValue> m_stored;
    QString m_storedPassword;
    QByteArray m_storedProtected;          // the protected "wsp" as read or last written, else empty
    bool m_passwordStoredReadable = false; // an earlier release's readable "wsp", to be sealed
    bool m_storedPasswordUnreadable = false;
};

// The message for a stored password that the key file cannot open: names the key file and
// what to do.
QString UnreadablePasswordText(const QString& keyFile);
