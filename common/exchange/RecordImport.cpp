#include "common/exchange/RecordImport.h"

#include "common/database/EDatabaseError.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ImportTexts.h"
#include "common/exchange/RecordFileReader.h"
#include "maker/orv_common/orv_common.h"

#include <QFileInfo>

RecordImport::RecordImport(TDM1& dm, AskReplace askReplace) : m_dm(dm), m_askReplace(std::move(askReplace)) {}

RecordImport::Outcome RecordImport::run(const QString& fileName)
{
    Outcome outcome;
    m_remembered = false;
    m_batchCount = 0;
    RecordFileReader reader;
    switch (reader.open(fileName)) {
    case RecordFileReader::OpenResult::Missing:
    case RecordFileReader::OpenResult::TooNew:
        return outcome;
    case RecordFileReader::OpenResult::Unreadable:
        InfoMessage(ImportTexts::formatError(reader.lastLine()));
        return outcome;
    case RecordFileReader::OpenResult::Ok:
        break;
    }
    outcome.ran = true;
    const qint64 total = QFileInfo(fileName).size();
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    TPersonInfoRecord incoming;
    try {
        for (;;) {
            if (m_progress && sinceProgress.elapsed() >= m_limits.progressMs) {
                sinceProgress.restart();
                commitWhenDue();
                if (!m_progress(reader.position(), total)) {
                    outcome.cancelled = true;
                    break;
                }
            }
            const RecordFileReader::ReadResult read = reader.next(incoming);
            if (read == RecordFileReader::ReadResult::End)
                break;
            if (read == RecordFileReader::ReadResult::Error) {
                commitBatch();
                readingDone();
                outcome.formatError = true;
                InfoMessage(ImportTexts::formatError(reader.lastLine()));
                return outcome;
            }
            if (handle(incoming, outcome) == Step::Stop)
                break;
            commitWhenDue();
        }
        commitBatch();
    } catch (const EDatabaseError& e) {
        // A lookup that failed, or a batch the database would not commit.
        ORV_Log_Error("import stopped by a database error: %s", e.Message().toUtf8().constData());
        keepWhatWasStored(outcome);
        readingDone();
        outcome.formatError = true;
        InfoMessage(ImportTexts::formatError(reader.lastLine()));
        return outcome;
    }
    readingDone();
    summarize(outcome);
    return outcome;
}

void RecordImport::readingDone()
{
    if (m_readingDone)
        m_readingDone();
}

RecordImport::Step RecordImport::handle(const TPersonInfoRecord& incoming, Outcome& outcome)
{
    TPersonInfoRecord existing;
    std::int64_t key = kNoKey;
    const int compared = FindPersonByName(m_dm, incoming.FName, incoming, existing, key);
    if (compared == 1) {
        outcome.identical.append(incoming.FName);
        return Step::Next;
    }
    TPersonInfoRecord toStore = incoming;
    bool update = false;
    if (compared == 2) {
        outcome.allIdentical = false;
        TReplaceRecordConfirmResult choice = m_rememberedChoice;
        if (!m_remembered) {
            commitBatch(); // nobody waits on the database while the user thinks
            bool remember = false;
            choice = m_askReplace ? m_askReplace(existing, incoming, remember) : rcrIngnore;
            if (remember) {
                m_remembered = true;
                m_rememberedChoice = choice;
            }
        }
        switch (choice) {
        case rcrAppendNew:
            break;
        case rcrReplace:
            update = true;
            break;
        case rcrMerge:
            update = true;
            toStore.FCaption = existing.FCaption + incoming.FCaption;
            break;
        case rcrIngnore:
            return Step::Next;
        case rcrCancel:
            outcome.cancelled = true;
            return Step::Stop;
        }
    }
    if (save(key, toStore, update)) {
        ++outcome.stored;
        ++m_batchCount;
        return Step::Next;
    }
    // save() left no transaction open.
    outcome.storeFailed = true;
    const Dialogs::Answer answer =
        Dialogs::instance().ask(ImportTexts::saveFailed(incoming.FName), Dialogs::Buttons::YesNo);
    return answer == Dialogs::Answer::Yes ? Step::Next : Step::Stop;
}

// SavePerson inside a batch: the records of the open batch are committed before the
// permission repair reopens the database, so a failing record never takes earlier ones
// with it.
bool RecordImport::save(std::int64_t key, const TPersonInfoRecord& record, bool update)
{
    try {
        beginBatch();
        const bool ok = update ? UpdateFoundPerson(m_dm, key, record) : InsertPerson(m_dm, record);
        if (!ok)
            commitBatch();
        return ok;
    } catch (const EDatabaseError& e) {
        ORV_Log_Error("import: storing a record failed: %s", e.Message().toUtf8().constData());
        try {
            commitBatch();
        } catch (const EDatabaseError&) {
            m_dm.TotalADOConnection.RollbackTrans();
            throw;
        }
        // A file still held by the other program after the busy time-out has nothing wrong
        // with its permissions: the user is asked about this person and may go on.
        if (!e.IsBusy() && m_repairPermissions)
            m_dm.RepairDbPermissions();
        return false;
    }
}

void RecordImport::beginBatch()
{
    TADOConnection& c = m_dm.TotalADOConnection;
    if (c.InTransaction())
        return;
    // IMMEDIATE takes the write lock now, through the busy time-out, instead of failing
    // when a read inside the batch later wants to become a write.
    c.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    m_batchCount = 0;
    m_batchClock.start();
}

void RecordImport::commitBatch()
{
    TADOConnection& c = m_dm.TotalADOConnection;
    if (c.InTransaction())
        c.CommitTrans();
    m_batchCount = 0;
}

// After an error: the records stored before stay; only a batch the database refuses to
// commit is lost, and no longer counted.
void RecordImport::keepWhatWasStored(Outcome& outcome)
{
    try {
        commitBatch();
    } catch (const EDatabaseError& e) {
        ORV_Log_Error("import: the last batch could not be committed: %s", e.Message().toUtf8().constData());
        try {
            m_dm.TotalADOConnection.RollbackTrans();
        } catch (const EDatabaseError&) {
            // Closing the connection ends the transaction as well.
        }
        outcome.stored -= m_batchCount;
        m_batchCount = 0;
    }
}

void RecordImport::commitWhenDue()
{
    if (!m_dm.TotalADOConnection.InTransaction())
        return;
    if (m_batchCount >= m_limits.batchRecords || m_batchClock.elapsed() >= m_limits.batchMs)
        commitBatch();
}

void RecordImport::summarize(const Outcome& outcome)
{
    if (outcome.stored == 0) {
        InfoMessage(outcome.allIdentical ? ImportTexts::nothingStoredAllIdentical()
                                         : ImportTexts::nothingStored());
    } else {
        refreshRecordQuery();
        InfoMessage(ImportTexts::imported(outcome.stored));
    }
    if (!outcome.identical.isEmpty())
        InfoMessage(ImportTexts::identicalList(outcome.identical));
}

void RecordImport::refreshRecordQuery()
{
    TADOQuery& q = m_dm.RecordQuery;
    if (!q.Active())
        return;
    try {
        // Its own statement and parameters: the list keeps its search or recent view.
        q.Close();
        q.Open();
    } catch (const EDatabaseError& e) {
        ORV_Log_Error("import: the record list could not be read again: %s",
                      e.Message().toUtf8().constData());
    }
}
