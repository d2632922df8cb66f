#pragma once

#include "manager/controls/DatePickerText.h"
#include "manager/controls/EReadDateError.h"

#include <QDate>
#include <QString>
#include <QWidget>

class TVekMonthCalendar;

// The one-line date field: a custom-painted control without an edit box. Its value is
// always one Gregorian day; in lunar mode the fields are the lunar date of that day and
// typed lunar dates are converted back. The year, month and day are typed field by field;
// the button on the right drops down TVekMonthCalendar.
class TVekDatePicker : public QWidget
{
    Q_OBJECT

public:
    explicit TVekDatePicker(QWidget* parent = nullptr);
    ~TVekDatePicker() override;

    // The value; throws EReadDateError while the picker is empty.
    QDate Date() const;
    // Drops any typed digits, then leaves the empty state; an invalid date asks for the
    // empty state instead.
    void SetDate(const QDate& date);
    bool IsNull() const { return FIsNull; }
    void SetIsNull(bool isNull);
    bool CanSetNull() const { return FCanSetNull; }
    void SetCanSetNull(bool canSetNull);
    TShowMode ShowMode() const { return FShowMode; }
    void SetShowMode(TShowMode mode);
    TDateDisplayFormat DateFormat() const { return FDateFormat; }
    void SetDateFormat(TDateDisplayFormat format);
    bool LeadZero() const { return FLeadZero; }
    void SetLeadZero(bool leadZero);
    QChar DateSeparator() const { return FDateSeparator; }
    void SetDateSeparator(QChar separator);
    QChar DateSpace() const { return FDateSpace; }
    void SetDateSpace(QChar space);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    // Rebuilds and returns the painted text.
    QString BuildDateText();
    // Ends typing: in discard mode the typed digits are dropped, otherwise the focused
    // field is normalised and becomes the value.
    void CommitEdit(bool discard);
    // Steps the focused field by +1 or -1.
    void StepField(int step);

    virtual int GetBorderHeight() const;
    virtual int GetTextHeight() const;
    virtual void CloseUp(bool accept);
    virtual void DropDown();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int focusPos() const { return FFocusPos; }
    void setFocusPos(int field);
    bool isEditing() const { return FEditting; }
    bool listVisible() const { return FListVisible; }
    int buttonWidth() const { return FButtonWidth; }
    TVekMonthCalendar* calendar() const { return FCalendar; }
    // Text area and where the text starts, for hosts and tests that aim the mouse.
    QRect textRect() const;
    int textLeft() const;

signals:
    void OnChange();

protected:
    void Change();
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadFields();
    int& FieldRef(int field);
    void TypeDigit(int digit);
    bool CharKey(const QString& text);
    bool PlainKey(int key);
    bool ClaimsKey(const QKeyEvent& event) const;
    void FixHeight();
    int FieldAt(int x) const;
    QRect ButtonRect() const;
    void PaintFocusedField(QPainter& p, const QRect& area);
    void PaintButton(QPainter& p);
    QDate LunarCommitResult();
    void CalendarDayChosen();

    int FButtonWidth = 0;
    TVekMonthCalendar* FCalendar = nullptr;
    bool FCanSetNull = true;
    QDate FGDate;
    TDateDisplayFormat FDateFormat = TDateDisplayFormat::dfLong;
    QChar FDateSeparator = QLatin1Char('/');
    QChar FDateSpace = QLatin1Char('-');
    QString FDateText;
    bool FEditting = false;
    int FFocusPos = 1;
    bool FLeadZero = false;
    bool FListVisible = false;
    int FYear = 0;
    int FDay = 0;
    int FMonth = 0;
    int fisleap = 0;
    bool FHasFocus = false;
    bool FReadOnly = false;
    bool FIsNull = false;
    TShowMode FShowMode = TShowMode::smGregorian;
};
