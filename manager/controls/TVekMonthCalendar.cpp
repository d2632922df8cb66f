/*
 * Implements the picker's drop-down month calendar, a frameless tool-tip window that paints a
 * title band with month arrows, a weekday header, a grid of day cells with lunar text and a today
 * line. FDate is both the selected day and the month on show: forwarded keys, the arrows, the
 * month menu and the go-to-today menu move it and then repaint. A left press starts tracking, and
 * TrackAt follows the pointer over the arrows and the cells. The arrows step a month and repeat on
 * a timer while held. A left release over a day cell or the today line sets FDate and emits
 * DayChosen. m_today comes from the clock at construction and in GotoToday, and otherwise from
 * setToday.
 */
#include "manager/controls/TVekMonthCalendar.h"

#include "manager/controls/CalendarArt.h"
#include "manager/controls/DatePickerText.h"
#include "manager/controls/PickerLunar.h"
#include "platform/Clock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The weekday and month names come from the Chinese locale whatever the process locale
// is: the whole interface is Chinese.
QLocale chineseLocale()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

// Gives the long weekday name for grid column 0..6. GetUnits measures the length of column 0's
// name to size the columns.
QString dayName(int column)
{
    // Column 0 is Sunday, which QLocale numbers 7.
    return chineseLocale().dayName(column == 0 ? 7 : column, QLocale::LongFormat);
}

} // namespace

TVekMonthCalendar::TVekMonthCalendar(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    // A calendar shown before any setDate or setToday opens on the clock's today, with the today
    // mark on it.
    FDate = Clock::today();
    m_today = FDate;

    FGotoTodayMenu = new QMenu(this);
    FGotoTodayMenu->addAction(QStringLiteral("转到今天(&G)"), this, &TVekMonthCalendar::GotoToday);
    FMonthMenu = new QMenu(this);
    // Each menu item captures its month number by value and passes it to SelectMonth.
    for (int month = 1; month <= 12; ++month) {
        QAction* item = FMonthMenu->addAction(chineseLocale().monthName(month, QLocale::LongFormat));
        item->setData(month);
        connect(item, &QAction::triggered, this, [this, month] { SelectMonth(month); });
    }

    // Repeats StepMonth every 200 ms while an arrow is held. StepMonth itself checks FBtnPress, so
    // a tick after release changes nothing.
    m_repeat.setInterval(200);
    connect(&m_repeat, &QTimer::timeout, this, &TVekMonthCalendar::StepMonth);
    // Fixes the widget size from the font. changeEvent repeats this when the font changes.
    GetUnits();
}

void TVekMonthCalendar::setDate(const QDate& date)
{
    // Invalid dates are ignored. Valid ones are clamped into the picker's range so that FDate
    // stays a day the picker can hold.
    if (date.isValid())
        SelectDay(DatePickerText::clampToRange(date));
}

void TVekMonthCalendar::setToday(const QDate& today)
{
    if (today != m_today) {
        m_today = today;
        update();
    }
}

int TVekMonthCalendar::GetBorderHeight() const
{
    return 2;
}

int TVekMonthCalendar::GetUnits()
{
    const QFontMetrics fm(font());
    const auto units =
        MonthCalendarGrid::unitsFor(fm.height(), fm.averageCharWidth(), int(dayName(0).size()));
    FUnitHeight = units.u;
    FUnitWidth = units.w;
    setFixedSize(units.size());
    return fm.height();
}

void TVekMonthCalendar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        GetUnits();
    QWidget::changeEvent(event);
}

// Left and Right move one day, and Up and Down move one week, which is one grid row. For example,
// Down from the 28th of a 30-day month gives the 5th of the next month, and the whole widget
// repaints because the month changed.
void TVekMonthCalendar::KeyDown(QKeyEvent* event)
{
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = -1;
        break;
    case Qt::Key_Right:
        delta = 1;
        break;
    case Qt::Key_Up:
        delta = -7;
        break;
    case Qt::Key_Down:
        delta = 7;
        break;
    case Qt::Key_Menu: {
        // Pops the go-to-today menu at the centre of the selected day's cell. The point's x is the
        // column and its y is the row.
        const QPoint cell = MonthCalendarGrid::cellOf(FDate, FDate);
        const QRect r = MonthCalendarGrid::cellRect(units(), cell.y(), cell.x());
        FGotoTodayMenu->popup(mapToGlobal(r.center()));
        return;
    }
    default:
        return;
    }
    // Clamping keeps the step within the picker's range. When the result equals FDate, SelectDay
    // returns without repainting.
    SelectDay(DatePickerText::clampToRange(FDate.addDays(delta)));
}

void TVekMonthCalendar::SelectDay(const QDate& date)
{
    if (date == FDate)
        return;
    // Within the same month only the day grid changes, so only GridRect is repainted. A new month
    // also changes the title and needs a full repaint.
    const bool sameMonth = date.year() == FDate.year() && date.month() == FDate.month();
    FDate = date;
    if (sameMonth)
        update(GridRect());
    else
        update();
}

