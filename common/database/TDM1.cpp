#include "common/database/TDM1.h"

#include "common/database/DueBirthdayFunction.h"
#include "common/database/DueBirthdaySql.h"
#include "common/database/EDatabaseError.h"
#include "common/database/FileCopy.h"
#include "common/database/RecordOperations.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/records/BirthdayColumns.h"
#include "common/services/Lunar.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "platform/Clock.h"
#include "platform/DataProtection.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kCurrentDbVersion = 4;
constexpr int kUnreadableVersion = -1;
// The due statement finds its few candidate rows through this index instead of reading
// every person; files made before it existed get it once, like an upgrade.
constexpr QLatin1StringView kDueIndex("BirthDayMonthDay");

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

void showMessage(const QString& text)
{
    Dialogs::instance().message(Dialogs::Kind::Plain, text);
}

// Writes the built-in template to path. Messages as the resource extraction gave them.
bool ExtractTemplateToFile(const QString& path)
{
    const QByteArrayView bytes = TemplateDatabase();
    if (bytes.size() <= 0) {
        showMessage(QStringLiteral("failed to get the res:init_dat_file"));
        return false;
    }
    QString error;
    if (!WriteFileReplacing(path, bytes.toByteArray(), &error)) {
        ORV_Log_Error("template write failed: %s", utf8(error).constData());
        showMessage(QStringLiteral("failed to create file ") + path);
        return false;
    }
    return true;
}

} // namespace

TDM1::TDM1(TAppSettings& settings)
    : RecordQuery(&TotalADOConnection, QString(BirthdayColumns::Table)), TempADOQuery(&TotalADOConnection),
      m_settings(settings)
{
    RecordSource.SetDataSet(&RecordQuery);
    RecordQuery.AfterScroll = [this](TADOQuery& q) { RecordQueryAfterScroll(q); };
    RecordQuery.BeforeCancel = [this](TADOQuery& q) { return RecordQueryBeforeCancel(q); };
    RecordSource.OnStateChange = [this](TDataSource& s) { RecordSourceStateChange(s); };
    DataModuleCreate();
}

TDM1::~TDM1()
{
    // The window that assigned these may already be gone.
    OnTableScroll = nullptr;
    OnDbStateChange = nullptr;
    OnBeforeCancel = nullptr;
    RecordQuery.Close();
    TempADOQuery.Close();
    TotalADOConnection.Close();
}

void TDM1::DataModuleCreate()
{
    ReleaseQuery(TempADOQuery);
}

void TDM1::RecordQueryAfterScroll(TADOQuery& dataSet)
{
    if (OnTableScroll)
        OnTableScroll(dataSet);
}

bool TDM1::RecordQueryBeforeCancel(TADOQuery& dataSet)
{
    return !OnBeforeCancel || OnBeforeCancel(dataSet);
}

void TDM1::RecordSourceStateChange(TDataSource& source)
{
    if (OnDbStateChange)
        OnDbStateChange(source);
}

// ---- InitDBFile ---------------------------------------------------------------------------

// An older release could leave its database in the per-user virtual store. It replaces
// the current default file, which is first kept under a dated name.
void TDM1::takeOverVirtualStore()
{
    const QString oldPath = SpecialFolderPath(CSIDL_PROFILE) +
                            QStringLiteral("/AppData/Local/VirtualStore/ProgramData/nvk2009/Brivnote.Dat");
    const QString newPath = DataFolder() + QStringLiteral("/Brivnote.Dat");
    if (!QFileInfo::exists(oldPath))
        return;
    if (QFileInfo::exists(newPath)) {
        const QString kept =
            newPath + QStringLiteral(".rename.") + Clock::today().toString(QStringLiteral("yyyyMMdd"));
        QString error;
        if (!CopyFileReplacing(newPath, kept, &error)) {
            // Without a kept copy the current data would be lost: leave both files alone.
            ORV_Log_Error("keeping %s failed: %s", utf8(newPath).constData(), utf8(error).constData());
            return;
        }
        QFile::remove(newPath);
    }
    PrivateFiles::makeFolder(QFileInfo(newPath).path());
    if (CopyFileReplacing(oldPath, newPath))
        QFile::remove(oldPath);
}

bool TDM1::createFromTemplate(const QString& path)
{
    try {
        ORV_Log_Info("db file is not exists,so create it:%s", utf8(path).constData());
        if (!ExtractTemplateToFile(path))
            showMessage(QStringLiteral("初始化文件失败，错误码:4."));
        // The file keeps the process's umask: never opened up to every user.
        return true;
    } catch (const std::exception& e) {
        showMessage(QStringLiteral("创建数据库错误：\r") + QString::fromUtf8(e.what()));
        return false;
    }
}

