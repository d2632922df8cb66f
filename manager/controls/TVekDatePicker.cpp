/*
 * A date entry control that paints its value as year, month and day text with one focused field.
 * It takes typed digits and steps, shows Gregorian or lunar fields, may be empty, and drops down a
 * TVekMonthCalendar. FGDate is the value; FYear, FMonth, FDay and fisleap are the shown fields,
 * which LoadFields reloads from it except while FEditting holds typed digits. CommitEdit turns
 * typed digits into a date through SetDate, and most actions commit or discard first so typed
 * digits never outlive their value. DropDown installs an application event filter that CloseUp
 * removes.
 */
#include "manager/controls/TVekDatePicker.h"

#include "common/dialogs/Dialogs.h"
#include "manager/controls/PickerLunar.h"
#include "manager/controls/TVekMonthCalendar.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <qdrawutil.h>

namespace {

// The sunken two-pixel client edge on each side.
constexpr int EdgeWidth = 2;

// Walks up the parent chain, so the root itself and anything below it count as within.
bool IsWithin(QObject* object, const QWidget* root)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (o == root)
            return true;
    }
    return false;
}

// The text, the border and two pixels of room above and below it.
int fixedHeight(int textHeight, int borderHeight)
{
    // Example: a text height of 16 and a border of 4 give a fixed height of 24.
    return textHeight + borderHeight + 4;
}

} // namespace

using namespace DatePickerText;

TVekDatePicker::TVekDatePicker(QWidget* parent) : QWidget(parent)
{
    // The drop-down button is as wide as the style's scroll bar.
    FButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Created once and kept hidden; each drop-down reuses it, and DayChosen closes the drop-down,
    // accepting the chosen day.
    FCalendar = new TVekMonthCalendar(this);
    FCalendar->hide();
    connect(FCalendar, &TVekMonthCalendar::DayChosen, this, &TVekDatePicker::CalendarDayChosen);
    // Starts at today, clamped to the accepted range, with the fields loaded so the first paint
    // has them.
    FGDate = clampToRange(Clock::today());
    LoadFields();
    // Blank text until the first BuildDateText; FieldAt measures this string.
    FDateText = QString(28, QLatin1Char(' '));
    // Arrow keys and characters are ours; Tab still moves between controls.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setBackgroundRole(QPalette::Base);
    resize(200, height());
    // Virtual calls reach no subclass during construction, so the picker's own measures are
    // named outright; a subclass's take over at the next font or style change.
    setFixedHeight(fixedHeight(TVekDatePicker::GetTextHeight(), TVekDatePicker::GetBorderHeight()));
}

TVekDatePicker::~TVekDatePicker()
{
    // The filter may still be installed if the picker is destroyed while its calendar is open.
    qApp->removeEventFilter(this);
}

// ---- value and properties -------------------------------------------------------

QDate TVekDatePicker::Date() const
{
    if (FIsNull)
        throw EReadDateError();
    return FGDate;
}

void TVekDatePicker::SetDate(const QDate& date)
{
    // Digits typed before belong to the old value; committed later they would overwrite
    // the new one with the old value's other fields.
    CommitEdit(true);
    if (!date.isValid()) {
        SetIsNull(true);
        return;
    }
    // A date outside 100..9999 is pulled to the nearest limit rather than refused.
    const QDate value = clampToRange(date);
    const bool wasNull = FIsNull;
    FIsNull = false;
    // OnChange fires only for a new value or when leaving the empty state; the repaint happens
    // either way.
    if (value != FGDate || wasNull) {
        FGDate = value;
        Change();
    }
    update();
}

void TVekDatePicker::SetIsNull(bool isNull)
{
    // Ignored when nothing would change, or when emptying is asked for but not allowed.
    if ((isNull && !FCanSetNull) || isNull == FIsNull)
        return;
    FIsNull = isNull;
    CommitEdit(true);
    // Leaving the empty state picks today, clamped to the range.
    FGDate = isNull ? QDate() : clampToRange(Clock::today());
    LoadFields();
    Change();
    update();
}

void TVekDatePicker::SetCanSetNull(bool canSetNull)
{
    FCanSetNull = canSetNull;
    // Forbidding emptiness while the picker is empty gives it today's date.
    if (!canSetNull && FIsNull)
        SetIsNull(false);
}

