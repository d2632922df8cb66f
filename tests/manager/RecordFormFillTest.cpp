/*
 * Fills a detail-panel RecordForm from a BirthdayRow through RecordFormValues::fromRow and
 * setValues, then checks each widget, the values() read back, and the row that toRow builds from
 * them. Each data-driven run first shows a different record in the opposite calendar, so every
 * widget has to be overwritten and not merely set once. A second test shows a record whose stored
 * birthday cannot be displayed and checks that it empties the birthday picker.
 */
#include "QtTestMain.h"
#include "manager/RecordForm.h"
#include "manager/controls/TVekDatePicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

// Lets QTest::addColumn<BirthdayRow> and QFETCH carry the whole struct as test data.
Q_DECLARE_METATYPE(BirthdayRow)

namespace {

// Builds a stored row with fixed contact fields and with the birthday and sex given by the caller.
BirthdayRow storedRow(const QString& name, int year, int month, int day, bool gregorian, const QString& sex)
{
    BirthdayRow row;
    row.iid = 3;
    row.name = name;
    row.year = year;
    row.month = month;
    row.day = day;
    row.gregorian = gregorian;
    row.telNum1 = QStringLiteral("13800138000");
    // The sex text lives in the email2 column, and an empty QString stands for no sex stored.
    row.email2 = sex;
    row.cardNum = QStringLiteral("C7");
    row.accountValue = QStringLiteral("40");
    // The note is stored with a CRLF break, so the test can check that the plain-text editor shows
    // it with a single LF.
    row.caption = QStringLiteral("第一行\r\n第二行");
    return row;
}

} // namespace

// The detail panel shows a stored row through the one form fill: what the form then reads
// back is what the row holds.
class RecordFormFillTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void aShownRowReadsBackUnchanged_data();
    void aShownRowReadsBackUnchanged();
    void aRowWithoutAShowableDateEmptiesThePicker();
};

void RecordFormFillTest::aShownRowReadsBackUnchanged_data()
{
    QTest::addColumn<BirthdayRow>("row");
    QTest::addColumn<int>("sexIndex");
    // sexIndex is the combo index the stored sex text must select: 1 for the female text, 0 for
    // the male text and -1 when nothing is stored.
    QTest::newRow("gregorian, a woman")
        << storedRow(QStringLiteral("张三"), 1990, 5, 17, true, QStringLiteral("女")) << 1;
    // Month -4 is how a row encodes the lunar leap fourth month.
    QTest::newRow("lunar leap month, a man")
        << storedRow(QStringLiteral("李四"), 2020, -4, 1, false, QStringLiteral("男")) << 0;
    QTest::newRow("sex not stored") << storedRow(QStringLiteral("王五"), 1985, 12, 30, false, QString())
                                    << -1;
}

void RecordFormFillTest::aShownRowReadsBackUnchanged()
{
    QFETCH(BirthdayRow, row);
    QFETCH(int, sexIndex);
    RecordForm form(RecordForm::Place::DetailPanel);
    // The previous record's values must all be replaced.
    form.setValues(RecordFormValues::fromRow(
        storedRow(QStringLiteral("旧"), 1970, 1, 1, !row.gregorian, QStringLiteral("不关心"))));
    // The shown values are kept so the form's read-back can be compared with what went in, not
    // with the raw row.
    const RecordFormValues shown = RecordFormValues::fromRow(row);
    form.setValues(shown);

    QCOMPARE(form.nameEdit()->text(), row.name);
    QCOMPARE(form.phoneEdit()->text(), row.telNum1);
    QCOMPARE(form.cardEdit()->text(), row.cardNum);
    QCOMPARE(form.pointsEdit()->text(), row.accountValue);
    // The stored CRLF comes back as a single LF.
    QCOMPARE(form.noteEdit()->toPlainText(), QStringLiteral("第一行\n第二行"));
    QCOMPARE(form.sexCombo()->currentIndex(), sexIndex);
    QCOMPARE(form.gregorianRadio()->isChecked(), row.gregorian);
    QCOMPARE(form.lunarRadio()->isChecked(), !row.gregorian);
    // The picker's mode follows the calendar flag, which is also why both radios are checked
    // above.
    QCOMPARE(form.birthdayPicker()->ShowMode(), row.gregorian ? TShowMode::smGregorian : TShowMode::smLunar);
    QVERIFY(!form.birthdayPicker()->IsNull());
    // For the leap-month row (2020, -4, 1, lunar) StoredBirthDate gives 23 May 2020, and that is
    // the day the picker must hold.
    QCOMPARE(form.birthdayPicker()->Date(), StoredBirthDate(row));

    const RecordFormValues read = form.values();
    QCOMPARE(read.name, shown.name);
    QCOMPARE(read.phone, shown.phone);
    QCOMPARE(read.card, shown.card);
    QCOMPARE(read.points, shown.points);
    QCOMPARE(read.note, shown.note);
    QCOMPARE(read.gregorian, shown.gregorian);
    // Every data row here has a showable birthday, so the form must report a date.
    QCOMPARE(read.hasDate, true);
    QCOMPARE(read.date, shown.date);
    // Saved unchanged, the row keeps its stored birthday and sex.
    const BirthdayRow saved = read.toRow(row);
    QCOMPARE(saved.year, row.year);
    QCOMPARE(saved.month, row.month);
    QCOMPARE(saved.day, row.day);
    // When no sex was stored, the empty email2 survives the save because the unselected combo
    // yields nothing that replaces it.
    QCOMPARE(saved.email2, row.email2);
}

// A stored birthday the picker cannot show must not leave the previous record's date in it,
// or saving would write that date into this record.
void RecordFormFillTest::aRowWithoutAShowableDateEmptiesThePicker()
{
    RecordForm form(RecordForm::Place::DetailPanel);
    // Show a record with a valid date first, so the picker holds a value that could leak into the
    // next record.
    form.setValues(RecordFormValues::fromRow(storedRow(QStringLiteral("甲"), 1990, 5, 17, true, QString())));
    QVERIFY(!form.birthdayPicker()->IsNull());
    // 2023 is a common year, so 29 February has no date and the picker must be set null.
    form.setValues(RecordFormValues::fromRow(storedRow(QStringLiteral("乙"), 2023, 2, 29, true, QString())));
    QVERIFY(form.birthdayPicker()->IsNull());
    // hasDate false is what stops a save from writing any birthday into this record.
    QVERIFY(!form.values().hasDate);
}

BRIVANO_QTEST_MAIN(RecordFormFillTest)

#include "RecordFormFillTest.moc"