int TDM1::readVersion(TADOConnection& connection)
{
    int version = 0;
    try {
        ORV_Log_Info("check versiontb is exists...");
        TADOQuery q(&connection);
        q.SQL = QStringLiteral("SELECT COUNT(*) FROM versiontb");
        q.Open();
        ORV_Log_Info("before read versionvalue,recordcount is :%d", q.RecordCount());
        if (q.RecordCount() > 0) {
            q.SQL = QStringLiteral("SELECT vervalue FROM versiontb");
            q.Open();
            version = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("vervalue")).AsInteger();
            ORV_Log_Info("versionvalue read from db is:%d", version);
        }
    } catch (const EDatabaseError& e) {
        ORV_Log_Error("check versiontb is exists meet error:%s", utf8(e.Message()).constData());
        if (e.IsBusy())
            throw; // not an old file, only a held one: LoadDB waits for it
        // Only a file without the version table is an old one; a damaged file is not
        // "upgraded" (LoadDB reports it and offers another file).
        version = e.Message().startsWith(QLatin1String("no such table")) ? 0 : kUnreadableVersion;
    }
    return version;
}

namespace {

void runLogged(TADOConnection& c, const QString& sql)
{
    ORV_Log_Info("exesql:%s", utf8(sql).constData());
    c.Execute(sql);
}

bool runGuarded(TADOConnection& c, const QString& sql, bool logAfter = false)
{
    if (!logAfter)
        ORV_Log_Info("exesql:%s", utf8(sql).constData());
    try {
        c.Execute(sql);
    } catch (const EDatabaseError&) {
        return false;
    }
    if (logAfter)
        ORV_Log_Info("exesql:%s", utf8(sql).constData());
    return true;
}

} // namespace

