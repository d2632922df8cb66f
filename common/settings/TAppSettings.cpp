#include "common/settings/TAppSettings.h"

#include "common/settings/ERegistryException.h"
#include "common/settings/PathHelpers.h"
#include "platform/DataProtection.h"

#include <QDir>
#include <QFileInfo>
#include <array>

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

using StoredValue = TAppSettings::StoredValue;

// One row per stored value: its name as written, the field it fills and its default, which
// is both a fresh object's value and what a missing or unreadable value reads as. Rows come
// in the order a first write stores them. The empty default of DBFileName stands for
// defaultDBFileName(), which depends on the user's data folder.
struct SettingKey
{
    QStringView name;
    std::variant<bool TAppSettings::*, qint32 TAppSettings::*, QString TAppSettings::*> field;
    StoredValue defaultValue;
    // Part of the complete set a first start writes; the notifier's record of its last day
    // is only ever written alone.
    bool inFirstWrite = true;
};

const std::array<SettingKey, 14>& keyTable()
{
    static const std::array<SettingKey, 14> table{{
        {u"DelayShowNotify", &TAppSettings::DelayShowNotify, false},
        {u"AutoStartup", &TAppSettings::AutoStartup, true},
        {u"auto_check_update", &TAppSettings::auto_check_update, true},
        {u"autodaemon", &TAppSettings::AutoDaemonA, true},
        {u"orderindex", &TAppSettings::orderindex, qint32(0)},
        {u"lastsaverecordcount", &TAppSettings::lastsaverecordcount, qint32(0)},
        {u"orderasc", &TAppSettings::orderasc, true},
        {u"NoNotifyNoPsw", &TAppSettings::NoNotifyNoPsw, qint32(0)},
        {u"wspsah", &TAppSettings::haspsw, false},
        {u"NotifyDays", &TAppSettings::NotifyDays, qint32(5)},
        {u"DBFileName", &TAppSettings::DBFileName, QString()},
        {u"m_total_count_readonly", &TAppSettings::m_total_count_readonly, false},
        {u"LastShownDay", &TAppSettings::LastShownDay, QString(), false},
        // Set by hand (or by a package) to point the manager at another server; never
        // written unless changed, so the default can move with a release.
        {u"update_url", &TAppSettings::update_url,
         QStringLiteral("https://brivano.example.org/nvk/update_chs_std.xml"), false},
    }};
    return table;
}

// "apppath", "wsp" and "runonce" follow this row in a write.
constexpr std::size_t kLastRowBeforePassword = 10;

StoredValue defaultOf(const SettingKey& key)
{
    if (key.name == u"DBFileName")
        return TAppSettings::defaultDBFileName();
    return key.defaultValue;
}

} // namespace

TAppSettings::TAppSettings(const QString& key)
    : RegistryKey(key), RegistryRoot(std::make_unique<TRegistryEx>(RegistryHive::Root::CurrentUser))
{
    m_stored.reserve(keyTable().size());
    for (std::size_t i = 0; i < keyTable().size(); ++i) {
        m_stored.push_back(defaultOf(keyTable()[i]));
        setFieldValue(i, m_stored.back());
    }
}

TAppSettings::~TAppSettings() = default;

QString TAppSettings::defaultDBFileName()
{
    return DataFolder() + QStringLiteral("/Brivnote.Dat");
}

TAppSettings::StoredValue TAppSettings::fieldValue(std::size_t key) const
{
    return std::visit([this](auto field) -> StoredValue { return this->*field; }, keyTable()[key].field);
}

void TAppSettings::setFieldValue(std::size_t key, const StoredValue& value)
{
    std::visit(
        [this, &value](auto field) {
            using Type = std::remove_reference_t<decltype(this->*field)>;
            this->*field = std::get<Type>(value);
        },
        keyTable()[key].field);
}

void TAppSettings::ReadFromRegistry()
{
    // A key that cannot be opened reads as all defaults: every read below falls back,
    // and "runonce" counts as missing.
    RegistryRoot->OpenKey(RegistryKey, true);
    const auto stamp = RegistryRoot->Value(QStringLiteral("runonce"));
    runonce = !(stamp && stamp->isDWord());

    const TRegistryEx& r = *RegistryRoot;
    for (std::size_t i = 0; i < keyTable().size(); ++i) {
        const QString name = keyTable()[i].name.toString();
        const StoredValue fallback = defaultOf(keyTable()[i]);
        StoredValue value;
        if (const bool* flag = std::get_if<bool>(&fallback))
            value = r.ReadBoolDef(name, *flag);
        else if (const qint32* number = std::get_if<qint32>(&fallback))
            value = r.ReadIntegerDef(name, *number);
        else
            value = r.ReadStringDef(name, std::get<QString>(fallback)); // empty reads as the default
        m_stored[i] = value;
        setFieldValue(i, value);
    }
    psw = readPassword();
    RegistryRoot->CloseKey();
}

