/*
 * Runs the real question box through QtDialogs::ask for each button set and each way of ending it.
 * A zero timer acts on the modal box while ask waits. It records the visible button texts, ends
 * the box as the row says, and compares both the texts and the answer with the row.
 */
#include "QtTestMain.h"
#include "common/dialogs/QtDialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// QTest data columns need these types registered with the meta-type system.
Q_DECLARE_METATYPE(Dialogs::Buttons)
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// How the user ends the box.
enum class Ending
{
    ClickYes,
    ClickNo,
    ClickCancel,
    PressEscape,
    CloseWindow
};

} // namespace

Q_DECLARE_METATYPE(Ending)

// The real question box, driven offscreen: every way of ending it gives its own answer, and
// putting it away is never taken for "否".
class QtQuestionBoxTest : public QtTestCase
{
    Q_OBJECT
private slots:
    void answersHowTheBoxWasEnded_data();
    void answersHowTheBoxWasEnded();
};

void QtQuestionBoxTest::answersHowTheBoxWasEnded_data()
{
    QTest::addColumn<Dialogs::Buttons>("buttons");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<QStringList>("shownButtons");
    const auto yesNo = Dialogs::Buttons::YesNo;
    const auto yesNoCancel = Dialogs::Buttons::YesNoCancel;
    const QStringList two = {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
    const QStringList three = {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")};
    QTest::newRow("yes/no, 是") << yesNo << Ending::ClickYes << Dialogs::Answer::Yes << two;
    QTest::newRow("yes/no, 否") << yesNo << Ending::ClickNo << Dialogs::Answer::No << two;
    QTest::newRow("yes/no, Escape") << yesNo << Ending::PressEscape << Dialogs::Answer::Cancel << two;
    QTest::newRow("yes/no, closed") << yesNo << Ending::CloseWindow << Dialogs::Answer::Cancel << two;
    QTest::newRow("three, 否") << yesNoCancel << Ending::ClickNo << Dialogs::Answer::No << three;
    QTest::newRow("three, 取消") << yesNoCancel << Ending::ClickCancel << Dialogs::Answer::Cancel << three;
    QTest::newRow("three, Escape") << yesNoCancel << Ending::PressEscape << Dialogs::Answer::Cancel << three;
    QTest::newRow("three, closed") << yesNoCancel << Ending::CloseWindow << Dialogs::Answer::Cancel << three;
    const auto yesCancel = Dialogs::Buttons::YesCancel;
    const QStringList yesOrCancel = {QStringLiteral("是(&Y)"), QStringLiteral("取消")};
    QTest::newRow("yes/cancel, 是") << yesCancel << Ending::ClickYes << Dialogs::Answer::Yes << yesOrCancel;
    QTest::newRow("yes/cancel, 取消")
        << yesCancel << Ending::ClickCancel << Dialogs::Answer::Cancel << yesOrCancel;
    QTest::newRow("yes/cancel, Escape")
        << yesCancel << Ending::PressEscape << Dialogs::Answer::Cancel << yesOrCancel;
    QTest::newRow("yes/cancel, closed")
        << yesCancel << Ending::CloseWindow << Dialogs::Answer::Cancel << yesOrCancel;
}

void QtQuestionBoxTest::answersHowTheBoxWasEnded()
{
    QFETCH(Dialogs::Buttons, buttons);
    QFETCH(Ending, ending);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(QStringList, shownButtons);

    QStringList shown;
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no active box, found stays false and the check after ask fails.
        if (!box)
            return;
        found = true;
        for (QAbstractButton* b : box->buttons()) {
            if (b->isVisible())
                shown << b->text();
        }
        // Visible buttons are ordered by their place in the expected list, so the comparison
        // ignores layout order; an unexpected text gets index -1 and sorts first.
        std::sort(shown.begin(), shown.end(), [&shownButtons](const QString& a, const QString& b) {
            return shownButtons.indexOf(a) < shownButtons.indexOf(b);
        });
        auto click = [box](QMessageBox::StandardButton which) {
            QTest::mouseClick(box->button(which), Qt::LeftButton);
        };
        switch (ending) {
        case Ending::ClickYes:
            click(QMessageBox::Yes);
            break;
        case Ending::ClickNo:
            click(QMessageBox::No);
            break;
        case Ending::ClickCancel:
            click(QMessageBox::Cancel);
            break;
        case Ending::PressEscape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Ending::CloseWindow:
            // Closing the window must answer Cancel, like Escape, never No.
            box->close();
            break;
        }
        // A box that ignored the ending would hang the test: end it as 是, which no row
        // expects after anything but a click on 是.
        QTimer::singleShot(0, box, [box] {
            if (QApplication::activeModalWidget() == box)
                box->button(QMessageBox::Yes)->click();
        });
    });

    QtDialogs dialogs;
    const Dialogs::Answer got = dialogs.ask(QStringLiteral("保存吗?"), buttons, QString(), nullptr);
    QVERIFY(found);
    QCOMPARE(got, answer);
    QCOMPARE(shown, shownButtons);
}

BRIVANO_QTEST_MAIN(QtQuestionBoxTest)
#include "QtQuestionBoxTest.moc"
