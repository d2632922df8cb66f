#include "notifier/TNVKNotifyF.h"

#include "QtTestMain.h"
#include "TestHome.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "notifier/ReminderPage.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <memory>

namespace {

BirthdayRow person(const QString& name, int month, int day, const QString& phone = QString())
{
    BirthdayRow row;
    row.name = name;
    row.year = 1980;
    row.month = month;
    row.day = day;
    row.gregorian = true;
    row.telNum1 = phone;
    return row;
}

QString readGbk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Gbk::decode(file.readAll()) : QString();
}

} // namespace

class TNVKNotifyFTest : public QtTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    const QList<BirthdayRow> m_rows = {person(QStringLiteral("张三"), 6, 1, QStringLiteral("13911112222")),
                                       person(QStringLiteral("李四"), 6, 3, QStringLiteral("13933334444"))};

    std::unique_ptr<TNVKNotifyF> makeWindow(bool unlocked, bool delay = false)
    {
        m_settings->DelayShowNotify = delay;
        auto window = std::make_unique<TNVKNotifyF>(*m_settings);
        window->setPswCookie(unlocked);
        window->setStartupRows(m_rows);
        return window;
    }

    // The directory entries a save dialog answer led to.
    QString exportFolder() const { return m_home->path() + QStringLiteral("/out"); }

private:
    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        QDir().mkpath(exportFolder());
        m_settings = std::make_unique<TAppSettings>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    }