void TVekDatePicker::SetShowMode(TShowMode mode)
{
    if (mode == FShowMode)
        return;
    // Typed digits belong to the old calendar's fields, so they are thrown away rather than
    // committed.
    CommitEdit(true);
    FShowMode = mode;
    LoadFields();
    update();
}

void TVekDatePicker::SetDateFormat(TDateDisplayFormat format)
{
    if (format != FDateFormat) {
        FDateFormat = format;
        update();
    }
}

void TVekDatePicker::SetLeadZero(bool leadZero)
{
    if (leadZero != FLeadZero) {
        FLeadZero = leadZero;
        update();
    }
}

void TVekDatePicker::SetDateSeparator(QChar separator)
{
    if (separator != FDateSeparator) {
        FDateSeparator = separator;
        update();
    }
}

void TVekDatePicker::SetDateSpace(QChar space)
{
    if (space != FDateSpace) {
        FDateSpace = space;
        update();
    }
}

void TVekDatePicker::setFocusPos(int field)
{
    CommitEdit(false);
    // Field numbers are pulled into 1..3, and digits typed into the old field are committed first.
    FFocusPos = std::clamp(field, 1, 3);
    update();
}

void TVekDatePicker::Change()
{
    emit OnChange();
}

// ---- fields, text, typing --------------------------------------------------------

void TVekDatePicker::LoadFields()
{
    // An empty or invalid value loads all zeros; the empty text is shown in that case anyway.
    PickerFields f;
    if (!FIsNull && FGDate.isValid()) {
        if (FShowMode == TShowMode::smLunar)
            f = PickerLunar::fromDate(FGDate);
        else
            f = PickerFields{FGDate.year(), FGDate.month(), FGDate.day(), 0};
    }
    FYear = f.year;
    FMonth = f.month;
    FDay = f.day;
    fisleap = f.isLeap;
}

// Any number other than Month or Day means the year, so every focus position maps to some field.
int& TVekDatePicker::FieldRef(int field)
{
    switch (field) {
    case Month:
        return FMonth;
    case Day:
        return FDay;
    default:
        return FYear;
    }
}

QString TVekDatePicker::BuildDateText()
{
    // While typing, the fields keep the typed digits instead of the value's.
    if (!FEditting)
        LoadFields();
    const DateTextStyle style{FDateFormat, FLeadZero, FDateSeparator, FDateSpace, FShowMode};
    FDateText = buildDateText(PickerFields{FYear, FMonth, FDay, fisleap}, FIsNull, style);
    return FDateText;
}

void TVekDatePicker::TypeDigit(int digit)
{
    // Typing into an empty picker first sets it to today, so the other fields have values.
    if (FIsNull)
        SetIsNull(false);
    // The first digit reloads the fields and puts freshValue into the focused one, so that digit
    // replaces the shown number: typing 5 over month 12 shows 5, not 125.
    if (!FEditting) {
        LoadFields();
        FieldRef(FFocusPos) = freshValue(FFocusPos);
        FEditting = true;
    }
    int& field = FieldRef(FFocusPos);
    field = typeDigit(FFocusPos, std::abs(field), digit);
    update();
}

QDate TVekDatePicker::LunarCommitResult()
{
    PickerFields f{FYear, std::abs(FMonth), FDay, fisleap};
    // A lunar date that does not exist as typed is tried again with the leap flag flipped; there
    // is no result only when neither version exists.
    if (!PickerLunar::isValid(f)) {
        f.isLeap = f.isLeap == 1 ? 0 : 1;
        if (!PickerLunar::isValid(f))
            return QDate();
    }
    fisleap = f.isLeap;
    // Example: day 30 in a 29-day lunar month commits as 29.
    f.day = std::min(f.day, PickerLunar::monthDays(f.year, f.month, f.isLeap));
    return PickerLunar::toDate(f);
}

void TVekDatePicker::CommitEdit(bool discard)
{
    if (!FEditting)
        return;
    // Discarding, or an empty picker, just reloads the fields from the value.
    if (discard || FIsNull) {
        FEditting = false;
        LoadFields();
        return;
    }
    int& field = FieldRef(FFocusPos);
    // Only the focused field is normalised; the others came from the value and are already usable.
    field = normaliseField(FFocusPos, std::abs(field));

    QDate result;
    if (FShowMode == TShowMode::smLunar) {
        result = LunarCommitResult();
    } else {
        // Example: day 31 with month 2 typed in 2023 becomes 28.
        FDay = std::min(FDay, gregorianMonthDays(FYear, FMonth));
        result = QDate(FYear, FMonth, FDay);
    }
    // Typing ends before anything else runs: the message box below takes the focus,
    // and the focus change commits again.
    FEditting = false;
    // An impossible date keeps the old value and reloads its fields before the user is told.
    if (!result.isValid()) {
        LoadFields();
        update();
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("输入日期错误!"), QString(), this);
        return;
    }
    // SetDate's own CommitEdit finds FEditting already off and does nothing; the reload then shows
    // the lunar fields of the new value.
    SetDate(result);
    LoadFields();
}