bool TDM1::hasDueIndex(TADOConnection& connection)
{
    const QVariant found = connection.ScalarQuery(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'").arg(kDueIndex));
    return found.toInt() > 0;
}

// The backup is complete on disk before the first statement; the statements then run in
// one transaction, so a failing step leaves the file as it was (and the backup beside it).
void TDM1::upgrade(TADOConnection& c, const QString& path, int v)
{
    InfoMessage(
        QStringLiteral("据库版本太旧，即将更新，更新前自动备份数据库，点击确定按钮后开始备份数据库！"));
    const QString backup = path + QStringLiteral(".bak");
    QString error;
    c.BeginTrans(); // a read lock keeps the other program from writing during the copy
    c.ScalarQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const bool copied = CopyFileReplacing(path, backup, &error);
    c.RollbackTrans();
    if (!copied)
        throw EDatabaseError(QStringLiteral("备份数据库文件失败，原因：") + error);
    InfoMessage(QStringLiteral("数据库备份副本：\r") + backup);

    c.BeginTrans();
    try {
        if (v == 0) {
            runGuarded(c, QStringLiteral("alter table BirthDay add column NotifyType INT Default 0"), true);
            runGuarded(c, QStringLiteral("create table versiontb(vervalue INT)"));
            runLogged(c, QStringLiteral("INSERT INTO versiontb(vervalue) values(%1)").arg(kCurrentDbVersion));
        }
        if (v <= 1)
            runGuarded(c, QStringLiteral("alter table BirthDay add column multiselcheck YESNO Default 0"));
        if (v <= 3 && runGuarded(c, QStringLiteral("alter table BirthDay add column cardnum VarChar(80)")))
            runGuarded(c, QStringLiteral("alter table BirthDay add column accountvalue INT"));
        runLogged(c,
                  QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON BirthDay(BMonth, BDay)").arg(kDueIndex));
        if (v < kCurrentDbVersion)
            runLogged(c, QStringLiteral("update versiontb set vervalue=%1").arg(kCurrentDbVersion));
        c.CommitTrans();
    } catch (...) {
        c.RollbackTrans();
        throw;
    }
}

bool TDM1::InitDBFile(QString& P_Psw)
{
    takeOverVirtualStore();
    const QString path = m_settings.absoluteDBFileName();
    ORV_Log_Info("db file name is :%s", utf8(path).constData());
    if (!QFileInfo::exists(path))
        return createFromTemplate(path);

    ORV_Log_Info("connect to db...");
    TADOConnection connection;
    connection.BusyTimeoutMs = TotalADOConnection.BusyTimeoutMs;
    connection.ConnectionString = m_settings.GetConectString(P_Psw);
    try {
        connection.Open();
        ORV_Log_Info("connect ok!");
    } catch (const EDatabaseError& e) {
        if (e.IsBusy())
            throw;
        if (!e.IsPasswordError()) {
            // Nothing can be checked or upgraded on a file that did not open; LoadDB meets
            // the same error and offers another file.
            ORV_Log_Error("connect failed: %s", utf8(e.Message()).constData());
            return true;
        }
        QString typed;
        if (!AskPassword(typed))
            return true;
        connection.ConnectionString = m_settings.GetConectString(typed);
        try {
            connection.Open();
        } catch (const EDatabaseError& again) {
            // A second wrong password is asked for again by LoadDB, like a cancelled prompt.
            if (again.IsPasswordError())
                return true;
            throw;
        }
        m_settings.psw = typed;
        P_Psw = typed;
        m_settings.haspsw = false;
        m_settings.WriteToRegistry();
    }
    const int version = readVersion(connection);
    ORV_Log_Info("versionvalue:%d,current_db_version:%d", version, kCurrentDbVersion);
    if (version != kUnreadableVersion && (version < kCurrentDbVersion || !hasDueIndex(connection)))
        upgrade(connection, path, version);
    return true;
}

// ---- LoadDB -----------------------------------------------------------------------------

namespace {

// A file below the program folder is kept relative to it, so the program folder can move
// with its data; anything else is kept absolute.
QString storedDbPath(const QString& chosen)
{
    QString absolute = QFileInfo(chosen).absoluteFilePath();
    QString relative = QDir(ProgramFolder()).relativeFilePath(absolute);
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

} // namespace

bool TDM1::reportOpenError(const EDatabaseError& e)
{
    showMessage(QStringLiteral("打开数据文件失败:\r") + m_settings.absoluteDBFileName() +
                QStringLiteral("\r\r错误码:") + QString::number(e.ErrorCode()) +
                QStringLiteral("\r原因：\r") + e.Message() +
                QStringLiteral("\r\r请指定数据库文件或者输入正确的密码！"));
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("Brivano数据库文件|*.dat|所有文件|*.*");
    const QString chosen = Dialogs::instance().openFile(request);
    if (chosen.isEmpty())
        return false;
    m_settings.DBFileName = storedDbPath(chosen);
    return true;
}

// The other program holds the file while it writes (posting, deleting many rows, importing,
// compacting). That is no reason to offer another file: wait, ask or give up instead.
bool TDM1::retryWhenBusy()
{
    ORV_Log_Error("db file is busy: %s", utf8(m_settings.absoluteDBFileName()).constData());
    const bool again = OnDatabaseBusy
                           ? OnDatabaseBusy()
                           : Dialogs::instance().ask(DatabaseBusyText(), Dialogs::Buttons::RetryCancel) ==
                                 Dialogs::Answer::Yes;
    m_gaveUpWhileBusy = !again;
    return again;
}

bool TDM1::initWaitingWhileBusy(QString& P_Psw)
{
    for (;;) {
        try {
            return InitDBFile(P_Psw);
        } catch (const EDatabaseError& e) {
            if (!e.IsBusy() || !retryWhenBusy())
                throw;
        }
    }
}

// The data folder, the database and its backups name a shop's customers; what an earlier
// release left readable to every local user is closed again before it is opened.
void TDM1::protectDataFiles()
{
    PrivateFiles::restrictFolderAndFiles(DataFolder());
    const QString path = m_settings.absoluteDBFileName();
    PrivateFiles::restrict(path);
    PrivateFiles::restrict(path + QStringLiteral(".bak"));
}

// Once per process: the database may still open (a plain file, or a password typed at the
// prompt that follows), but the user has to know why the stored password is gone.
void TDM1::warnWhenStoredPasswordUnreadable()
{
    if (!m_settings.StoredPasswordUnreadable() || m_unreadablePasswordShown)
        return;
    m_unreadablePasswordShown = true;
    ORV_Log_Error("stored password cannot be unprotected with %s",
                  utf8(DataProtection::keyFilePath()).constData());
    Dialogs::instance().message(Dialogs::Kind::Warning,
                                UnreadablePasswordText(DataProtection::keyFilePath()));
}

bool TDM1::LoadDB(QString P_Psw, const QString& orderstr)
{
    m_gaveUpWhileBusy = false;
    protectDataFiles();
    warnWhenStoredPasswordUnreadable();
    if (!QFileInfo::exists(m_settings.absoluteDBFileName())) {
        const QString beside = QDir(ProgramFolder()).filePath(QStringLiteral("Brivnote.Dat"));
        m_settings.DBFileName =
            QFileInfo::exists(beside) ? beside : DataFolder() + QStringLiteral("/Brivnote.Dat");
        m_settings.WriteToRegistry();
    }
    try {
        if (!initWaitingWhileBusy(P_Psw)) {
            showMessage(QStringLiteral("创建数据库失败，请检查是否正常安装Microsoft.Jet.OLEDB.4.0"));
            return false;
        }
    } catch (const EDatabaseError&) {
        if (!m_gaveUpWhileBusy)
            throw;
        return false;
    }
    bool askPassword = false;
    for (;;) {
        RecordQuery.Close();
        TempADOQuery.Close();
        TotalADOConnection.Close();
        if (askPassword && !AskPassword(P_Psw))
            return false;
        TotalADOConnection.ConnectionString = m_settings.GetConectString(P_Psw);
        RecordQuery.SQL = QStringLiteral("select * from BirthDay");
        if (!orderstr.isEmpty())
            RecordQuery.SQL += QStringLiteral("\r\n") + orderstr;
        if (RecordQueryFirstRowOnly)
            RecordQuery.SQL += QStringLiteral(" LIMIT 1");
        try {
            TotalADOConnection.Open();
            // Reading the rows belongs to the attempt: a damaged file is offered the same
            // way out as one that does not open.
            RecordQuery.Open();
            m_settings.psw = P_Psw;
            break;
        } catch (const EDatabaseError& e) {
            if (e.IsPasswordError()) {
                askPassword = true;
                continue;
            }
            if (e.IsBusy()) {
                if (retryWhenBusy()) {
                    askPassword = false; // the password was never tried: try it again as it is
                    continue;
                }
                RecordQuery.Close();
                TotalADOConnection.Close();
                return false;
            }
            if (!reportOpenError(e)) {
                RecordQuery.Close();
                TotalADOConnection.Close();
                return false;
            }
        }
    }
    m_settings.WriteToRegistry();
    return true;
}

// ---- permissions ------------------------------------------------------------------------

bool TDM1::RepairDbPermissions()
{
    RecordQuery.Close();
    TempADOQuery.Close();
    TotalADOConnection.Close();
    const QString path = m_settings.absoluteDBFileName();
    if (!IsFileAccessible(path)) {
        showMessage(
            QStringLiteral("检测到数据库文件权限异常，将以管理员模式进行进行修复，请注意点击允许执行！"));
        // The owner gets read and write back; nobody else gains anything.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner |
                                        QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                        QFileDevice::WriteUser);
    }
    // Reached from button and action slots: an error of the reopening (backup, upgrade,
    // settings) is shown here and never unwinds through them.
    LoadDBShowingErrors(*this, m_settings.psw);
    return true;
}

QString DatabaseBusyText()
{
    return QStringLiteral("数据文件正被其他程序使用，请稍后重试。");
}

bool AskPassword(QString& typed)
{
    QString text;
    if (!Dialogs::instance().password(QStringLiteral("请输入密码："), &text))
        return false;
    typed = text;
    return true;
}

bool IsFileAccessible(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    char byte = 0;
    return f.read(&byte, 1) == 1;
}

// ---- due birthdays ----------------------------------------------------------------------

void TDM1::GetGSCLNBirthdayQuery(TADOQuery& DataSet, const QDateTime& GSDate, unsigned short y2a,
                                 unsigned int m2a, unsigned short d2a, int isleapa, int lvCountDays,
                                 const QString& name, const QString& orderstr)
{
    // The lunar side of the window follows from its Gregorian days.
    Q_UNUSED(y2a);
    Q_UNUSED(m2a);
    Q_UNUSED(d2a);
    Q_UNUSED(isleapa);
    const DueBirthdaySql sql = BuildDueBirthdaySql(GSDate.date(), lvCountDays, name, orderstr);
    DueBirthdayFunction::install(TotalADOConnection.Handle());
    DataSet.Close();
    DataSet.Connection = &TotalADOConnection;
    DataSet.SQL = sql.text;
    DataSet.ClearParams();
    if (!sql.namePattern.isEmpty())
        DataSet.SetParam(QStringLiteral("name"), sql.namePattern);
    DataSet.Open();
}

bool LoadDBShowingErrors(TDM1& dm, const QString& P_Psw)
{
    try {
        return dm.LoadDB(P_Psw, QString());
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, e.Message());
    } catch (const std::exception& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QString::fromUtf8(e.what()));
    }
    return false;
}