private slots:
    void cleanup()
    {
        Clock::setNow(QDateTime());
        m_dialogs.reset();
        m_settings.reset();
        m_home.reset();
    }

    void buttonsAreLaidOutRightToLeftWithTheirLabels()
    {
        auto w = makeWindow(true);
        QCOMPARE(w->Panel2->height(), 65);
        QCOMPARE(w->Panel2->width(), 405);
        const struct
        {
            TFaceImage* normal;
            TFaceImage* hover;
            QPoint at;
            QSize size;
            const char* label;
        } faces[] = {
            {w->Image5, w->Image2, {316, 18}, {77, 28}, "关闭"},
            {w->Image1, w->Image4, {227, 18}, {77, 28}, "保存"},
            {w->Image8, w->Image7, {227, 18}, {77, 28}, "输入密码"},
            {w->Image6, w->Image3, {138, 18}, {77, 28}, "管理"},
            {w->Image9, w->Image10, {18, 18}, {108, 28}, "导出电话号码"},
        };
        for (const auto& f : faces) {
            QCOMPARE(f.normal->geometry(), QRect(f.at, f.size));
            QCOMPARE(f.hover->geometry(), f.normal->geometry());
            QCOMPARE(f.normal->label(), QString::fromUtf8(f.label));
            QCOMPARE(f.hover->label(), f.normal->label());
            QVERIFY(f.hover->pixmap().toImage() != f.normal->pixmap().toImage()); // the hover face differs
        }
        QVERIFY(!w->Image1->isHidden());
        QVERIFY(w->Image8->isHidden());
        w->setPswCookie(false);
        QVERIFY(w->Image1->isHidden());
        QVERIFY(!w->Image8->isHidden());
    }

    void hoverFaceFollowsTheMouseOverTheBar()
    {
        auto w = makeWindow(true);
        w->show();
        QMouseEvent over(QEvent::MouseMove, QPointF(320, 20), w->Panel2->mapToGlobal(QPointF(320, 20)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->Panel2, &over);
        QVERIFY(!w->Image2->isHidden());
        QVERIFY(w->Image3->isHidden());
        QMouseEvent away(QEvent::MouseMove, QPointF(5, 5), w->Panel2->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->Panel2, &away);
        QVERIFY(w->Image2->isHidden());
        // The password face only while locked: over its place an unlocked bar shows the save face.
        QMouseEvent middle(QEvent::MouseMove, QPointF(230, 30), w->Panel2->mapToGlobal(QPointF(230, 30)),
                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->Panel2, &middle);
        QVERIFY(!w->Image4->isHidden());
        QVERIFY(w->Image7->isHidden());
    }

    void countdownClosesTheWindowAtTheTenthTick()
    {
        auto w = makeWindow(true, true);
        w->show();
        QCOMPARE(w->Label1->text(), QStringLiteral("10秒后关闭"));
        QVERIFY(w->Timer1->isActive());
        for (int i = 1; i <= 9; ++i) {
            w->Timer1Timer();
            QCOMPARE(w->Label1->text(), QStringLiteral("%1秒后关闭").arg(10 - i));
            QVERIFY(w->isVisible());
        }
        w->Timer1Timer();
        QVERIFY(!w->isVisible());
    }

    void withoutDelayThereIsNoCountdown()
    {
        auto w = makeWindow(true, false);
        w->show();
        QVERIFY(w->Label1->isHidden());
        QVERIFY(!w->Timer1->isActive());
    }

    void firstShowWritesAndShowsThePage()
    {
        auto w = makeWindow(true);
        w->show();
        const QString onDisk = readGbk(ReminderPage::filePath());
        QVERIFY(onDisk.contains(QStringLiteral("今日寿星")));
        QVERIFY(onDisk.contains(QStringLiteral("张三")));
        QVERIFY(onDisk.contains(QStringLiteral("李四")));
        QCOMPARE(w->pageHtml(), onDisk);
        QVERIFY(w->WebBrowser1->toPlainText().contains(QStringLiteral("张三")));
        QVERIFY(w->WebBrowser1->toPlainText().contains(QStringLiteral("最近生日榜")));
        w->hide();
        w->show(); // built once only
        QCOMPARE(w->lists()->ftoday_list.size(), 1);
    }

    void lockedPageHidesTheDetailsUntilThePasswordIsAccepted()
    {
        auto w = makeWindow(false);
        QList<QString> tried;
        bool accept = false;
        w->setUnlockHandler([&](const QString& password, QList<BirthdayRow>* rows) {
            tried.append(password);
            if (accept)
                *rows = m_rows;
            return accept;
        });
        w->show();
        QVERIFY(w->WebBrowser1->toPlainText().contains(QStringLiteral("请输入密码方可查阅详细信息")));
        QVERIFY(!w->pageHtml().contains(QStringLiteral("张三")));

        w->Image7Click(); // cancelled: nothing tried
        QVERIFY(tried.isEmpty());
        QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Password);
        QCOMPARE(m_dialogs->calls().last().text, QStringLiteral("请输入密码："));

        m_dialogs->typePassword(QStringLiteral("wrong"));
        w->Image7Click();
        QCOMPARE(tried, QList<QString>{QStringLiteral("wrong")});
        QVERIFY(!w->pswCookie());
        QVERIFY(!w->pageHtml().contains(QStringLiteral("张三")));
        QVERIFY(!w->Image8->isHidden());

        accept = true;
        m_dialogs->typePassword(QStringLiteral("right"));
        w->Image7Click();
        QVERIFY(w->pswCookie());
        QVERIFY(w->pageHtml().contains(QStringLiteral("张三")));
        QVERIFY(!w->Image1->isHidden());
        QVERIFY(w->Image8->isHidden());
        QVERIFY(w->Image7->isHidden());
    }

    void savingTheRecords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv filter keeps .csv") << "list.csv" << 2 << "list.csv";
        QTest::newRow("csv filter adds .CSV") << "list" << 2 << "list.CSV";
        QTest::newRow("record filter adds .ntd") << "list" << 1 << "list.ntd";
        QTest::newRow("record filter after .csv") << "list.csv" << 1 << "list.csv.ntd";
    }

    void savingTheRecords()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        auto w = makeWindow(true, true);
        w->show();
        m_dialogs->chooseFile(exportFolder() + QLatin1Char('/') + typed, filter);
        w->Image4Click();
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(w->Label1->isHidden());
        QVERIFY(w->isVisible());
        const ScriptedDialogs::Call& dialog = m_dialogs->calls().at(m_dialogs->calls().size() - 2);
        QCOMPARE(dialog.kind, Dialogs::Kind::SaveFile);
        QCOMPARE(dialog.text,
                 QStringLiteral("Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*"));
        QCOMPARE(dialog.file.filterIndex, 2);
        QCOMPARE(dialog.file.fileName, QStringLiteral("2024-06-01-最近生日记录"));
        QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Information);
        QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), QStringList{written});
        const QString content = readGbk(exportFolder() + QLatin1Char('/') + written);
        QVERIFY(content.contains(QStringLiteral("张三")));
        QVERIFY(content.contains(QStringLiteral("李四")));
    }

    void anExistingFileIsOnlyReplacedAfterYes()
    {
        auto w = makeWindow(true);
        w->show();
        const QString target = exportFolder() + QStringLiteral("/old.ntd");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep");
        old.close();
        m_dialogs->chooseFile(target, 1);
        m_dialogs->answer(Dialogs::Answer::No);
        w->Image4Click();
        QCOMPARE(m_dialogs->texts().last(),
                 QStringLiteral("你要指定的文件已经存在，可能包含有以前的记录，要覆盖它吗？"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        kept.close();

        m_dialogs->chooseFile(target, 1);
        m_dialogs->answer(Dialogs::Answer::Yes);
        w->Image4Click();
        QVERIFY(readGbk(target).contains(QStringLiteral("张三")));
    }

    void savingWithNothingBehindThePageWritesNothing()
    {
        auto w = makeWindow(false);
        w->setUnlockHandler([](const QString&, QList<BirthdayRow>*) { return true; }); // nobody due
        w->show();
        m_dialogs->typePassword(QStringLiteral("pw"));
        w->Image7Click();
        QVERIFY(w->pswCookie());
        m_dialogs->clear();
        m_dialogs->chooseFile(exportFolder() + QStringLiteral("/x"), 1);
        w->Image4Click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("当前没有可以保存的生日记录。")});
        QVERIFY(QDir(exportFolder()).isEmpty());
    }

    void phoneNumbersWaitForThePassword()
    {
        auto w = makeWindow(false, true);
        w->show();
        m_dialogs->chooseFile(exportFolder() + QStringLiteral("/numbers"), 1);
        w->Image10Click();
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("请先输入密码，才能导出电话号码。")});
        QVERIFY(QDir(exportFolder()).isEmpty());
    }

    void phoneNumbersOfTodayAndComing()
    {
        auto w = makeWindow(true);
        w->show();
        m_dialogs->chooseFile(exportFolder() + QStringLiteral("/numbers"), 1);
        w->Image10Click();
        const ScriptedDialogs::Call& dialog = m_dialogs->calls().at(0);
        QCOMPARE(dialog.text,
                 QStringLiteral("电话号码TXT文件(*.txt)|*.txt|电话号码CSV(逗号分隔)文件(*.csv)|*.csv"));
        QCOMPARE(dialog.file.filterIndex, 1);
        QCOMPARE(dialog.file.fileName, QStringLiteral("2024-06-01-最近生日电话号码导出"));
        const QString content = readGbk(exportFolder() + QStringLiteral("/numbers.TXT"));
        QVERIFY(content.indexOf(QStringLiteral("13911112222")) >= 0);
        QVERIFY(content.indexOf(QStringLiteral("13933334444")) >
                content.indexOf(QStringLiteral("13911112222")));
        QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Information);
    }

    void aPageThatCannotBeWrittenIsReportedAndTheWindowStays()
    {
        QFile blocker(ReminderPage::folderPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the page folder belongs
        blocker.close();
        auto w = makeWindow(true);
        w->show();
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Error);
        QVERIFY(m_dialogs->texts().first().startsWith(QStringLiteral("无法写入提醒页面文件")));
        QVERIFY(w->WebBrowser1->toPlainText().isEmpty());
        QVERIFY(w->isVisible());
    }

    void managerButtonStartsTheManagerAndCloses()
    {
        auto w = makeWindow(true, true);
        int started = 0;
        w->setStartManagerHandler([&] {
            ++started;
            return true;
        });
        w->show();
        w->Image3Click();
        QCOMPARE(started, 1);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Timer1->isActive());
    }

    void placementIsKeptBetweenRuns()
    {
        {
            auto w = makeWindow(true);
            w->show();
            w->resize(500, 520);
            w->move(40, 50);
            w->Image2Click();
        }
        auto again = makeWindow(true);
        QCOMPARE(again->size(), QSize(500, 520));
        again->show();
        QCOMPARE(again->Image5->x(), 500 - 77 - 12);
    }
};

BRIVANO_QTEST_MAIN(TNVKNotifyFTest)
#include "TNVKNotifyFTest.moc"