void TVekDatePicker::StepField(int step)
{
    // Typed digits are committed first, so the step applies to what was typed.
    CommitEdit(false);
    if (FIsNull)
        return;
    const bool lunar = FShowMode == TShowMode::smLunar;
    QDate next;
    switch (FFocusPos) {
    case Year:
        next = lunar ? PickerLunar::stepYear(PickerLunar::fromDate(FGDate), step)
                     : stepGregorianYear(FGDate, step);
        break;
    case Month:
        if (lunar) {
            PickerFields f = PickerLunar::fromDate(FGDate);
            // A day of 0 means fromDate found the date outside the library's range, so there is
            // nothing to step.
            if (f.day != 0 && PickerLunar::stepMonth(f, step))
                next = PickerLunar::toDate(f);
        } else {
            next = stepGregorianMonth(FGDate, step);
        }
        break;
    default:
        next = stepDay(FGDate, step);
        break;
    }
    // A step the calendar cannot take (past the limits, outside the lunar table) keeps
    // the value; the change notice still follows every step.
    if (next.isValid())
        FGDate = clampToRange(next);
    LoadFields();
    update();
    Change();
}

// ---- keys and mouse ----------------------------------------------------------------

bool TVekDatePicker::CharKey(const QString& text)
{
    // Only single-character text counts; the empty text of modifier keys falls through.
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        // Digits, plus and minus are taken even when read-only: they then do nothing and never
        // reach the parent.
        if (!FReadOnly)
            TypeDigit(c.digitValue());
        return true;
    }
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        if (!FReadOnly)
            StepField(c == QLatin1Char('+') ? 1 : -1);
        return true;
    }
    if (c == QLatin1Char('.') || c == QLatin1Char('/')) {
        CommitEdit(false);
        // Dot and slash cycle through year, month and day and back again: 3 % 3 + 1 is 1.
        FFocusPos = FFocusPos % 3 + 1;
        update();
        return true;
    }
    return false;
}

bool TVekDatePicker::PlainKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        CommitEdit(false);
        // Left and right stop at the year and the day instead of wrapping.
        FFocusPos = std::clamp(FFocusPos + (key == Qt::Key_Left ? -1 : 1), 1, 3);
        update();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!FReadOnly)
            StepField(key == Qt::Key_Up ? 1 : -1);
        return true;
    case Qt::Key_Insert:
        // Insert fills an empty picker with today; Delete empties it, which SetIsNull refuses
        // unless emptying is allowed.
        if (!FReadOnly)
            SetIsNull(false);
        return true;
    case Qt::Key_Delete:
        if (!FReadOnly)
            SetIsNull(true);
        return true;
    case Qt::Key_Escape:
        // Escape drops typed digits and shows the value again.
        CommitEdit(true);
        update();
        return true;
    default:
        return false;
    }
}

void TVekDatePicker::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is cleared so number-pad digits and arrows count as plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Alt with Up or Down opens or closes the calendar, committing typed digits before it opens.
    if ((mods & Qt::AltModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (FListVisible) {
            CloseUp(false);
        } else {
            CommitEdit(false);
            DropDown();
        }
        return;
    }
    // While the calendar is open, Enter takes its day, Escape cancels, and every other key goes to
    // the calendar.
    if (FListVisible) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            CloseUp(true);
        else if (key == Qt::Key_Escape)
            CloseUp(false);
        else
            FCalendar->KeyDown(event);
        return;
    }
    if (mods == Qt::NoModifier && PlainKey(key))
        return;
    // Shift is allowed here because characters such as '+' need it; Control, Alt and Meta
    // combinations go to the parent.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && CharKey(event->text()))
        return;
    QWidget::keyPressEvent(event);
}