void TVekMonthCalendar::StepMonth()
{
    if (FBtnPress == 0)
        return;
    // FBtnPress 1 steps back a month and 2 steps forward.
    SelectDay(MonthCalendarGrid::stepMonth(FDate, FBtnPress == 1 ? -1 : 1));
}

void TVekMonthCalendar::GotoToday()
{
    // Rereads the clock so that a long-open calendar catches up with a new day. It emits no
    // DayChosen.
    m_today = Clock::today();
    FDate = m_today;
    update();
}

void TVekMonthCalendar::SelectMonth(int month)
{
    // Assigns FDate directly instead of going through SelectDay, so it always repaints everything.
    FDate = MonthCalendarGrid::withMonth(FDate, month);
    update();
}

QRect TVekMonthCalendar::GridRect() const
{
    // Covers the band of day rows, DayRows units tall starting at row FirstDayRow, across the full
    // width. It is used to limit repaints.
    return QRect(0, MonthCalendarGrid::FirstDayRow * FUnitHeight, width(),
                 MonthCalendarGrid::DayRows * FUnitHeight);
}

QRect TVekMonthCalendar::ArrowRect(int which) const
{
    // An argument of 1 gives the previous arrow; any other value gives the next arrow.
    return which == 1 ? MonthCalendarGrid::previousArrowArea(units())
                      : MonthCalendarGrid::nextArrowArea(units(), width());
}

void TVekMonthCalendar::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A right press anywhere opens the go-to-today menu at the cursor and starts no tracking.
    if (event->button() == Qt::RightButton) {
        FGotoTodayMenu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A left press on the month title opens the month menu instead. FTracking stays false, so the
    // later release is ignored.
    if (MonthCalendarGrid::monthTitleArea(units(), width()).contains(pos)) {
        FMonthMenu->popup(event->globalPosition().toPoint());
        return;
    }
    // Qt keeps sending moves and the release to the pressed widget: that is the capture.
    FTracking = true;
    TrackAt(pos);
}

void TVekMonthCalendar::mouseMoveEvent(QMouseEvent* event)
{
    if (FTracking)
        TrackAt(event->position().toPoint());
}

void TVekMonthCalendar::TrackAt(const QPoint& pos)
{
    // Finds which arrow is under the pointer. Entering an arrow releases the one held before,
    // steps a month at once and starts the repeat timer. Leaving both arrows only releases.
    int arrow = 0;
    if (ArrowRect(1).contains(pos))
        arrow = 1;
    else if (ArrowRect(2).contains(pos))
        arrow = 2;
    if (arrow != FBtnPress) {
        ReleaseArrow();
        if (arrow != 0) {
            FBtnPress = arrow;
            update(ArrowRect(arrow));
            StepMonth();
            m_repeat.start();
            FTimerActive = true;
        }
    }
    // The hovered cell is tracked while the button is held. A cell with x below 0 means no cell,
    // which is what the release and PaintDays test for.
    SetMouseCell(MonthCalendarGrid::cellAt(units(), pos));
}

void TVekMonthCalendar::ReleaseArrow()
{
    m_repeat.stop();
    FTimerActive = false;
    if (FBtnPress != 0) {
        FBtnPress = 0;
        update(ArrowRect(1));
        update(ArrowRect(2));
    }
}

// Repaints the grid only when the hovered cell actually changes.
void TVekMonthCalendar::SetMouseCell(const QPoint& cell)
{
    if (cell == FMouseRectAt)
        return;
    FMouseRectAt = cell;
    update(GridRect());
}

void TVekMonthCalendar::CancelMode()
{
    FTracking = false;
    ReleaseArrow();
    SetMouseCell(QPoint(-1, -1));
}

void TVekMonthCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release that follows a tracked press counts.
    if (event->button() != Qt::LeftButton || !FTracking)
        return;
    // Tracking ends first, so the arrows and the dotted outline clear whatever the release hits.
    CancelMode();
    const QPoint pos = event->position().toPoint();
    const QPoint cell = MonthCalendarGrid::cellAt(units(), pos);
    if (cell.x() >= 0) {
        // A cell from a neighbouring month selects that day in the other month. It is clamped
        // because the first page of year 100 shows days the picker cannot hold.
        const QDate chosen = MonthCalendarGrid::cellDate(FDate, cell.y(), cell.x());
        FDate = DatePickerText::clampToRange(chosen);
        emit DayChosen();
    } else if (MonthCalendarGrid::onTodayLine(units(), size(), pos)) {
        // The today line selects m_today as it is, without clamping.
        FDate = m_today;
        emit DayChosen();
    }
}

void TVekMonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background and the one-pixel Shadow border come first; the sections then paint over them
    // in this order.
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    PaintTitle(p);
    PaintWeekdays(p);
    PaintDays(p);
    PaintTodayLine(p);
}

