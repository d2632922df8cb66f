/*
 * Writes a record file by calling begin(), then add() for each row, then finish(). Encoded lines
 * gather in a pending block that goes to the file once it reaches about 64 KiB. After the first
 * failure the writer stays failed: later add() calls return false, and finish() then only drops
 * the temporary file.
 */
#include "common/exchange/RecordFileWriter.h"

#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/RecordLineCodec.h"

RecordFileWriter::RecordFileWriter(const QString& fileName, bool csv)
    : m_fileName(fileName), m_csv(csv), m_file(fileName)
{
}

bool RecordFileWriter::begin(QString& message)
{
    // This is set before the create attempt, so on failure the caller's message already holds the
    // text.
    message = ExchangeTexts::createFailed(m_fileName);
    if (!m_file.create()) {
        m_failed = true;
        InfoMessage(message);
        return false;
    }
    if (!m_csv && !m_file.write(RecordLineCodec::headerLine()))
        return fail();
    return true;
}

bool RecordFileWriter::add(const BirthdayRow& row)
{
    if (m_failed)
        return false;
    m_pending +=
        m_csv ? RecordLineCodec::csvLine(row, &m_replaced) : RecordLineCodec::ntdLine(row, &m_replaced);
    ++m_written;
    // A row that brings the block to 64 KiB or more triggers a write; smaller blocks wait for
    // finish().
    return m_pending.size() < PendingBytes || flush();
}

bool RecordFileWriter::finish()
{
    if (m_failed) {
        m_file.commit(); // only drops the temporary file
        return false;
    }
    if (!flush())
        return false;
    if (!m_file.commit())
        return fail();
    return true;
}

bool RecordFileWriter::flush()
{
    if (m_pending.isEmpty())
        return true;
    const bool ok = m_file.write(m_pending);
    // The block is cleared even after a failed write, so the same bytes are never written twice.
    m_pending.clear();
    return ok || fail();
}

QString RecordFileWriter::doneMessage() const
{
    return ExchangeTexts::exportDone(m_written) + ExchangeTexts::replacedNote(m_replaced);
}

bool RecordFileWriter::fail()
{
    // The box is shown only on the first failure; later calls just return false.
    if (!m_failed) {
        m_failed = true;
        InfoMessage(ExchangeTexts::writeFailed());
    }
    return false;
}

bool WriteRecordRows(const QList<BirthdayRow>& rows, const QString& fileName, QString& message, bool csv)
{
    RecordFileWriter writer(fileName, csv);
    if (!writer.begin(message))
        return false;
    for (const BirthdayRow& row : rows) {
        if (!writer.add(row))
            break;
    }
    if (!writer.finish())
        return false;
    message = writer.doneMessage();
    return true;
}
