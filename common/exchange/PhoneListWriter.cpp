/*
 * Writes a phone list through an ExchangeFile, one number per line. begin creates the file,
 * heading and add write lines, finish commits, and doneMessage builds the closing text from the
 * counts kept along the way. The first failure is shown once and kept in m_failed, after which
 * every later write returns false. The free functions below drive one writer each.
 */
#include "common/exchange/PhoneListWriter.h"

#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/RecordLineCodec.h"

PhoneListWriter::PhoneListWriter(const QString& fileName, bool csv)
    : m_fileName(fileName), m_csv(csv), m_file(fileName)
{
}

bool PhoneListWriter::begin()
{
    if (m_file.create())
        return true;
    m_failed = true;
    InfoMessage(ExchangeTexts::createFailed(m_fileName));
    return false;
}

bool PhoneListWriter::heading(const QString& text)
{
    // m_written counts numbers only, so the blank separating line appears only after a number has
    // been written.
    if (m_written > 0 && !writeLine(QString()))
        return false;
    return writeLine(text);
}

bool PhoneListWriter::add(const PhoneEntry& entry)
{
    if (m_failed)
        return false;
    QString number = entry.phone;
    // CR LF becomes LF before the duplicate check, so the same number typed with either break
    // counts once.
    number.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty number is neither written nor counted as repeated, which is how doneMessage notices
    // people without one.
    if (number.isEmpty())
        return true;
    if (m_seen.contains(number)) {
        ++m_repeated;
        return true;
    }
    m_seen.insert(number);
    // The first number of ten characters or fewer becomes the example of a number that may not be
    // a mobile.
    if (m_example.isEmpty() && number.size() <= 10)
        m_example = entry.name + u':' + number;
    if (!writeLine(number))
        return false;
    ++m_written;
    return true;
}

bool PhoneListWriter::finish()
{
    if (m_failed) {
        m_file.commit(); // only drops the temporary file
        return false;
    }
    return m_file.commit() || fail();
}

QString PhoneListWriter::doneMessage(int people) const
{
    QString text = QStringLiteral("导出完成！一共导出") + QString::number(m_written) +
                   QStringLiteral("个电话号码记录") + u'\r';
    if (!m_example.isEmpty())
        text += QStringLiteral("且有些电话号码可能不是手机号码，例如：") + m_example + u'\r';
    // With 10 people, 7 numbers written and 2 repeated add up to 9, so the note about missing
    // numbers appears.
    if (m_written + m_repeated != people)
        text += QStringLiteral("另外，有部分人员没有电话号码");
    if (m_repeated > 0)
        text += QStringLiteral("\r%1个号码由于重复而被忽略").arg(m_repeated);
    return text + ExchangeTexts::replacedNote(m_replaced);
}

bool PhoneListWriter::writeLine(const QString& text)
{
    if (m_failed)
        return false;
    QByteArray line = RecordLineCodec::encodeText(text, &m_replaced);
    if (m_csv)
        line.append(',');
    line.append("\r\n", 2);
    return m_file.write(line) || fail();
}

bool PhoneListWriter::fail()
{
    if (!m_failed) {
        m_failed = true;
        InfoMessage(ExchangeTexts::writeFailed());
    }
    return false;
}

namespace {

bool addAll(PhoneListWriter& writer, const QList<PhoneEntry>& entries)
{
    for (const PhoneEntry& entry : entries) {
        if (!writer.add(entry))
            return false;
    }
    return true;
}

} // namespace

bool WritePhoneEntries(const QList<PhoneEntry>& entries, const QString& fileName, QString& message, bool csv)
{
    PhoneListWriter writer(fileName, csv);
    if (!writer.begin())
        return false;
    addAll(writer, entries);
    if (!writer.finish())
        return false;
    message = writer.doneMessage(int(entries.size()));
    return true;
}

bool WriteReminderPhoneList(const QList<PhoneEntry>& today, const QList<PhoneEntry>& coming,
                            const QString& fileName, bool csv, QString& message)
{
    PhoneListWriter writer(fileName, csv);
    if (!writer.begin())
        return false;
    // A failed write stays with the writer, and finish() reports it.
    bool ok = true;
    if (!today.isEmpty())
        ok = writer.heading(QStringLiteral("今日")) && addAll(writer, today);
    // The coming list and its heading are skipped once today's part has failed.
    if (ok && !coming.isEmpty() && writer.heading(QStringLiteral("最近")))
        addAll(writer, coming);
    if (!writer.finish())
        return false;
    message = writer.doneMessage(int(today.size() + coming.size()));
    return true;
}