// The keys the picker acts on with the focus. A window shortcut on the same key (the
// main window's Delete and Insert commands) must not take them away from it.
bool TVekDatePicker::ClaimsKey(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    // Up and Down are claimed both plain and with Alt, the drop-down combination.
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        return mods == Qt::NoModifier || mods == Qt::AltModifier;
    if (mods != Qt::NoModifier)
        return false;
    // While the calendar is open, every unmodified key belongs to the picker, so Enter and Escape
    // reach it.
    if (FListVisible)
        return true;
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Insert || key == Qt::Key_Delete;
}

bool TVekDatePicker::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as a key press instead of firing the
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride && ClaimsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

int TVekDatePicker::FieldAt(int x) const
{
    const QFontMetrics fm(font());
    const int textX = x - textLeft();
    // The text before character 8 ends with the month and its mark, and the text before character
    // 5 ends with the year and its mark. A click right of either belongs to the next field, so a
    // click on the month mark still picks the month.
    if (textX > fm.horizontalAdvance(FDateText.left(fieldStart(Day))))
        return Day;
    if (textX > fm.horizontalAdvance(FDateText.left(fieldStart(Month))))
        return Month;
    return Year;
}

void TVekDatePicker::mousePressEvent(QMouseEvent* event)
{
    // Every press commits typed digits; only the left button goes further.
    CommitEdit(false);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // When the focus is refused, the click goes no further.
    if (!hasFocus())
        return;
    const QPoint pos = event->position().toPoint();
    if (ButtonRect().contains(pos)) {
        if (FListVisible)
            CloseUp(false);
        else
            DropDown();
        return;
    }
    // A click on the text closes the calendar and rebuilds the text so that FieldAt measures what
    // is shown.
    CloseUp(false);
    BuildDateText();
    FFocusPos = FieldAt(pos.x());
    update();
}

void TVekDatePicker::focusInEvent(QFocusEvent* event)
{
    FHasFocus = true;
    update();
    QWidget::focusInEvent(event);
}

void TVekDatePicker::focusOutEvent(QFocusEvent* event)
{
    // A menu of the open calendar takes the focus for a moment; that is not leaving.
    if (event->reason() != Qt::PopupFocusReason) {
        FHasFocus = false;
        // Leaving commits typed digits instead of losing them, and closes the calendar.
        CommitEdit(false);
        CloseUp(false);
    }
    update();
    QWidget::focusOutEvent(event);
}

void TVekDatePicker::changeEvent(QEvent* event)
{
    // The height is refitted with the virtual measures, so a subclass's measures take effect here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FixHeight();
    QWidget::changeEvent(event);
}

bool TVekDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // A click anywhere but on the picker or its calendar (and the calendar's menus)
    // cancels the drop-down, as the window system's cancel-mode notice would. A press
    // first reaches the window object of the top-level it falls in (the popup's own
    // window for a click inside the calendar), which belongs to no widget's family; the
    // widget it is then handed to is the one that says where the click landed.
    if (FListVisible && watched->isWidgetType() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::NonClientAreaMouseButtonPress)) {
        if (!IsWithin(watched, this))
            CloseUp(false);
    }
    // The calendar is placed once, in screen coordinates: it closes when its owner
    // window moves away from under it.
    if (FListVisible && watched == window() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        CloseUp(false);
    return QWidget::eventFilter(watched, event);
}

// ---- drop-down -------------------------------------------------------------------

void TVekDatePicker::DropDown()
{
    if (FListVisible)
        return;
    // The calendar follows the picker's palette and font, and shows today when the picker is
    // empty.
    FCalendar->setPalette(palette());
    FCalendar->setFont(font());
    FCalendar->setToday(Clock::today());
    FCalendar->setDate(FIsNull ? Clock::today() : FGDate);

    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    QScreen* s = screen();
    // When there is no screen, a 1024 x 768 area is assumed for placing the calendar.
    const QRect screenRect = s ? s->geometry() : QRect(0, 0, 1024, 768);
    FCalendar->move(MonthCalendarGrid::popupPosition(onScreen, FCalendar->size(), screenRect));
    FCalendar->show();
    FListVisible = true;
    // The application-wide filter is installed only while the calendar is open, so that it sees
    // clicks elsewhere.
    qApp->installEventFilter(this);
    update();
}

