#include "manager/CalendarPage.h"

#include "common/database/TDM1.h"
#include "common/dialogs/EventBoundary.h"
#include "maker/orv_common/orv_common.h"
#include "manager/controls/TXCalendar.h"
#include "manager/tcal_thread.h"
#include "platform/Clock.h"

#include <QEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kMarkedCell(62, 158, 255);

} // namespace

CalendarPage::CalendarPage(TDM1& dm, MarksFlag marksFlag, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_marksFlag(std::move(marksFlag)),
      m_marks(std::make_shared<TDaysCountInfo>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new TXCalendar(this);
    m_calendar->setObjectName(QStringLiteral("yearCalendar"));
    layout->addWidget(m_calendar);
    m_caledYear = Clock::today().year();
    m_marksFlag.setValid(false);
    m_boldFont = m_calendar->font();
    m_boldFont.setBold(true);

    m_calendar->OnYearDrawDayEvent = [this](TXCalendar&, QPainter& canvas, const QDate& date,
                                            const QRect& rect) { CalendarDrawDay(canvas, date, rect); };
    m_calendar->OnDaysMouseMoveEvent = [](TXCalendar&, const QDate&, int, int) {};
    m_calendar->OnDayToolTip = [this](const QDate& date) { return dayToolTip(date); };

    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setObjectName(QStringLiteral("calendarResizeTimer"));
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(ResizeRedrawMs);
    connect(m_resizeTimer, &QTimer::timeout, this,
            [this]() { RunAtEventBoundary([this]() { resizeSettled(); }, this); });
    // Once after start-up as well, so the first drawing after the window settled is complete.
    m_resizeTimer->start();
}

CalendarPage::~CalendarPage()
{
    // The main window is going: only the worker needs ending here.
    endWorker();
}

void CalendarPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Records may have changed while another page showed: drawing the cells again starts
    // the recount when one is due.
    m_calendar->redrawOnNextPaint();
}

void CalendarPage::watchResizesOf(QWidget* window)
{
    window->installEventFilter(this);
}

bool CalendarPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // Restarted by every change: the cells are drawn again once the size has settled.
        m_resizing = true;
        m_resizeTimer->start();
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarPage::resizeSettled()
{
    m_resizing = false;
    redraw();
}

void CalendarPage::redraw()
{
    m_calendar->DrawYearCalendar(true, TXCalendar::amNoAni);
}

bool CalendarPage::marked(const QDate& date) const
{
    return date.year() == m_marksYear && m_marks->marked(date.month(), date.day());
}

QString CalendarPage::dayToolTip(const QDate& date) const
{
    if (date.year() != m_namesYear)
        return QString();
    return m_names.toolTip(date.month(), date.day());
}

// Called for every cell of every frame: it reads the marks table and at most starts the
// worker, nothing more. No box may come from here.
void CalendarPage::CalendarDrawDay(QPainter& canvas, const QDate& date, const QRect& rect)
{
    if (m_resizing)
        return;
    if (m_calendar->ViewCurrentYear() != m_caledYear) {
        m_marksFlag.setValid(false);
        m_caledYear = m_calendar->ViewCurrentYear();
    }
    if (!m_marksFlag.valid())
        startCount();
    const bool isMarked = marked(date);
    if (isMarked) {
        // An unmarked cell keeps the rectangle the control has just drawn.
        canvas.setPen(Qt::red);
        canvas.setFont(m_boldFont);
        canvas.setBrush(kMarkedCell);
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    const qreal ratio = canvas.device()->devicePixelRatioF();
    if (ratio != m_picturesRatio)
        drawDayPictures(ratio);
    const auto i = static_cast<std::size_t>(date.day() - 1);
    canvas.drawPixmap(inner.topLeft(), isMarked ? m_boldDayPictures[i] : m_dayPictures[i]);
}

void CalendarPage::drawDayPictures(qreal pixelRatio)
{
    m_picturesRatio = pixelRatio;
    const QColor ink = m_calendar->palette().color(QPalette::WindowText);
    const auto draw = [&](std::array<QPixmap, 31>& pictures, const QFont& font) {
        const QFontMetrics metrics(font);
        for (int day = 1; day <= 31; ++day) {
            const QString text = QString::number(day);
            const QSize size(metrics.horizontalAdvance(text) + 1, metrics.height());
            QPixmap picture(size * pixelRatio);
            picture.setDevicePixelRatio(pixelRatio);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setFont(font);
            p.setPen(ink);
            p.drawText(0, metrics.ascent(), text);
            pictures[static_cast<std::size_t>(day - 1)] = picture;
        }
    };
    draw(m_dayPictures, m_calendar->font());
    draw(m_boldDayPictures, m_boldFont);
}

void CalendarPage::startCount()
{
    if (m_worker) {
        // One worker at a time. A count for another year is of no use any more: stop it;
        // its end starts the count that is wanted now.
        if (m_worker->year() != m_caledYear)
            m_worker->requestInterruption();
        return;
    }
    try {
        m_marks->clear();
        m_marksYear = m_caledYear;
        m_worker =
            std::make_unique<tcal_thread>(m_caledYear, m_dm.TotalADOConnection.ConnectionString, m_marks);
        connect(
            m_worker.get(), &tcal_thread::countProgress, this,
            [this]() { RunAtEventBoundary([this]() { countProgressed(); }, this); }, Qt::QueuedConnection);
        connect(
            m_worker.get(), &tcal_thread::countFinished, this,
            [this]() { RunAtEventBoundary([this]() { countFinished(); }, this); }, Qt::QueuedConnection);
        m_worker->start();
        m_marksFlag.setValid(true);
    } catch (const std::exception& e) {
        m_worker.reset();
        ORV_Log_Error("calendar day count could not start: %s", e.what());
    }
}

void CalendarPage::countProgressed()
{
    if (m_worker && m_worker->year() == m_calendar->ViewCurrentYear())
        redraw();
}

void CalendarPage::countFinished()
{
    if (!m_worker)
        return;
    m_worker->wait();
    if (!m_worker->isInterruptionRequested()) {
        m_names = m_worker->takeNames();
        m_namesYear = m_worker->year();
    }
    m_worker.reset();
    // A count for a year no longer displayed, or one overtaken by a change of the records,
    // leaves the flag clear: the redraw starts the count that is wanted now.
    redraw();
}

void CalendarPage::endWorker()
{
    if (!m_worker)
        return;
    m_worker->requestInterruption();
    m_worker->wait();
    m_worker.reset();
}

void CalendarPage::stopCount()
{
    if (!m_worker)
        return;
    endWorker();
    // A stopped count left the table half filled.
    m_marks->clear();
    m_marksYear = 0;
    m_marksFlag.setValid(false);
}
