// The import as the manager runs it: the conflict window, the commands wired to the main
// window, the offer of a handed-over file, and the close-time backup writing a real file.

#include "ManagerControls.h"
#include "ManagerTestDb.h"
#include "QtTestMain.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ImportTexts.h"
#include "common/exchange/RecordFileWriter.h"
#include "common/records/TPersonInfoRecord.h"
#include "common/settings/TAppSettings.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "manager/TReplaceRecordF.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The birth date is fixed at 1990-5-7, so two records for one name differ only in phone and note,
// the fields the conflict window shows.
TPersonInfoRecord personRecord(const QString& name, const QString& phone, const QString& note)
{
    TPersonInfoRecord r;
    r.FName = name;
    r.BYear = QStringLiteral("1990");
    r.BMonth = QStringLiteral("5");
    r.BDay = QStringLiteral("7");
    r.TelNum1 = phone;
    r.FCaption = note;
    return r;
}

// Builds a row for a record file to import; month 5, day 7 and gregorian are fixed, so year and
// phone alone tell rows apart.
BirthdayRow fileRow(const QString& name, int year, const QString& phone, const QString& note = {})
{
    BirthdayRow r;
    r.name = name;
    r.year = year;
    r.month = 5;
    r.day = 7;
    r.gregorian = true;
    r.telNum1 = phone;
    r.caption = note;
    r.accountValue = QStringLiteral("0");
    return r;
}

// Runs `act` on the conflict window as soon as it is up.
void whenConflictWindowShows(std::function<void(TReplaceRecordF&)> act)
{
    // Polls every 10 ms because the conflict window is modal: the call that shows it blocks, and
    // only the event loop it runs reaches this timer.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act]() {
        // Any other active modal widget is passed over; only a conflict window stops the polling.
        if (auto* dialog = qobject_cast<TReplaceRecordF*>(QApplication::activeModalWidget())) {
            // Stopping before acting makes act run once, even if it spins the event loop itself.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

// Scripted dialogs that also run a check whenever a message is shown.
class WatchingDialogs : public ScriptedDialogs
{
public:
    explicit WatchingDialogs(std::function<void()> onMessage) : m_onMessage(std::move(onMessage)) {}
    void message(Kind kind, const QString& text, const QString& caption, QObject* owner) override
    {
        // The check runs before the message is recorded, so it sees the windows as they are at the
        // moment the text is shown.
        m_onMessage();
        ScriptedDialogs::message(kind, text, caption, owner);
    }

private:
    std::function<void()> m_onMessage;
};

// Notes each time the import's progress dialog is put on screen. A show event is sent the
// moment the dialog is shown, so no polling race can miss a dialog that is up only briefly.
class ProgressShowWatch : public QObject
{
public:
    // Installed on the application, so events for every object pass through the filter.
    ProgressShowWatch() { qApp->installEventFilter(this); }
    ~ProgressShowWatch() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Matched by both class and object name, so other progress dialogs are not counted.
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) &&
            watched->objectName() == QStringLiteral("importProgress"))
            seen = true;
        // Returns false every time, so the show event still reaches the dialog.
        return false;
    }
};

// Owns one complete manager: a database file in its own temporary folder, a TDM1 and the main
// window, with a ScriptedDialogs member for the replies.
struct Manager
{
    explicit Manager(const QList<PersonRow>& rows)
    {
        settings.DBFileName = dir.path() + QStringLiteral("/Brivnote.Dat");
        settings.auto_check_update = false; // tests never reach the maker's server
        WriteDatabaseWith(settings.DBFileName, rows);
        // The counter starts equal to the stored count; the close-time test lowers it to 1 before
        // closing.
        settings.lastsaverecordcount = rows.size();
        dm = std::make_unique<TDM1>(settings);
        dm->LoadDB(QString(), QString());
        window = std::make_unique<TMainF>(*dm);
    }
    ~Manager()
    {
        // The window was built on *dm, so it is released first.
        window.reset();
        dm.reset();
    }
    // Always writes in.ntd, so each call replaces the previous file; the message and the writer's
    // result are not checked.
    QString file(const QList<BirthdayRow>& rows)
    {
        const QString path = dir.path() + QStringLiteral("/in.ntd");
        QString message;
        WriteRecordRows(rows, path, message, false);
        return path;
    }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < window->gridModel()->rowCount(); ++r)
            out += window->gridModel()->cellText(r, ColName);
        // Sorted, so comparisons do not depend on the grid's row order.
        out.sort();
        return out;
    }

    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TAppSettings settings;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TMainF> window;
};

} // namespace

class ImportWindowTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void conflictWindowButtonsGiveTheirOutcome_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("outcome");
        // Each row pairs a button's object name with the outcome that clicking it must return.
        QTest::newRow("添加") << QStringLiteral("appendButton") << int(rcrAppendNew);
        QTest::newRow("替换") << QStringLiteral("replaceButton") << int(rcrReplace);
        QTest::newRow("忽略此记录") << QStringLiteral("ignoreButton") << int(rcrIngnore);
        QTest::newRow("替换并追加描述") << QStringLiteral("mergeButton") << int(rcrMerge);
        QTest::newRow("取消导入") << QStringLiteral("cancelImportButton") << int(rcrCancel);
    }
    void conflictWindowButtonsGiveTheirOutcome()
    {
        QFETCH(QString, button);
        QFETCH(int, outcome);
        whenConflictWindowShows([button](TReplaceRecordF& dialog) {
            // Ticks the remember box before clicking, so each row also checks that remember comes
            // back true.
            dialog.findChild<QCheckBox*>(QStringLiteral("rememberCheck"))->setChecked(true);
            dialog.findChild<QPushButton*>(button)->click();
        });
        bool remember = false;
        const auto result =
            AskReplaceRecord(personRecord(QStringLiteral("张三"), QStringLiteral("138"), {}),
                             personRecord(QStringLiteral("张三"), QStringLiteral("139"), {}), remember);
        QCOMPARE(int(result), outcome);
        QVERIFY(remember);
    }

    void conflictWindowShowsBothRecordsAndSkipsWhenClosed()
    {
        TReplaceRecordF dialog(
            personRecord(QStringLiteral("张三"), QString(), QStringLiteral("旧")),
            personRecord(QStringLiteral("张三"), QStringLiteral("139"), QStringLiteral("新")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("替换记录"));
        QCOMPARE(namedChild<QLabel>(dialog, "questionLabel")->text(),
                 QStringLiteral("张三的记录已经存在，需要替换当前记录吗？"));
        // An empty phone is shown as (空).
        QCOMPARE(namedChild<QLabel>(dialog, "existingLabel")->text(),
                 QStringLiteral("原记录：阳历 1990年5月7日， 电话:(空)\n备注：旧"));
        QCOMPARE(namedChild<QLabel>(dialog, "incomingLabel")->text(),
                 QStringLiteral("替换为：阳历 1990年5月7日， 电话:139\n备注：新"));
        QCOMPARE(namedChild<QCheckBox>(dialog, "rememberCheck")->text(),
                 QStringLiteral("以后遇到这种情况也这样处理"));
        // Ignore is the default button, so Enter skips the record.
        QVERIFY(namedChild<QPushButton>(dialog, "ignoreButton")->isDefault());
        whenConflictWindowShows([](TReplaceRecordF& d) { d.close(); }); // the frame's close button
        dialog.exec();
        // Closing the frame counts as ignore, without remembering the choice.
        QCOMPARE(int(dialog.HandleResult), int(rcrIngnore));
        QVERIFY(!dialog.rememberChoice());
    }

    void importCommandAsksAndRefreshesTheList()
    {
        // 张三 already exists with phone 138, so the file's 张三 conflicts with it while 李四 is new.
        Manager m({Person(QStringLiteral("张三"), 1990, 5, 7, true, QStringLiteral("138"))});
        const QString path =
            m.file({fileRow(QStringLiteral("张三"), 1990, QStringLiteral("139"), QStringLiteral("新")),
                    fileRow(QStringLiteral("李四"), 1980, QString())});
        m.dialogs.chooseFile(path, 1);
        whenConflictWindowShows(
            [](TReplaceRecordF& d) { d.findChild<QPushButton*>(QStringLiteral("replaceButton"))->click(); });
        namedAction(*m.window, "actionImportRecords")->trigger();
        QCOMPARE(m.names(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
        // texts() also records the open dialog's filter, so index 0 is that filter and index 1 is
        // the summary.
        QCOMPARE(
            m.dialogs.texts().value(0),
            QStringLiteral(
                "纪录文件|*.ntd;*.csv|Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*"));
        // Both rows are counted, the replaced one included.
        QCOMPARE(m.dialogs.texts().value(1), ImportTexts::imported(2));
        // The open request suggests ntd as its default extension.
        QCOMPARE(m.dialogs.calls().value(0).file.defaultExt, QStringLiteral("ntd"));
    }

    void aPickedFileThatIsGoneIsSaidSo()
    {
        Manager m({});
        m.dialogs.chooseFile(m.dir.path() + QStringLiteral("/gone.ntd"), 1);
        namedAction(*m.window, "actionImportRecords")->trigger();
        // Index 0 is the open dialog's filter; the missing-file message follows it.
        QCOMPARE(m.dialogs.texts().value(1), QStringLiteral("不好意思，你指定的文件不存在！"));
    }

    void aHandedOverFileIsOfferedFirst()
    {
        Manager m({});
        const QString path = m.file({fileRow(QStringLiteral("王五"), 1970, QString())});
        m.dialogs.answer(Dialogs::Answer::No);
        m.window->OfferImport(path);
        QCOMPARE(m.names(), QStringList{});
        m.dialogs.answer(Dialogs::Answer::Yes);
        m.window->OfferImport(path);
        QCOMPARE(m.names(), QStringList{QStringLiteral("王五")});
        // Each offer asks the same question; only the second one, answered Yes, imports the file
        // and shows a summary.
        QCOMPARE(m.dialogs.texts(),
                 (QStringList{QStringLiteral("确认要把\"") + path + QStringLiteral("\"记录导入吗?"),
                              QStringLiteral("确认要把\"") + path + QStringLiteral("\"记录导入吗?"),
                              ImportTexts::imported(1)}));
    }

    // A small file shows no progress dialog; one that takes longer than a second (here a
    // conflict left open for a while) shows it, and it is gone before the summary.
    void theProgressDialogComesOnlyForLongImports()
    {
        Manager m({Person(QStringLiteral("张三"), 1990, 5, 7, true, QStringLiteral("138"))});
        bool progressAtSummary = false;
        // Records whether the progress dialog still exists when the summary message is shown.
        WatchingDialogs watching([&m, &progressAtSummary]() {
            progressAtSummary =
                m.window->findChild<QProgressDialog*>(QStringLiteral("importProgress")) != nullptr;
        });
        ProgressShowWatch progress;

        QList<BirthdayRow> rows{fileRow(QStringLiteral("李四"), 1980, QString())};
        watching.answer(Dialogs::Answer::Yes);
        m.window->OfferImport(m.file(rows));
        // A one-row file finishes too quickly for the progress dialog to show.
        QVERIFY(!progress.seen);
        QCOMPARE(watching.texts().last(), ImportTexts::imported(1));

        rows = {fileRow(QStringLiteral("张三"), 1990, QStringLiteral("139"))};
        // 3000 extra rows, with years cycling through 1900 to 1999, after one row that conflicts
        // with the stored 张三.
        for (int i = 0; i < 3000; ++i)
            rows += fileRow(QStringLiteral("人%1").arg(i), 1900 + i % 100, QString());
        whenConflictWindowShows([](TReplaceRecordF& d) {
            // The conflict window stays up for 1.2 seconds, which pushes the import past one
            // second; the timer is parented to the dialog, so it ends with it.
            QTimer::singleShot(
                1200, &d, [&d]() { d.findChild<QPushButton*>(QStringLiteral("appendButton"))->click(); });
        });
        watching.answer(Dialogs::Answer::Yes);
        m.window->OfferImport(m.file(rows));
        // Append keeps the conflicting row as a new record, so all 3001 rows count.
        QCOMPARE(watching.texts().last(), ImportTexts::imported(3001));
        QVERIFY(progress.seen);
        QVERIFY(!progressAtSummary);
    }

    void closeTimeBackupWritesARealFile()
    {
        Manager m({Person(QStringLiteral("甲")), Person(QStringLiteral("乙")), Person(QStringLiteral("丙"))});
        // A counter of 1 against three stored people makes closing offer a backup.
        m.settings.lastsaverecordcount = 1;
        // Shown, so that close() runs the window's real close path.
        m.window->show();
        const QString target = m.dir.path() + QStringLiteral("/backup");
        m.dialogs.answer(Dialogs::Answer::Yes);
        // The chosen name has no extension, so the file is expected at backup.ntd.
        m.dialogs.chooseFile(target, 1);
        QVERIFY(m.window->close());
        QFile written(target + QStringLiteral(".ntd"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().count("\r\n"), 4); // the header and three people
        // The counter takes the number of people written.
        QCOMPARE(m.settings.lastsaverecordcount, 3);
        QCOMPARE(m.dialogs.texts().last(), QStringLiteral("导出完成！一共导出3个人的生日记录"));
    }
};

BRIVANO_QTEST_MAIN(ImportWindowTest)
#include "ImportWindowTest.moc"