void TVekDatePicker::CloseUp(bool accept)
{
    if (!FListVisible)
        return;
    // The filter is removed first, and the value is set only after the calendar is hidden; a
    // read-only picker drops the chosen day.
    qApp->removeEventFilter(this);
    FCalendar->CancelMode();
    FCalendar->hide();
    FListVisible = false;
    update();
    if (accept && !FReadOnly)
        SetDate(FCalendar->date());
}

void TVekDatePicker::CalendarDayChosen()
{
    CloseUp(true);
}

// ---- geometry and painting ---------------------------------------------------------

int TVekDatePicker::GetBorderHeight() const
{
    return 2 * EdgeWidth;
}

int TVekDatePicker::GetTextHeight() const
{
    return QFontMetrics(font()).height();
}

void TVekDatePicker::FixHeight()
{
    setFixedHeight(fixedHeight(GetTextHeight(), GetBorderHeight()));
}

QSize TVekDatePicker::sizeHint() const
{
    return QSize(200, height());
}

QSize TVekDatePicker::minimumSizeHint() const
{
    // Room for the button, both edges and a few pixels of text.
    return QSize(FButtonWidth + 2 * EdgeWidth + 8, height());
}

QRect TVekDatePicker::ButtonRect() const
{
    const QRect client = rect().adjusted(EdgeWidth, EdgeWidth, -EdgeWidth, -EdgeWidth);
    // Example: a width of 200 and a 17-pixel button give client columns 2..197 and a button from
    // 181 to 197.
    return QRect(client.right() - FButtonWidth + 1, client.top(), FButtonWidth, client.height());
}

QRect TVekDatePicker::textRect() const
{
    QRect client = rect().adjusted(EdgeWidth, EdgeWidth, -EdgeWidth, -EdgeWidth);
    // The text area ends one pixel left of the button.
    client.setRight(ButtonRect().left() - 1);
    return client;
}

int TVekDatePicker::textLeft() const
{
    return textRect().left() + 1;
}

void TVekDatePicker::paintEvent(QPaintEvent*)
{
    // The text is rebuilt on each paint, so FieldAt and the highlight measure the current string.
    BuildDateText();
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), true);
    const QRect area = textRect();
    p.fillRect(rect().adjusted(EdgeWidth, EdgeWidth, -EdgeWidth, -EdgeWidth),
               palette().color(QPalette::Base));

    p.save();
    p.setClipRect(area);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(QRect(textLeft(), area.top(), area.width() - 1, area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, FDateText);
    // The field highlight shows only while the picker has focus, is enabled and has its calendar
    // closed.
    if (hasFocus() && isEnabled() && !FListVisible)
        PaintFocusedField(p, area);
    p.restore();
    PaintButton(p);
}

void TVekDatePicker::PaintFocusedField(QPainter& p, const QRect& area)
{
    const QFontMetrics fm(font());
    const int start = fieldStart(FFocusPos);
    // The field is cut from the fixed positions that buildDateText keeps.
    const QString field = FDateText.mid(start, fieldLength(FFocusPos));
    // A blank-padded " 5" highlights only the 5.
    const auto firstDigit =
        std::find_if(field.begin(), field.end(), [](QChar c) { return c != QLatin1Char(' '); });
    const int leading = int(firstDigit - field.begin());
    const int left = textLeft() + fm.horizontalAdvance(FDateText.left(start)) +
                     fm.horizontalAdvance(QString(leading, QLatin1Char(' ')));
    const int right = textLeft() + fm.horizontalAdvance(FDateText.left(start + fieldLength(FFocusPos)));
    const QRect highlight(QPoint(left, area.top() + 1), QPoint(right - 1, area.bottom() - 1));
    // The text is drawn a second time, clipped to the highlight, so only the focused field appears
    // in the highlighted colours.
    p.setClipRect(highlight.intersected(area));
    p.fillRect(highlight, palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(QRect(textLeft(), area.top(), area.width() - 1, area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, FDateText);
}

void TVekDatePicker::PaintButton(QPainter& p)
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = ButtonRect();
    // The style's focus frame is removed; the field highlight shows the focus instead.
    option.state &= ~QStyle::State_HasFocus;
    if (FListVisible)
        option.state |= QStyle::State_Sunken | QStyle::State_On;
    else
        option.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
    QStyleOption arrow = option;
    // The arrow is half the button's shorter side and moves one pixel down and right while the
    // calendar is open.
    const int side = std::min(option.rect.width(), option.rect.height()) / 2;
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(option.rect.center() + (FListVisible ? QPoint(1, 1) : QPoint()));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}
