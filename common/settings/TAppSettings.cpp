#include "common/settings/TAppSettings.h"

#include "common/settings/ERegistryException.h"
#include "common/settings/PathHelpers.h"
#include "platform/DataProtection.h"

#include <QDir>
#include <QFileInfo>

namespace {

QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString fromUtf16le(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return text;
}

// The plain text of the password must not linger in freed memory longer than needed.
void wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

TAppSettings::TAppSettings(const QString& key)
    : RegistryKey(key), RegistryRoot(std::make_unique<TRegistryEx>(RegistryHive::Root::CurrentUser))
{
}

TAppSettings::~TAppSettings() = default;

QString TAppSettings::defaultDBFileName()
{
    return DataFolder() + QStringLiteral("/Brivnote.Dat");
}

void TAppSettings::ReadFromRegistry()
{
    // A key that cannot be opened reads as all defaults: every read below falls back,
    // and "runonce" counts as missing.
    RegistryRoot->OpenKey(RegistryKey, true);
    const auto stamp = RegistryRoot->Value(QStringLiteral("runonce"));
    runonce = !(stamp && stamp->isDWord());

    TRegistryEx& r = *RegistryRoot;
    m_total_count_readonly = r.ReadBoolDef(QStringLiteral("m_total_count_readonly"), false);
    DelayShowNotify = r.ReadBoolDef(QStringLiteral("DelayShowNotify"), false);
    AutoStartup = r.ReadBoolDef(QStringLiteral("AutoStartup"), true);
    auto_check_update = r.ReadBoolDef(QStringLiteral("auto_check_update"), true);
    AutoDaemonA = r.ReadBoolDef(QStringLiteral("autodaemon"), true);
    orderindex = r.ReadIntegerDef(QStringLiteral("orderindex"), 0);
    lastsaverecordcount = r.ReadIntegerDef(QStringLiteral("lastsaverecordcount"), 0);
    orderasc = r.ReadBoolDef(QStringLiteral("orderasc"), true);
    NoNotifyNoPsw = r.ReadIntegerDef(QStringLiteral("NoNotifyNoPsw"), 0);
    haspsw = r.ReadBoolDef(QStringLiteral("wspsah"), false);
    NotifyDays = r.ReadIntegerDef(QStringLiteral("NotifyDays"), 5);

    DBFileName = r.ReadStringDef(QStringLiteral("DBFileName"), QString());
    if (DBFileName.isEmpty())
        DBFileName = defaultDBFileName();
    m_storedPasswordUnreadable = false;
    psw = readPassword();
    r.CloseKey();
}

// A binary "wsp" is the protected form. A string "wsp" is a password an earlier release
// kept readable; it is used as it stands and replaced by the next write.
QString TAppSettings::readPassword()
{
    const auto v = RegistryRoot->Value(QStringLiteral("wsp"));
    if (!v)
        return QString();
    if (v->isString())
        return v->toText();
    if (v->type != RegistryValue::Binary || v->data.isEmpty())
        return QString();
    std::optional<QByteArray> plain = DataProtection::unprotect(v->data);
    if (!plain) {
        m_storedPasswordUnreadable = true; // another key, or changed bytes
        return QString();
    }
    const QString text = fromUtf16le(*plain);
    wipe(*plain);
    return text;
}

// One value alone: a choice made in a question must not write back every other field
// (another program may have changed them since this one read the key).
void TAppSettings::WriteAutoDaemon(bool on)
{
    AutoDaemonA = on;
    if (!RegistryRoot->OpenKey(RegistryKey, true))
        throw ERegistryException(
            QStringLiteral("cannot open %1: %2").arg(RegistryKey, RegistryRoot->hive().lastError()));
    RegistryRoot->WriteBool(QStringLiteral("autodaemon"), on);
    RegistryRoot->CloseKey();
}

void TAppSettings::WriteToRegistry()
{
    // Protect first: if that fails nothing is written, and the password is never stored readable.
    std::optional<QByteArray> sealed;
    if (!psw.isEmpty()) {
        QByteArray plain = utf16le(psw);
        sealed = DataProtection::protect(plain);
        // The password was given again, so a broken key file may now be replaced: nothing
        // it protected could be opened any more.
        if (!sealed && DataProtection::keyState() == DataProtection::KeyState::Unusable &&
            DataProtection::renewKey())
            sealed = DataProtection::protect(plain);
        wipe(plain);
        if (!sealed)
            throw ERegistryException(
                QStringLiteral("无法加密保存密码：密钥文件“%1”不可用。").arg(DataProtection::keyFilePath()));
    }
    if (!RegistryRoot->OpenKey(RegistryKey, true))
        throw ERegistryException(
            QStringLiteral("cannot open %1: %2").arg(RegistryKey, RegistryRoot->hive().lastError()));

    TRegistryEx& r = *RegistryRoot;
    r.WriteBool(QStringLiteral("DelayShowNotify"), DelayShowNotify);
    r.WriteBool(QStringLiteral("AutoStartup"), AutoStartup);
    r.WriteBool(QStringLiteral("auto_check_update"), auto_check_update);
    r.WriteBool(QStringLiteral("autodaemon"), AutoDaemonA);
    r.WriteInteger(QStringLiteral("orderindex"), orderindex);
    r.WriteInteger(QStringLiteral("lastsaverecordcount"), lastsaverecordcount);
    r.WriteBool(QStringLiteral("orderasc"), orderasc);
    r.WriteInteger(QStringLiteral("NoNotifyNoPsw"), NoNotifyNoPsw);
    r.WriteBool(QStringLiteral("wspsah"), haspsw);
    r.WriteInteger(QStringLiteral("NotifyDays"), NotifyDays);
    r.WriteString(QStringLiteral("DBFileName"), DBFileName);
    r.WriteString(QStringLiteral("apppath"), ProgramFolder() + u'/');
    if (sealed)
        r.WriteBinaryData(QStringLiteral("wsp"), *sealed);
    else if (!m_storedPasswordUnreadable)
        r.WriteString(QStringLiteral("wsp"), QString());
    if (runonce)
        r.WriteInteger(QStringLiteral("runonce"), 0);
    r.WriteBool(QStringLiteral("m_total_count_readonly"), m_total_count_readonly);
    r.CloseKey(); // the whole set reaches the hive here, in one locked write
    if (sealed)
        m_storedPasswordUnreadable = false;
}

QString TAppSettings::absoluteDBFileName() const
{
    return QDir::cleanPath(QFileInfo(DBFileName).absoluteFilePath());
}

QString TAppSettings::GetConectString(const QString& P_Psw) const
{
    const QChar q = u'"';
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=admin;Jet OLEDB:Database Password=") + q +
           P_Psw + q + QStringLiteral(";Data Source=") + q + absoluteDBFileName() + q;
}

QString UnreadablePasswordText(const QString& keyFile)
{
    return QStringLiteral("无法读取保存的密码：密钥文件\r%1\r已损坏或被替换。\r\r"
                          "请重新输入密码，程序会用新的密钥重新保存它；在此之前，原来保存的密码保持不变。"
                          "如果有该密钥文件的备份，也可以退出程序，恢复该文件后再启动。")
        .arg(keyFile);
}