// A binary "wsp" is the protected form. A string "wsp" is a password an earlier release
// kept readable; it is used as it stands and replaced by the next write.
QString TAppSettings::readPassword()
{
    m_passwordStoredReadable = false;
    m_storedPasswordUnreadable = false;
    m_storedPassword.clear();
    m_storedProtected.clear();
    const auto v = RegistryRoot->Value(QStringLiteral("wsp"));
    if (!v)
        return QString();
    if (v->isString()) {
        m_passwordStoredReadable = !v->toText().isEmpty();
        m_storedPassword = v->toText();
        return m_storedPassword;
    }
    if (v->type != RegistryValue::Binary || v->data.isEmpty())
        return QString();
    m_storedProtected = v->data;
    std::optional<QByteArray> plain = DataProtection::unprotect(v->data);
    if (!plain) {
        // Another key, or changed bytes. A secret the keyring does not give (its entry
        // removed, the keyring locked or silent) reads empty like no password at all: the
        // user is asked for it, and nothing is said about a key file.
        m_storedPasswordUnreadable = DataProtection::opensWithKeyFile(v->data);
        return QString();
    }
    m_storedPassword = fromUtf16le(*plain);
    wipe(*plain);
    return m_storedPassword;
}

void TAppSettings::stageKey(std::size_t key)
{
    const QString name = keyTable()[key].name.toString();
    const StoredValue value = fieldValue(key);
    if (const bool* flag = std::get_if<bool>(&value))
        RegistryRoot->WriteBool(name, *flag);
    else if (const qint32* number = std::get_if<qint32>(&value))
        RegistryRoot->WriteInteger(name, *number);
    else
        RegistryRoot->WriteString(name, std::get<QString>(value));
}

void TAppSettings::stagePassword(const std::optional<QByteArray>& sealed)
{
    if (sealed)
        RegistryRoot->WriteBinaryData(QStringLiteral("wsp"), *sealed);
    else
        RegistryRoot->WriteString(QStringLiteral("wsp"), QString());
}

void TAppSettings::WriteToRegistry()
{
    // On the first start the whole set is written, so the key is complete from then on.
    const bool writeAll = runonce;
    // A stored password this process could not unseal is never replaced by an empty one:
    // restoring the key file brings it back.
    bool passwordChanged = (writeAll || m_passwordStoredReadable || psw != m_storedPassword) &&
                           !(m_storedPasswordUnreadable && psw.isEmpty());
    // Protect first: if that fails nothing is written, and the password is never stored readable.
    std::optional<QByteArray> sealed;
    if (!passwordChanged && !psw.isEmpty()) {
        // The same password, sealed with the key file beside the hive: a keyring that
        // answers now takes it over.
        QByteArray plain = utf16le(psw);
        sealed = DataProtection::movedToKeyring(m_storedProtected, plain);
        wipe(plain);
        passwordChanged = sealed.has_value();
    } else if (passwordChanged && !psw.isEmpty()) {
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

    for (std::size_t i = 0; i < keyTable().size(); ++i) {
        if ((writeAll && keyTable()[i].inFirstWrite) || fieldValue(i) != m_stored[i])
            stageKey(i);
        if (i != kLastRowBeforePassword)
            continue;
        RegistryRoot->WriteString(QStringLiteral("apppath"), ProgramFolder() + u'/');
        if (passwordChanged)
            stagePassword(sealed);
        if (runonce)
            RegistryRoot->WriteInteger(QStringLiteral("runonce"), 0);
    }
    RegistryRoot->CloseKey(); // the changed values reach the hive here, in one locked write

    for (std::size_t i = 0; i < keyTable().size(); ++i)
        m_stored[i] = fieldValue(i);
    m_storedPassword = psw;
    m_passwordStoredReadable = false;
    if (passwordChanged) {
        // A cleared password leaves no copy behind where the old one was kept.
        if (psw.isEmpty())
            DataProtection::forget(m_storedProtected);
        m_storedProtected = sealed.value_or(QByteArray());
    }
    if (sealed)
        m_storedPasswordUnreadable = false;
}

// One value alone: a choice made in a question, or the notifier's day, must not write back
// any other field.
void TAppSettings::writeOneValue(std::size_t key)
{
    if (!RegistryRoot->OpenKey(RegistryKey, true))
        throw ERegistryException(
            QStringLiteral("cannot open %1: %2").arg(RegistryKey, RegistryRoot->hive().lastError()));
    stageKey(key);
    RegistryRoot->CloseKey();
    m_stored[key] = fieldValue(key);
}

namespace {
// The row of a name from the table; the names asked for here are all in it.
std::size_t keyIndex(QStringView name)
{
    std::size_t i = 0;
    while (i + 1 < keyTable().size() && keyTable()[i].name != name)
        ++i;
    Q_ASSERT(keyTable()[i].name == name);
    return i;
}
} // namespace

void TAppSettings::WriteAutoDaemon(bool on)
{
    AutoDaemonA = on;
    writeOneValue(keyIndex(u"autodaemon"));
}

void TAppSettings::WriteLastShownDay(const QDate& day)
{
    LastShownDay = day.toString(Qt::ISODate);
    writeOneValue(keyIndex(u"LastShownDay"));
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
