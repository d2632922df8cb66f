#pragma once

#include "common/exchange/ExchangeFile.h"
#include "common/records/BirthdayRow.h"

#include <QList>
#include <QString>

// Writes one record file (".ntd" or CSV) from plain rows. Failures are shown as
// information boxes when they happen; the closing text is left to the caller.
class RecordFileWriter
{
public:
    RecordFileWriter(const QString& fileName, bool csv);

    // Creates the file and, for ".ntd", writes the header. `message` first holds the
    // creation failure text, as the callers expect.
    bool begin(QString& message);
    bool add(const BirthdayRow& row);
    // Puts the file in place; after a failed add() it only discards the temporary file.
    bool finish();

    int written() const { return m_written; }
    // Characters that had no GBK form and went out as "?".
    int replaced() const { return m_replaced; }
    // The closing text for a batch export.
    QString doneMessage() const;

private:
    // Lines are gathered and written in blocks of about this size.
    static constexpr qsizetype PendingBytes = qsizetype{64} * 1024;

    bool flush();
    bool fail();

    QString m_fileName;
    bool m_csv;
    ExchangeFile m_file;
    QByteArray m_pending;
    int m_written = 0;
    int m_replaced = 0;
    bool m_failed = false;
};

// The batch export over plain rows: what WriteRecordFile does once it has read its query.
bool WriteRecordRows(const QList<BirthdayRow>& rows, const QString& fileName, QString& message, bool csv);