void TVekMonthCalendar::PaintTitle(QPainter& p)
{
    const int u = FUnitHeight;
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor paper = palette().color(QPalette::Base);
    // The title band takes the top two units. The title text sits half a unit down, in bold and in
    // the Base colour on the WindowText band.
    const QRect band(QPoint(1, 1), QPoint(width() - 3, 2 * u));
    p.fillRect(band, ink);
    p.setPen(ink);
    p.drawRect(band);

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(paper);
    const QFontMetrics fm(bold);
    p.drawText(QRect(0, u / 2 + 1, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               MonthCalendarGrid::titleText(FDate));
    p.setFont(font());

    using CalendarArt::Arrow;
    // Each arrow is drawn pressed while FBtnPress names it.
    p.drawPixmap(6, u / 2, CalendarArt::arrow(Arrow::Previous, FBtnPress == 1, paper, ink));
    p.drawPixmap(width() - 24, u / 2, CalendarArt::arrow(Arrow::Next, FBtnPress == 2, paper, ink));
}

void TVekMonthCalendar::PaintWeekdays(QPainter& p)
{
    const int u = FUnitHeight;
    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(ink);
    for (int column = 0; column < 7; ++column) {
        // The weekday header occupies row 2, one FUnitWidth column per day starting with Sunday,
        // and a rule runs under it at 3u-1.
        const QRect cell(column * FUnitWidth + 1, 2 * u + 1, FUnitWidth, u);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, dayName(column));
    }
    p.drawLine(2, 3 * u - 1, width() - 4, 3 * u - 1);
}

void TVekMonthCalendar::PaintDays(QPainter& p)
{
    // Every page paints all DayRows × 7 cells, including neighbouring-month days, which use the
    // Dark colour.
    for (int row = 0; row < MonthCalendarGrid::DayRows; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QDate day = MonthCalendarGrid::cellDate(FDate, row, column);
            PaintCell(p, day, MonthCalendarGrid::cellRect(units(), row, column));
        }
    }
    // The hovered cell gets a dotted outline inset into its rectangle.
    if (FMouseRectAt.x() >= 0) {
        QPen dotted(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        p.drawRect(
            MonthCalendarGrid::cellRect(units(), FMouseRectAt.y(), FMouseRectAt.x()).adjusted(1, 1, -2, -2));
    }
}

void TVekMonthCalendar::PaintCell(QPainter& p, const QDate& day, const QRect& cell)
{
    // The first page of year 100 starts in year 99, which no picker value can hold.
    if (day < DatePickerText::minDate() || day > DatePickerText::maxDate())
        return;
    const PickerFields lunar = PickerLunar::fromDate(day);
    // A lunar day of 0 means no lunar date, so only the Gregorian number is drawn. The first day
    // of a lunar month is drawn in red.
    const bool hasLunar = lunar.day != 0;
    const QString text = QString::number(day.day()) + (hasLunar ? PickerLunar::cellText(day) : QString());
    const bool shownMonth = day.month() == FDate.month() && day.year() == FDate.year();

    QColor colour = palette().color(shownMonth ? QPalette::WindowText : QPalette::Dark);
    if (hasLunar && lunar.day == 1)
        colour = Qt::red;

    const QRect textRect = cell.adjusted(0, 1, 0, 0);
    // The selected day is drawn as a filled ellipse with its text in the Base colour, clipped to
    // an inset of the cell. save and restore drop that clip before the next cell.
    if (day == FDate) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawEllipse(cell.adjusted(2, 2, -2, -2));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.save();
        p.setClipRect(cell.adjusted(8, 3, -8, -3));
        p.setPen(palette().color(QPalette::Base));
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
        p.restore();
    } else {
        p.setPen(colour);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    // The today mark appears only when today falls in the shown month, not on a neighbouring-month
    // cell.
    if (day == m_today && shownMonth) {
        const QPixmap mark = CalendarArt::todayCellMark(Qt::red);
        p.drawPixmap(cell.center() - QPoint(mark.width() / 2, mark.height() / 2), mark);
    }
}

void TVekMonthCalendar::PaintTodayLine(QPainter& p)
{
    const int u = FUnitHeight;
    const int w = FUnitWidth;
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::WindowText));
    const QString text = QStringLiteral("今天: ") + m_today.toString(QStringLiteral("yyyy/MM/dd"));
    // The line sits in row 9, with its text starting one column in and the mark at the left,
    // centred in the row.
    p.drawText(QRect(QPoint(w + 5, 9 * u + 2), QPoint(7 * w, 10 * u)), Qt::AlignLeft | Qt::AlignTop, text);
    p.setFont(font());
    const QPixmap mark = CalendarArt::todayLineMark(Qt::red);
    p.drawPixmap(1, 9 * u + 2 + (u - 4 - mark.height()) / 2, mark);
}
