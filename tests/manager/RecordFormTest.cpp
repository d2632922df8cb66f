/*
 * Builds RecordForm for each Place and checks what differs between the detail panel and the
 * new-record dialog. These are the label beside each field in its QFormLayout, the two calendar
 * radio texts, whether the birthday picker may be null, and whether a tip label sits beside the
 * note. A second test routes fieldEdited through ConnectAtBoundary to a handler that throws, with
 * ScriptedDialogs collecting what would be shown. It checks that every edit still reaches the
 * handler and each exception becomes an error message.
 */
#include "manager/RecordForm.h"

#include "ManagerControls.h"
#include "QtTestMain.h"
#include "common/dialogs/Dialogs.h"
#include "manager/ConnectAtBoundary.h"
#include "manager/controls/TVekDatePicker.h"

#include <QFormLayout>
#include <QGroupBox>
#include <stdexcept>

// Lets Place be used as a QTest data column.
Q_DECLARE_METATYPE(RecordForm::Place)

namespace {

// Finds the label of the form row that holds a field, through the QFormLayout of the field's
// parent widget. The field must have a parent widget. If that layout is not a QFormLayout, or the
// row has no QLabel, it returns a marker text so that QCOMPARE names the field that is laid out
// wrongly.
QString rowLabel(QWidget* field)
{
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    if (!form)
        return QStringLiteral("(no form row)");
    auto* label = qobject_cast<QLabel*>(form->labelForField(field));
    return label ? label->text() : QStringLiteral("(no label)");
}

// A handler that fails the way a command fails when the database goes away under it.
class FailingHandler : public QObject
{
public:
    // Counts calls, so the test can see that the second edit still reached the handler after the
    // first one threw.
    int calls = 0;
    void fail()
    {
        ++calls;
        // This message is the text the error dialog is expected to show.
        throw std::runtime_error("database disk image is malformed");
    }
};

} // namespace

// The one record form serves the detail panel and the new-record dialog; each place keeps
// its own labels.
class RecordFormTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void eachPlaceKeepsItsLabels_data();
    void eachPlaceKeepsItsLabels();
    void aFailingEditHandlerIsReportedAndEditingGoesOn();
};

void RecordFormTest::eachPlaceKeepsItsLabels_data()
{
    QTest::addColumn<RecordForm::Place>("place");
    QTest::addColumn<QStringList>("rowLabels");
    QTest::addColumn<QStringList>("modeTexts");
    // Only the detail panel lets the birthday be empty.
    QTest::addColumn<bool>("birthdayMayBeEmpty");
    // Only the new-record dialog puts a tip label beside the note editor.
    QTest::addColumn<bool>("noteTip");
    QTest::newRow("detail panel") << RecordForm::Place::DetailPanel
                                  << QStringList{QStringLiteral("姓名"), QStringLiteral("生日"),
                                                 QStringLiteral("手机"), QStringLiteral("性别"),
                                                 QStringLiteral("卡号"), QStringLiteral("总积分")}
                                  << QStringList{QStringLiteral("阳历"), QStringLiteral("农历")} << true
                                  << false;
    QTest::newRow("new-record dialog")
        << RecordForm::Place::NewRecordDialog
        << QStringList{QStringLiteral("姓名"), QStringLiteral("日期"), QStringLiteral("手机"),
                       QStringLiteral("性别"), QStringLiteral("卡号"), QStringLiteral("积分")}
        << QStringList{QStringLiteral("公历生日"), QStringLiteral("农历生日")} << false << true;
}

void RecordFormTest::eachPlaceKeepsItsLabels()
{
    QFETCH(RecordForm::Place, place);
    QFETCH(QStringList, rowLabels);
    QFETCH(QStringList, modeTexts);
    QFETCH(bool, birthdayMayBeEmpty);
    QFETCH(bool, noteTip);

    RecordForm form(place);
    // The widgets are listed in the same order as the expected rowLabels column.
    const QStringList shown = {rowLabel(form.nameEdit()),  rowLabel(form.birthdayPicker()),
                               rowLabel(form.phoneEdit()), rowLabel(form.sexCombo()),
                               rowLabel(form.cardEdit()),  rowLabel(form.pointsEdit())};
    QCOMPARE(shown, rowLabels);
    QCOMPARE((QStringList{form.gregorianRadio()->text(), form.lunarRadio()->text()}), modeTexts);
    QCOMPARE(form.birthdayPicker()->CanSetNull(), birthdayMayBeEmpty);
    QStringList groups;
    // The titles are compared as an ordered list, so the group boxes must be found in the order
    // the form creates them.
    for (const QGroupBox* g : form.findChildren<QGroupBox*>())
        groups << g->title();
    QCOMPARE(groups, (QStringList{QStringLiteral("基本信息"), QStringLiteral("提醒模式"),
                                  QStringLiteral("备注描述")}));
    // Counts every QLabel under the note editor's parent, so a stray label there would also break
    // the check.
    const QList<QLabel*> tips = form.noteEdit()->parentWidget()->findChildren<QLabel*>();
    QCOMPARE(tips.size(), noteTip ? 1 : 0);
}

// An edit reaches the window's handler through the event boundary: an error escaping the
// handler is shown as a message, and the next edit is handled again.
void RecordFormTest::aFailingEditHandlerIsReportedAndEditingGoesOn()
{
    // Collects the messages raised during the test, which are read back through texts() and
    // calls().
    ScriptedDialogs dialogs;
    RecordForm form(RecordForm::Place::DetailPanel);
    FailingHandler handler;
    ConnectAtBoundary(&form, &RecordForm::fieldEdited, &handler, &FailingHandler::fail);
    // setText from code is expected to emit fieldEdited, so each of these two lines is one handler
    // call.
    form.nameEdit()->setText(QStringLiteral("张三"));
    form.phoneEdit()->setText(QStringLiteral("13900000000"));
    QCOMPARE(handler.calls, 2);
    QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("database disk image is malformed"),
                                           QStringLiteral("database disk image is malformed")}));
    // The escaping exception is reported as an error, not as some other kind of dialog.
    QCOMPARE(dialogs.calls().first().kind, Dialogs::Kind::Error);
}

BRIVANO_QTEST_MAIN(RecordFormTest)
#include "RecordFormTest.moc"
