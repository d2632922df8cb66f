/*
 * Opens real Qt message boxes through QtDialogs and checks two things. The window must be wide
 * enough for its whole caption, with the product name used when no caption is given. Qt's own
 * button and file-dialog texts must show in Chinese once the translation is installed, even under
 * an English locale.
 */
#include "QtTestMain.h"
#include "common/dialogs/QtDialogs.h"
#include "common/dialogs/QtTranslation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// What the real boxes show around the programs' own texts: Qt's texts and the caption.
class QtBoxTextsTest : public QtTestCase
{
    Q_OBJECT
private slots:
    void wholeCaptionFitsTheTitleBar_data();
    void wholeCaptionFitsTheTitleBar();
    void qtTextsAreChineseWhateverTheLocale();
};

namespace {

struct ShownBox
{
    QString title;
    int width = 0;
};

// Runs `show` (which runs a box modally) and reads the box while it is on screen.
template <typename Show> ShownBox readShownBox(Show show)
{
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.title = box->windowTitle();
            shown.width = box->width();
            box->reject();
        }
    });
    show();
    return shown;
}

} // namespace

void QtBoxTextsTest::wholeCaptionFitsTheTitleBar_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("short message, product name") << false << QString() << QStringLiteral("好");
    QTest::newRow("short question, product name") << true << QString() << QStringLiteral("好吗？");
    QTest::newRow("long caption") << false << QStringLiteral("Brivano2016-提醒：数据库文件维护与备份")
                                  << QStringLiteral("完成");
}

void QtBoxTextsTest::wholeCaptionFitsTheTitleBar()
{
    QFETCH(bool, question);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QtDialogs dialogs;
    const ShownBox shown = readShownBox([&] {
        if (question)
            dialogs.ask(text, Dialogs::Buttons::YesNo, caption, nullptr);
        else
            dialogs.message(Dialogs::Kind::Information, text, caption, nullptr);
    });
    // An empty caption falls back to the product name.
    QCOMPARE(shown.title, caption.isEmpty() ? QStringLiteral("Brivano") : caption);
    // A title bar shows its icon and three buttons of about 24 pixels each beside the caption,
    // drawn bold.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    // Worked number: a bold title 100 pixels wide needs 100 + 96 + 40 = 236 pixels of box width.
    const int needed = QFontMetrics(titleFont).horizontalAdvance(shown.title) + 4 * 24 + 40;
    QVERIFY2(shown.width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown.width).arg(needed)));
}

void QtBoxTextsTest::qtTextsAreChineseWhateverTheLocale()
{
    // The default locale is English, so Chinese texts can only come from
    // InstallQtChineseTranslation.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(InstallQtChineseTranslation());

    QMessageBox box(QMessageBox::Information, QStringLiteral("Brivano"), QStringLiteral("好"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    QFileDialog dialog;
    // Qt's own file dialog is used, so its labels and buttons can be found as child widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    for (const QPushButton* button : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        labels << button->text();
    for (const char* chinese : {"查找范围：", "文件类型：", "保存(&S)", "取消"})
        QVERIFY2(labels.contains(QString::fromUtf8(chinese)), qPrintable(labels.join(QLatin1Char('|'))));
}

BRIVANO_QTEST_MAIN(QtBoxTextsTest)
#include "QtBoxTextsTest.moc"
