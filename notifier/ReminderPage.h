#pragma once

#include "notifier/ReminderToday.h"
#include "notifier/tlistiteminfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The reminder page: an HTML file in GBK with CR LF line ends, written to the data folder
// and shown by the window. Building the bytes is kept apart from writing them so the page
// can be checked without a window or a file.
class ReminderPage
{
public:
    static QString folderPath(); // the shared data folder, .../nvk2016
    static QString filePath();   // .../nvk2016/nvktmp.html

    // The page shown while the details need the password; of the missed birthdays it
    // tells only how many there were.
    static QByteArray lockedPage(qsizetype missedCount = 0);
    // The missed birthdays, when there are any, come first.
    static QByteArray fullPage(const QList<tlistiteminfo>& todayList, const QList<tlistiteminfo>& recentList,
                               const ReminderToday& today, const QList<tlistiteminfo>& missedList = {});

    // One person's paragraphs, each followed by CR LF.
    static QString infoItem(const tlistiteminfo& item, const QString& ageText, const ReminderToday& today);
    static QString missedItem(const tlistiteminfo& item, const ReminderToday& today);
    // Person texts go into the page as text, never as markup.
    static QString escape(const QString& text);
    static QString noteHtml(const QString& note);

    // Creates the folder when missing and replaces the file; false and a reason on failure.
    static bool write(const QString& path, const QByteArray& bytes, QString* error);
    // The message shown when the page file cannot be written.
    static QString writeErrorText(const QString& path, const QString& reason);
};
